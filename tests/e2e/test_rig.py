"""The rig itself: a test that fails while recording must not leave its
recorder running (it would hold ctest's output pipe open until the test's
600 s timeout), nor a test killed outright its singer, and a test that runs
over its time says what it waited for; its display takes every client, also
one that connects just after the last one left (an X server that resets
then refuses it: "failed to open display"), its sound server lets clients
wait while it is busy rather than refuse them, and its microphone delivers
a noise floor all the time, which the program's detector reads as silence,
also after the microphone went and came back; its listeners stay on their
output when another becomes the default, and its sound server restarted
comes back with its sinks, defaults and floor; and tools/rig-stop stops a
rig and nothing else: any other folder is refused and left as it is."""

import ctypes
import ctypes.util
import glob
import os
import shutil
import signal
import select
import struct
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def _connections_refused(display, count):
    """How many of `count` Xlib connections, each closed before the next
    opens, the display refuses."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    refused = 0
    for _ in range(count):
        dpy = x11.XOpenDisplay(display.encode())
        if dpy:
            x11.XCloseDisplay(dpy)
        else:
            refused += 1
    return refused


def _waiting_connections(socket_path):
    """Connections queued on the listening Unix socket at socket_path (ss's
    Recv-Q of a listening socket); 0 when it is not listed."""
    out = subprocess.run(["ss", "-xlH"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if socket_path in fields:
            return int(fields[2])
    return 0


def _running(pid, names):
    """True while pid is alive and is one of the named programs."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            argv0 = f.read().split(b"\0")[0]
    except OSError:
        return False
    return os.path.basename(argv0).decode(errors="replace") in names


class Rig(unittest.TestCase):
    def test_a_start_that_fails_leaves_no_home(self):
        def homes():
            return set(glob.glob(os.path.join(tempfile.gettempdir(), "tarnova-home.*")))

        def spoil(data_dir):
            raise RuntimeError("prepare failed")

        not_built = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, not_built, True)
        before = homes()
        with self.assertRaisesRegex(RuntimeError, "prepare failed"):
            rig.start_tarnova(data="full", prepare=spoil)
        self.assertEqual(homes(), before, "the home of a start whose prepare failed")
        saved = os.environ.get("TARNOVA_BUILD")
        os.environ["TARNOVA_BUILD"] = not_built  # no build/tarnova there
        try:
            with self.assertRaises(FileNotFoundError):
                rig.start_tarnova(data="resources")
        finally:
            if saved is None:
                del os.environ["TARNOVA_BUILD"]
            else:
                os.environ["TARNOVA_BUILD"] = saved
        self.assertEqual(homes(), before, "the home of a start without a program")

    def test_a_test_failing_while_recording_ends_promptly_and_leaves_no_recorder(self):
        rig.ensure_rig()
        work = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, work, True)
        pids_file = os.path.join(work, "pids")
        script = os.path.join(work, "failing_test.py")
        with open(script, "w") as f:
            f.write(textwrap.dedent("""\
                import sys, unittest
                sys.path.insert(0, %r)
                import rig

                class Failing(unittest.TestCase):
                    def test_fails_before_stop(self):
                        rec = rig.record_speakers(%r)
                        with open(%r, "w") as f:
                            f.write("%%d %%d" %% (rec.proc.pid, rec.keeper.pid))
                        self.fail("failed before stop")

                unittest.main()
                """ % (HERE, os.path.join(work, "out.wav"), pids_file)))

        names = ("parecord", "pacat")
        pids = []

        def kill_leftovers():
            for pid in pids:
                if _running(pid, names):
                    os.kill(pid, 9)
        self.addCleanup(kill_leftovers)

        # Output through a pipe, as ctest runs the tests.
        try:
            r = subprocess.run([sys.executable, script], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=30)
            output, timed_out = r.stdout.decode(errors="replace"), False
        except subprocess.TimeoutExpired as e:
            output, timed_out = (e.output or b"").decode(errors="replace"), True
        with open(pids_file) as f:
            pids += [int(p) for p in f.read().split()]
        self.assertFalse(timed_out, "the pipe stayed open after the test ended:\n" + output)
        self.assertIn("failed before stop", output)
        self.assertNotEqual(r.returncode, 0)
        self.assertTrue(rig.wait_for(lambda: not any(_running(p, names) for p in pids), 5),
                        "a recorder outlived its test")

    def run_script(self, body, timeout=60, env=None):
        """Runs a test script (body: its code after `import rig`) with its
        output through a pipe, as ctest does; (output, returncode, seconds,
        timed_out) and the pids it wrote to the file PIDS (its folder is
        self.script_work)."""
        work = self.script_work = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, work, True)
        script = os.path.join(work, "script.py")
        pids_file = os.path.join(work, "pids")
        with open(script, "w") as f:
            f.write("import os, sys, time, unittest\nsys.path.insert(0, %r)\nimport rig\nPIDS = %r\n"
                    % (HERE, pids_file) + textwrap.dedent(body))
        start = time.monotonic()
        try:
            r = subprocess.run([sys.executable, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=timeout, env=dict(os.environ, **(env or {})))
            output, code, timed_out = r.stdout.decode(errors="replace"), r.returncode, False
        except subprocess.TimeoutExpired as e:
            output, code, timed_out = (e.output or b"").decode(errors="replace"), None, True
        took = time.monotonic() - start
        pids = []
        if os.path.exists(pids_file):
            with open(pids_file) as f:
                pids = [int(p) for p in f.read().split()]
        self.addCleanup(lambda: [os.kill(p, 9) for p in pids if _running(p, ("pacat", "parecord", "sleep"))])
        return output, code, took, timed_out, pids

    def test_a_test_killed_while_its_singer_sings_and_listens_leaves_no_helper(self):
        rig.ensure_rig()
        output, code, _, timed_out, pids = self.run_script("""\
            singer = rig.Singer()
            singer.answer([440.0], lambda index: 0.0)
            singer.sing(440.0)
            with open(PIDS, "w") as f:
                f.write(" ".join(str(p.pid) for p in [singer.proc] + singer.ear))
            time.sleep(0.5)
            os.kill(os.getpid(), 9)
            """, timeout=30)
        self.assertFalse(timed_out, "the pipe stayed open after the test was killed:\n" + output)
        self.assertEqual(code, -9, output)
        self.assertEqual(len(pids), 3, output)
        self.assertTrue(rig.wait_for(lambda: not any(_running(p, ("pacat", "parecord")) for p in pids), 5),
                        "a helper outlived its test")

    def test_a_test_over_its_deadline_names_what_it_waited_for_and_ends_its_helpers_and_programs(self):
        rig.ensure_rig()
        output, code, took, timed_out, pids = self.run_script("""\
            t = rig.start_tarnova(data="none")
            with open(os.path.join(os.path.dirname(PIDS), "home"), "w") as f:
                f.write(t.home)
            rec = rig.record_speakers(os.path.join(os.path.dirname(PIDS), "out.wav"))
            with open(PIDS, "w") as f:
                f.write("%d %d" % (rec.proc.pid, rec.keeper.pid))
            rig.wait_until(lambda: False, "the moon to rise", 120)
            """, timeout=60, env={"TARNOVA_TEST_DEADLINE": "5"})
        self.assertFalse(timed_out, output)
        self.assertEqual(code, 1, output)
        self.assertIn("ran over its 5 s, waiting for the moon to rise", output)
        self.assertLess(took, 30)
        self.assertTrue(rig.wait_for(lambda: not any(_running(p, ("pacat", "parecord")) for p in pids), 5),
                        "a helper outlived its test")
        with open(os.path.join(self.script_work, "home")) as f:
            home = f.read()
        self.assertFalse(os.path.exists(home), "the program's home outlived its test")

    def test_the_microphone_delivers_a_floor_read_as_silence_also_after_it_went_and_came_back(self):
        env = rig.start_rig()
        self.addCleanup(rig.stop_rig, env["TARNOVA_RIG"])
        cenv = dict(os.environ, **env)
        work = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, work, True)

        def pactl(*args):
            return subprocess.run(["pactl"] + list(args), env=cenv, check=True, capture_output=True,
                                  text=True, timeout=30).stdout

        def record_mic(name, seconds=2.0):
            """Two seconds of the default input, as the program captures it:
            (samples, the wall seconds the recorder took for them)."""
            path = os.path.join(work, name)
            start = time.monotonic()
            with open(path, "wb") as out:
                rec = subprocess.Popen(["parec", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                                        "--latency-msec=20"], env=cenv, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL)
                want, got = int(seconds * 44100) * 2, 0
                end = start + 3 * seconds
                while got < want and time.monotonic() < end:
                    if select.select([rec.stdout], [], [], 0.1)[0]:
                        chunk = os.read(rec.stdout.fileno(), want - got)
                        if not chunk:
                            break
                        out.write(chunk)
                        got += len(chunk)
                rec.kill()
                rec.wait()
                rec.stdout.close()
            with open(path, "rb") as f:
                data = f.read()
            return struct.unpack("<%dh" % (len(data) // 2), data), time.monotonic() - start

        def check_floor(samples, took, when):
            self.assertGreaterEqual(len(samples), 2 * 44100 - 4410, "%s: the microphone delivered only %d samples in %.1f s"
                                    % (when, len(samples), took))
            windows = [samples[i:i + 4096] for i in range(0, len(samples) - 4096, 4096)]
            # Quiet yet never digital silence; far below the detector's bounds.
            self.assertTrue(all(any(w) for w in windows), when)
            self.assertLess(max(sum(abs(v) for v in w) for w in windows), 25000, when)
            self.assertLess(max(abs(v) for v in samples), 250, when)
            wav = os.path.join(work, "floor.wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(44100)
                w.writeframes(struct.pack("<%dh" % len(samples), *samples))
            self.assertEqual(rig.detected_pitches(wav), [], "%s: the floor read as a pitch" % when)

        check_floor(*record_mic("first.raw"), "from the start")
        module = [l.split("\t")[0] for l in pactl("list", "short", "modules").splitlines() if "sink_name=mic" in l]
        pactl("unload-module", module[0])
        # Gone: nothing of it reaches the speakers meanwhile (the server ends
        # the sink's streams as it unloads it).
        def sink_inputs():
            return [l for l in pactl("list", "short", "sink-inputs").splitlines() if l.strip()]
        rig.wait_for(lambda: not sink_inputs(), 10)
        inputs = sink_inputs()
        self.assertEqual(inputs, [], "streams left while the microphone is gone")
        pactl("load-module", "module-null-sink", "sink_name=mic")
        pactl("set-default-source", "mic.monitor")
        self.assertTrue(rig.wait_for(lambda: pactl("list", "short", "sink-inputs").strip() != "", 10),
                        "the floor did not come back with the microphone")
        check_floor(*record_mic("again.raw"), "after it came back")

    def test_listeners_stay_on_their_output_and_a_restarted_server_comes_back_as_it_was(self):
        env = rig.start_rig()
        self.addCleanup(rig.stop_rig, env["TARNOVA_RIG"])
        saved = {k: os.environ.get(k) for k in env}
        os.environ.update(env)

        def back():
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v
        self.addCleanup(back)
        work = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, work, True)

        # Headphones plugged in become the default output: the server moves
        # streams started on the old default there (a plain player shows when
        # it has), but not the listeners.
        rec = rig.record_speakers(os.path.join(work, "speakers.wav"), self)
        player = rig.helper(["pacat", "--playback", "--device=speakers", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=1", "/dev/zero"])
        self.addCleanup(lambda: (player.kill(), player.wait()))
        rig.wait_until(lambda: rig.stream_device(player) == "speakers", "the player on the speakers", 10)
        rig.plug_output("phones")
        self.assertEqual(rig.default_sink(), "phones")
        rig.wait_until(lambda: rig.stream_device(player) == "phones", "the player moved to the phones", 10)
        self.assertEqual(rig.stream_device(rec.keeper), "speakers")
        self.assertEqual(rig.stream_device(rec.proc), "speakers.monitor")
        rig.unplug_output("phones")
        self.assertEqual(rig.default_sink(), "speakers")
        rec.stop()

        rig.restart_sound_server()
        info = rig.pactl("info")
        self.assertIn("Default Sink: speakers", info)
        self.assertIn("Default Source: mic.monitor", info)
        sinks = [l.split("\t")[1] for l in rig.pactl("list", "short", "sinks").splitlines()]
        self.assertEqual(sorted(sinks), ["mic", "speakers"])
        self.assertTrue(rig.wait_for(lambda: rig.pactl("list", "short", "sink-inputs").strip() != "", 10),
                        "the microphone's floor did not come back with the server")

    def test_rig_stop_stops_a_rig_and_refuses_any_other_folder(self):
        tool = os.path.join(rig.source_dir(), "tools", "rig-stop")
        work = tempfile.mkdtemp(prefix="tarnova-rigtest.")
        self.addCleanup(shutil.rmtree, work, True)
        # A live process that no rig started, named by a pid file.
        bystander = subprocess.Popen(["sleep", "300"], start_new_session=True)
        self.addCleanup(lambda: (bystander.kill(), bystander.wait()))
        for folder in ("--help", "tarnova-rig.not-one"):
            os.mkdir(os.path.join(work, folder))
        for name in ("keep.txt", "--help/keep.txt", "tarnova-rig.not-one/keep.txt"):
            with open(os.path.join(work, name), "w") as f:
                f.write("mine")
        for name in ("xvfb.pid", "floor.pid"):
            with open(os.path.join(work, "tarnova-rig.not-one", name), "w") as f:
                f.write(str(bystander.pid))

        def tree():
            return sorted((os.path.relpath(os.path.join(d, n), work), os.path.getsize(os.path.join(d, n)))
                          for d, _, files in os.walk(work) for n in files)
        before = tree()
        env = {k: v for k, v in os.environ.items() if k != "TARNOVA_RIG"}
        for args, env_rig, usage in ([["."], None, False], [["./--help"], None, False],
                                     [[work], None, False], [["tarnova-rig.not-one"], None, False],
                                     [[], work, False], [["--help"], None, True]):
            with self.subTest(args=args, TARNOVA_RIG=env_rig):
                r = subprocess.run([tool] + args, cwd=work, capture_output=True, text=True, timeout=60,
                                   env=dict(env, TARNOVA_RIG=env_rig) if env_rig else env)
                if usage:
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue(r.stdout.startswith("usage: "), r.stdout)
                else:
                    self.assertNotEqual(r.returncode, 0, r.stdout + r.stderr)
                    self.assertIn("not a rig folder", r.stderr)
                self.assertEqual(tree(), before)
                self.assertIsNone(bystander.poll(), "rig-stop killed a process no rig started")

        # A real rig, as a shell starts it; its floor's pid file now names
        # the bystander (a pid the floor left, taken by another program).
        out = subprocess.run([os.path.join(rig.source_dir(), "tools", "rig-start")], capture_output=True,
                             text=True, timeout=120, check=True).stdout
        started = dict(line[len("export "):].split("=", 1) for line in out.splitlines())
        state = started["TARNOVA_RIG"]
        self.addCleanup(lambda: os.path.isdir(state) and rig.stop_rig(state))
        pids = []
        for name in ("xvfb.pid", "runtime/pulse/pid", "floor.pid"):
            with open(os.path.join(state, name)) as f:
                pids.append(int(f.read()))
        with open(os.path.join(state, "floor.pid"), "w") as f:
            f.write(str(bystander.pid))
        r = subprocess.run([tool, state], capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(state))
        self.assertTrue(rig.wait_for(lambda: not any(_running(p, ("Xvfb", "pulseaudio", "python3")) for p in pids),
                                     30), "a server of the rig outlived rig-stop")
        self.assertIsNone(bystander.poll(), "rig-stop killed a process no rig started")

    def test_the_display_takes_clients_one_after_another(self):
        display = rig.ensure_rig()["DISPLAY"]
        refused = _connections_refused(display, 300)
        self.assertEqual(refused, 0, "%d of 300 connections to %s refused" % (refused, display))

    def test_the_sound_server_lets_a_burst_of_clients_wait_while_it_is_busy(self):
        # A rig of its own: the burst stops its sound server for a moment.
        env = rig.start_rig()
        self.addCleanup(rig.stop_rig, env["TARNOVA_RIG"])
        with open(os.path.join(env["TARNOVA_RIG"], "runtime", "pulse", "pid")) as f:
            server = int(f.read())
        cenv = dict(os.environ, **env)
        socket_path = os.path.join(env["TARNOVA_RIG"], "runtime", "pulse", "native")
        os.kill(server, signal.SIGSTOP)
        try:
            clients = [subprocess.Popen(["pactl", "info"], env=cenv, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE) for _ in range(20)]
            # Every client has either been refused (ended) or waits in the
            # socket's queue before the server runs again.
            settled = rig.wait_for(lambda: sum(c.poll() is not None for c in clients)
                                   + _waiting_connections(socket_path) >= 20, 30)
        finally:
            os.kill(server, signal.SIGCONT)
        self.assertTrue(settled, "the clients neither ended nor queued within 30 s")
        errors = [c.communicate(timeout=30)[1].decode(errors="replace").strip() for c in clients]
        failed = [e for c, e in zip(clients, errors) if c.returncode != 0]
        self.assertEqual(failed, [], "%d of 20 clients failed" % len(failed))


if __name__ == "__main__":
    unittest.main()
