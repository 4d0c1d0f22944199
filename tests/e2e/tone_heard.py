"""When a tone played through the program's output is heard on the rig's
speakers, and where it has holes (tools/tone-length, and the end-to-end
tests that time the program's sound). Standard library only.

    Listener(output="speakers", keep=True)
        a recorder on the output's monitor, read as it delivers: every 10 ms
        piece with the time it was heard (time.monotonic()), and every
        sample. keep: a keeper of silence runs the output all the time
        (rig.keeper); without one the output is listened to as it is.
        .wait_live()  until the recorder delivers in real time
        .wait_heard_until(moment)  until it gave what was heard up to then
        .loud()       the times of the pieces that hold the tone
        .stop()       ends it; .samples keeps what it heard
    tone_span(build, ms, restart_after=None) -> dict
        plays `tarnova-soundplay tone 440 MS` of that build folder and
        listens: the tone heard from its first piece to its last ("span"),
        and with restart_after the sound server restarted that many seconds
        after the tone was first heard, the time it was not heard between
        the two servers ("outage"); the pieces heard in all ("audible"); the
        process's run time ("run").
    holes(samples) -> (count, longest ms, tone ms)
        the gaps of digital silence within the tone
"""

import array
import os
import subprocess
import threading
import time

import rig

RATE = 44100
PIECE = 441   # 10 ms
LOUD = 1000   # RMS of a piece with the tone in it; silence and the floor stay far below
HOLE = 44     # samples of silence (1 ms) that make a hole: a sine crosses zero in one
SILENT = 2    # a sample of silence, as the server plays for a stream with nothing to give


class Listener:
    def __init__(self, output="speakers", keep=True):
        self.keeper = rig.keeper(output) if keep else None
        self.recorder = rig.helper(["parecord", "--device=%s.monitor" % output, "--raw", "--format=s16le",
                                    "--rate=%d" % RATE, "--channels=1", "--latency-msec=10"],
                                   stdout=subprocess.PIPE)
        if keep:
            rig.pin(self.recorder, output + ".monitor")
        self.samples = array.array("h")
        self.pieces = []  # (time heard, RMS) of every whole piece so far
        self.reads = []   # (time, samples received in all) of every read
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        fd = self.recorder.stdout.fileno()
        odd = b""
        while True:
            try:
                data = os.read(fd, 1 << 16)
            except OSError:
                break
            if not data:
                break
            now = time.monotonic()
            data, odd = odd + data, b""
            if len(data) % 2:
                data, odd = data[:-1], data[-1:]
            self.samples.frombytes(data)
            self.reads.append((now, len(self.samples)))
            # The last sample of this read was heard now, each before it one
            # sample earlier.
            for start in range(len(self.pieces) * PIECE, len(self.samples) - PIECE + 1, PIECE):
                piece = self.samples[start:start + PIECE]
                rms = (sum(v * v for v in piece) / PIECE) ** 0.5
                self.pieces.append((now - (len(self.samples) - start - PIECE) / RATE, rms))

    def wait_live(self, timeout=20.0):
        """Until the recorder delivers in real time: for the last 0.3 s it
        gave as much as that time holds, give or take a third. An output
        that was idle keeps its first sound back (the server rendered
        seconds of silence ahead) and gives it late, in one piece."""
        def live():
            if self.recorder.poll() is not None:
                raise AssertionError("the recorder on the speakers ended (exit %s)" % self.recorder.returncode)
            reads = list(self.reads)
            if not reads or time.monotonic() - reads[0][0] < 0.3:
                return False
            since = time.monotonic() - 0.3
            before = [n for t, n in reads if t < since]
            came = (reads[-1][1] - before[-1]) / RATE if before else 0.0
            return 0.2 <= came <= 0.4
        rig.wait_until(live, "the recorder on the speakers to deliver in real time", timeout, 0.02)

    def wait_heard_until(self, moment, timeout=5.0):
        """Until the recorder has given what was heard up to `moment`
        (time.monotonic()): what it still held of a sound that ended before
        then. False when it has not after `timeout`."""
        return rig.wait_for(lambda: self.pieces and self.pieces[-1][0] >= moment, timeout, 0.02)

    def loud(self):
        return [t for t, rms in list(self.pieces) if rms > LOUD]

    def stop(self):
        for p in (self.recorder, self.keeper):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()
        self.reader.join(5)


def tone_span(build, ms, restart_after=None, timeout=None):
    """Plays a 440 Hz tone of `ms` through the program's output of the build
    folder `build`; returns {"span", "audible", "outage", "run", "exit"} in
    seconds (span None when the tone was never heard, outage None when it
    was not heard after a restart, or without one)."""
    first = Listener("speakers")
    second = None
    try:
        first.wait_live()
        started = time.monotonic()
        tone = rig.helper([os.path.join(build, "tarnova-soundplay"), "tone", "440", str(ms)])
        end = started + (timeout or ms / 1000.0 + 60)
        rig.wait_until(lambda: first.loud() or tone.poll() is not None, "the tone on the speakers",
                       end - time.monotonic())
        onset = first.loud()[0] if first.loud() else None
        if onset is not None and restart_after is not None:
            rig.wait_for(lambda: tone.poll() is not None, onset + restart_after - time.monotonic())
            if tone.poll() is None:
                rig.restart_sound_server()
                # At once, without a keeper: the output as the program's
                # stream finds it on the new server.
                second = Listener("speakers", keep=False)
        rig.wait_until(lambda: tone.poll() is not None, "the end of tarnova-soundplay", end - time.monotonic())
        ended = time.monotonic()
        run = ended - started
        (second or first).wait_heard_until(ended + 0.3)
        after = second.loud() if second else []
        last = after or first.loud()
        return {"span": last[-1] - onset if onset is not None else None,
                "audible": PIECE / RATE * (len(first.loud()) + len(after)),
                "outage": after[0] - first.loud()[-1] if after else None,
                "run": run, "exit": tone.returncode}
    finally:
        for listener in (first, second):
            if listener is not None:
                listener.stop()


def holes(samples):
    """(count, longest in ms, tone length in ms) of the runs of silence of
    HOLE samples or more between the tone's first loud sample and its last."""
    loud = [i for i in range(0, len(samples), PIECE // 4) if abs(samples[i]) > LOUD]
    if not loud:
        return 0, 0.0, 0.0
    count, longest, run = 0, 0, 0
    for v in samples[loud[0]:loud[-1] + 1]:
        if -SILENT <= v <= SILENT:
            run += 1
            continue
        if run >= HOLE:
            count += 1
            longest = max(longest, run)
        run = 0
    return count, longest * 1000.0 / RATE, (loud[-1] - loud[0]) * 1000.0 / RATE
