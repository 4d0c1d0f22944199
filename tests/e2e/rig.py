"""End-to-end rig for Tarnova: a private X server and a private sound server,
and helpers to drive build/tarnova inside them. Standard library only.

The rig
    tools/rig-start            starts Xvfb (24-bit, free display, -noreset) and PulseAudio
                               (null sinks "speakers" = default output and
                               "mic", whose monitor is the default input;
                               its socket made by the rig, where clients
                               wait while the server is busy), and the
                               microphone's noise floor: a quiet noise
                               streamed into "mic" for the rig's whole life
                               (started again if "mic" goes and comes back),
                               so the microphone always delivers, as a real
                               one does; prints `export NAME=value` lines.
    tools/rig-stop [DIR]       stops both and removes the rig folder
                               (DIR defaults to $TARNOVA_RIG); a folder
                               without the rig's own files is refused
                               and left as it is.
    tools/run-tests            starts the rig around ctest; every test_*.py
                               inherits DISPLAY, PULSE_SERVER, TARNOVA_RIG, ...
    A test run on its own (python3 tests/e2e/test_x.py) starts a private rig
    when none is in the environment and stops it at exit (ensure_rig()).

Writing a test (each file is a standalone unittest script):

    import os, sys, unittest
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import rig

    class WindowTest(unittest.TestCase):
        def test_opens(self):
            t = rig.start_tarnova(data="full")   # or "resources", "none"
            self.addCleanup(t.kill)
            t.wait_window()                      # window id; fails after 20 s
            t.click(150, 488)                    # window pixels, y from the top
            t.type_text("anna"); t.key("Return")
            shot = t.screenshot()                # shot.pixel(x, y) -> (r, g, b)
            t.close_window()                     # what the close button does
            self.assertEqual(t.wait_exit(10), 0)
            self.assertEqual(t.debug_log(), "")

Every helper program (player, recorder, singer) is started by helper() in
the test process's helper group: killed with the group when the process
exits, and by the kernel when the process dies. A test process that runs
over DEADLINE (560 s; TARNOVA_TEST_DEADLINE) writes what it was waiting for,
ends its helpers and programs and exits with 1, before ctest's 600 s.

Functions
    ensure_rig()                   rig environment (starts one if missing)
    helper(args, **popen) -> Popen a helper program in the helper group
                                   (standard streams default to nothing)
    use_private_rig()              a rig of this test process's own (timing tests)
    start_tarnova(data, prepare=None, env=None, audio=True) -> Tarnova
        data:    "full"      a generated data folder (build/tarnova-make-data,
                             generated once per rig and copied)
                 "resources" only the empty ResourceFiles folder
                 "none"      no data folder at all
        prepare: callable(data_dir) run before the start (add or spoil files)
        audio:   False starts it with no sound server reachable
    Tarnova: .proc .home .data_dir .window
        wait_window(timeout) wait_exit(timeout) -> exit code (None on timeout)
        alive() kill() debug_log() -> text ('' when empty, None when missing)
        output() -> what the program wrote to stdout/stderr so far
        wait_output(line, timeout=PATIENCE, count=1)
                                     until `line` is a whole line of the output
                                     (count times: "screen 6" again); the demo
                                     tools print "screen N" and "intro topic N"
        wait_shot(predicate, what, timeout=PATIENCE) -> the first screenshot
                                     for which predicate(shot) holds
        click(x, y, button=1) press(x,y) release(x,y) move(x, y)
        type_text(s) key(name)       (xdotool key names: Return, Escape, Tab)
        screenshot(path=None) -> Shot (.width .height .pixel(x, y); y from top;
                                       .count(predicate, box) counts matching pixels)
        geometry() -> (x, y, width, height) of the window on the root
        close_window()               sends WM_DELETE_WINDOW (the close button)
    wait_for(predicate, timeout, step=0.05) -> True once predicate() holds,
                                   False when it still fails after timeout s
    wait_until(predicate, what, timeout=PATIENCE, step=0.1)
                                   waits until predicate() holds; after timeout s
                                   fails the test, naming `what`. A test waits
                                   for what it expects to see (a pixel, a line
                                   of output, a file) and never sleeps a fixed
                                   time where a state can be polled: a slow or
                                   loaded machine makes it slower, not red.
                                   PATIENCE (120 s) is the default time-out.
    find_window(title) -> id of the visible window titled exactly `title`, or None
    window_geometry(window), window_screenshot(window, path=None) -> Shot
                                   (for windows of the other tools too)
    record_speakers(path, test=None, timeout=60, device="speakers") -> Recording, once live
                                   (else fails naming the recorder); .stop()
                                   ends it and returns path. Given a TestCase, the recording is
                                   stopped in its cleanup; every recording
                                   still running is stopped when the test
                                   process exits (a failed test never leaves
                                   one holding ctest's output pipe open).
    play_into_mic(wav_path, wait=True) -> Popen
    pin(proc, device)  pins a helper's stream to its sink or source: the
                       server moves streams merely started there onto each
                       new default (the recorders and the singer's voice
                       are pinned; keeper(device) is a stream of silence
                       that never moves); stream_device(proc) names where it is;
                       streams(kind) -> {index: (device index, process id)}
    plug_output(name), unplug_output(name), default_sink(), pactl(*args):
                       an output (a null sink) that becomes the default, and
                       taken away again
    restart_sound_server()  the server ended and started again on the same
                       socket with the same sinks (every stream gone)
    Singer(test=None): a voice into "mic" over the noise floor (stopped in
                       the test's cleanup); a note set sounds about 1 s later
        .sing(hz, cents=0.0)         sings hz shifted by cents; hz None: silence
        .answer(references, cents_of, in_order=False, hold=None, device="speakers")
                                     listens to that output: each reference (Hz)
                                     heard is sung cents_of(index) off (for
                                     hold s, or until the next); .heard holds
                                     the indexes, .late those heard late
                                     (see the class)
        .judge(test, right, what)    fails unless right, naming a late
                                     singer before `what`
        .stop()
    detected_pitches(wav) -> Hz of every block in which the program's own
                             detector (build/tarnova-pitchscan) found a pitch
    cents(f, ref) -> the distance of f from ref in cents
    build_dir(), source_dir()
"""

import array
import atexit
import ctypes
import ctypes.util
import fcntl
import math
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

_HERE = os.path.dirname(os.path.abspath(__file__))


def source_dir():
    return os.environ.get("TARNOVA_SOURCE") or os.path.dirname(os.path.dirname(_HERE))


def build_dir():
    return os.environ.get("TARNOVA_BUILD") or os.path.join(source_dir(), "build")


# ---------------------------------------------------------------- the rig

_children = {}  # rig folder -> the servers (Popen) started by this process

RIG_VARS = ("DISPLAY", "PULSE_SERVER", "PULSE_CLIENTCONFIG", "TARNOVA_RIG")


# How long a wait allows by default: far more than anything takes on a quiet
# machine, so that a loaded one only makes the tests slower.
PATIENCE = 120.0


def wait_for(predicate, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def wait_until(predicate, what, timeout=PATIENCE, step=0.1):
    """Waits until predicate() holds; fails the test (AssertionError naming
    `what`, which may be a callable giving the text) after timeout s."""
    global _waiting_for
    _waiting_for = what
    try:
        if not wait_for(predicate, timeout, step):
            raise AssertionError("timed out after %g s waiting for %s" % (timeout, what() if callable(what) else what))
    finally:
        _waiting_for = None


# ------------------------------------------------- helpers and the deadline

# Every helper program a test starts (players, recorders, the singer's
# voice and ear) runs in one process group of this test process, anchored by
# a process that only waits, and asks the kernel to kill it when this
# process ends (setpriv --pdeathsig): a test that fails, is killed or runs
# over its time leaves none behind to hold ctest's output pipe or the sound
# server. The group is killed when the process exits.
_group_anchor = None


def _helper_group():
    global _group_anchor
    if _group_anchor is None or _group_anchor.poll() is not None:
        _group_anchor = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", "sleep", "infinity"],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, process_group=0)
    return _group_anchor.pid


def helper(args, **kwargs):
    """Starts a helper program (Popen arguments) in this test process's
    helper group; standard input and output default to nothing, never the
    test's own (ctest reads those)."""
    for stream in ("stdin", "stdout", "stderr"):
        kwargs.setdefault(stream, subprocess.DEVNULL)
    kwargs.setdefault("env", os.environ)
    return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--"] + list(args),
                            process_group=_helper_group(), **kwargs)


def end_helpers():
    """Kills every helper this process started (the whole group)."""
    global _group_anchor
    if _group_anchor is not None:
        try:
            os.killpg(_group_anchor.pid, signal.SIGKILL)
        except OSError:
            pass
        _group_anchor.wait()
        _group_anchor = None


atexit.register(end_helpers)


def adopt_orphans(test):
    """Makes this process a child subreaper for the test's length: what a
    tool leaves running when it ends becomes this process's child, which
    live_children() then lists."""
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    test.assertEqual(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
    test.addCleanup(libc.prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)


def live_children():
    """(pid, command line) of the live processes whose parent is this one,
    after reaping the ones that already ended."""
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG)[0] == 0:
                break
        except ChildProcessError:
            break
    me, found = os.getpid(), []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == me and fields[0] != "Z":
            found.append((int(entry), command))
    return found

# A test process that runs over DEADLINE seconds (ctest kills a test at 600 s
# without a word) says what it was waiting for, ends its helpers and programs
# (removing their homes; and a rig of its own) and exits with 1. TARNOVA_TEST_DEADLINE changes it.
DEADLINE = float(os.environ.get("TARNOVA_TEST_DEADLINE") or 560)
_waiting_for = None  # what the running wait_until waits for
_programs = []       # every Tarnova started by this process
_watchdog = None


def _over_time():
    what = _waiting_for
    try:
        what = what() if callable(what) else what
    except Exception as e:  # the text itself may need what is stuck
        what = "(%s)" % e
    sys.stderr.write("rig: the test ran over its %g s, waiting for %s\n" % (DEADLINE, what or "no rig wait (a helper or the program)"))
    sys.stderr.flush()
    for program in _programs:
        program.kill()  # and removes its home (some 300 MB with the store files)
    end_helpers()
    if _own_rig:
        stop_rig(_own_rig)
    os._exit(1)


def _start_watchdog():
    global _watchdog
    if _watchdog is None and DEADLINE > 0:
        _watchdog = threading.Timer(DEADLINE, _over_time)
        _watchdog.daemon = True
        _watchdog.start()


def _display_accepts(display):
    """True when X display `display` (":N" or N) accepts a client connection
    (through Xlib, as the program and xdotool connect)."""
    if isinstance(display, int):
        display = ":%d" % display
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    x11.XCloseDisplay(dpy)
    return True


def _start_xvfb(state):
    """Starts Xvfb on a display it picks itself; returns (process, number) once
    the display accepts clients, or (None, None).

    Xvfb -displayfd takes a display no running server holds, atomically (no
    check-then-use gap as in "find a free number, then start on it").
    -noreset: by default an X server resets when its last client leaves and
    refuses clients that connect during the reset; one test's program ending
    and the next one's starting is exactly that moment, and on a loaded
    machine the reset lasts long enough for the new program to fail with
    "failed to open display" (about 1 in 30 back-to-back connections here).
    The number is trusted only once a client can connect: a server that dies
    or stalls right after reporting is replaced by a fresh one."""
    r, w = os.pipe()
    with open(os.path.join(state, "xvfb.log"), "a") as log:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=log, stderr=subprocess.STDOUT, pass_fds=(w,), start_new_session=True)
    os.close(w)
    number = b""
    end = time.monotonic() + 15
    while not number.endswith(b"\n") and time.monotonic() < end:
        ready, _, _ = select.select([r], [], [], 0.2)
        if ready:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
    os.close(r)
    if number.strip().isdigit():
        n = int(number)
        if wait_for(lambda: xvfb.poll() is None and _display_accepts(n), 10, 0.1):
            return xvfb, n
    if xvfb.poll() is None:
        xvfb.kill()
    xvfb.wait()
    return None, None


# The file that makes a folder a rig's: written first by start_rig, it names
# the folder itself. stop_rig acts on no other folder.
RIG_MARKER = "tarnova-rig"


def is_rig(state):
    """True when `state` is a rig folder: a real folder (not a link) named
    tarnova-rig.* whose marker names it. A rig started before the marker
    existed is known by its rig.env, which names the folder as TARNOVA_RIG."""
    if not state or os.path.islink(state) or not os.path.isdir(state):
        return False
    real = os.path.realpath(state)
    if not os.path.basename(real).startswith("tarnova-rig."):
        return False
    try:
        with open(os.path.join(real, RIG_MARKER)) as f:
            return f.read().strip() == real
    except OSError:
        pass
    try:
        with open(os.path.join(real, "rig.env")) as f:
            return "export TARNOVA_RIG=%s" % real in f.read().splitlines()
    except OSError:
        return False


def start_rig():
    """Starts Xvfb and PulseAudio; returns the environment values of the rig."""
    state = os.path.realpath(tempfile.mkdtemp(prefix="tarnova-rig."))
    os.chmod(state, 0o700)
    with open(os.path.join(state, RIG_MARKER), "w") as f:
        f.write(state + "\n")
    runtime = os.path.join(state, "runtime")
    os.mkdir(runtime, 0o700)
    client_conf = os.path.join(state, "client.conf")
    with open(client_conf, "w") as f:
        f.write("autospawn = no\n")

    try:
        for _attempt in range(3):
            xvfb, n = _start_xvfb(state)
            if xvfb:
                break
    except BaseException:
        shutil.rmtree(state, ignore_errors=True)  # Xvfb missing, say
        raise
    if not xvfb:
        shutil.rmtree(state, ignore_errors=True)
        raise RuntimeError("rig: Xvfb did not start (no display that accepts clients; see xvfb.log)")
    with open(os.path.join(state, "xvfb.pid"), "w") as f:
        f.write(str(xvfb.pid))
    _children[state] = [xvfb]
    try:
        return _start_sound_server(state, runtime, client_conf, n)
    except BaseException:
        # A half-started rig must not outlive the failure.
        stop_rig(state)
        raise


env_answered = {}  # rig folder -> time.monotonic() at which its sound server last answered first


def _start_sound_server(state, runtime, client_conf, n):
    """Sound server: user mode even as root, in its own runtime folder.

    The rig makes the server's socket itself and hands it over as an
    activation socket (LISTEN_FDS/LISTEN_PID), for its queue of waiting
    connections: PulseAudio listens with room for 5, and when the machine is
    loaded and the server has not run for a moment, the next client beyond
    those (a test's paplay, the program's own sound device) is refused at once
    ("Connection refused"). With a queue of 128 it waits its turn instead."""
    penv = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=state,
                PULSE_CLIENTCONFIG=client_conf, LISTEN_FDS="1")
    penv.pop("PULSE_SERVER", None)
    socket_dir = os.path.join(runtime, "pulse")
    os.makedirs(socket_dir, 0o700, exist_ok=True)
    socket_path = os.path.join(socket_dir, "native")
    if os.path.lexists(socket_path):  # the socket of a server that ended (a restart)
        os.unlink(socket_path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(socket_path)
    listener.listen(128)
    fd = listener.fileno()
    # The shell sets LISTEN_PID to its own pid, which exec hands on to the
    # server (the server only takes a socket meant for its pid), and moves
    # the socket to fd 3, where activation sockets start.
    move = "" if fd == 3 else " 3<&%d %d<&-" % (fd, fd)
    with open(os.path.join(state, "pulse.log"), "w") as log:
        server = subprocess.Popen(
            ["sh", "-c", 'LISTEN_PID=$$ exec "$@"' + move, "sh",
             "pulseaudio", "-n", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=yes", "--log-target=stderr",
             "--load=module-native-protocol-unix auth-anonymous=1",
             "--load=module-null-sink sink_name=speakers",
             "--load=module-null-sink sink_name=mic"],
            env=penv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            pass_fds=(fd,), start_new_session=True)
    listener.close()
    _children.setdefault(state, []).append(server)
    env = {
        "DISPLAY": ":%d" % n,
        "PULSE_SERVER": "unix:" + socket_path,
        "PULSE_CLIENTCONFIG": client_conf,
        "TARNOVA_RIG": state,
    }
    cenv = dict(os.environ, **env)

    def answers():
        try:
            return subprocess.call(["pactl", "info"], env=cenv, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=10) == 0
        except subprocess.TimeoutExpired:
            return False

    # The socket accepted before the server ran; the server is up once a
    # client gets an answer (a server that died closes the socket).
    if not wait_for(lambda: server.poll() is None and answers(), 15, 0.1):
        raise RuntimeError("rig: PulseAudio did not start (exit %s; see pulse.log)" % server.poll())
    env_answered[state] = time.monotonic()
    subprocess.check_call(["pactl", "set-default-sink", "speakers"], env=cenv)
    subprocess.check_call(["pactl", "set-default-source", "mic.monitor"], env=cenv)
    with open(os.path.join(state, "floor.log"), "w") as log:
        floor = subprocess.Popen([sys.executable, os.path.abspath(__file__), "floor", state], env=cenv,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                 start_new_session=True)
    with open(os.path.join(state, "floor.pid"), "w") as f:
        f.write(str(floor.pid))
    _children[state].append(floor)
    with open(os.path.join(state, "rig.env"), "w") as f:
        for k, v in env.items():
            f.write("export %s=%s\n" % (k, v))
    return env


def _command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [a.decode(errors="replace") for a in f.read().split(b"\0")[:-1]]
    except OSError:
        return []


def _kill_pidfile(path, belongs, sig=signal.SIGTERM, group=False):
    """Ends the process whose pid the rig recorded in `path`, when
    belongs(command line) says it is still the rig's (a pid the rig no
    longer runs may be another program's by now)."""
    try:
        with open(path) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    if pid <= 1 or not belongs(_command_line(pid)):
        return
    try:
        (os.killpg if group else os.kill)(pid, sig)
    except OSError:
        return
    for _ in range(100):
        try:
            os.kill(pid, 0)
        except OSError:
            return
        time.sleep(0.05)
    try:
        (os.killpg if group else os.kill)(pid, signal.SIGKILL)
    except OSError:
        pass


def _program_is(name):
    return lambda argv: bool(argv) and os.path.basename(argv[0]) == name


# The microphone's noise floor: a real microphone always delivers (its own
# noise, the room), while a null sink's monitor delivers nothing as long as
# nothing plays into the sink. So the rig streams a quiet noise into "mic"
# for its whole life and singers mix over it: a singer the machine starts
# late is then a late voice, never a silent or late microphone. Gaussian
# noise of FLOOR_SD: a 4096-sample window sums to some 13,000 in absolute
# value and peaks near 20, far below the detector's "too little energy"
# (50,000) and "too quiet" (2500) bounds, so every block of the floor alone
# reads as silence does.
FLOOR_SD = 4.0


def _floor_noise(seconds=2.0, seed=1):
    import random
    rnd = random.Random(seed)
    n = int(seconds * 44100)
    return struct.pack("<%dh" % n, *(max(-32767, min(32767, int(round(rnd.gauss(0.0, FLOOR_SD))))) for _ in range(n)))


def _floor_main(state):
    """Runs the noise floor of the rig folder `state` until the rig is gone:
    a player into "mic", started again whenever it ends. When a sink goes
    or comes the player is ended too: the sound server moves the streams of
    a sink that goes to another one (the floor would sound in "speakers"),
    and the next player finds "mic" again once it is back."""
    noise = _floor_noise()
    server_pid = os.path.join(state, "runtime", "pulse", "pid")
    player = [None]

    def server_alive():
        try:
            with open(server_pid) as f:
                os.kill(int(f.read().strip()), 0)
            return True
        except (OSError, ValueError):
            return False

    def watch_sinks():
        events = subprocess.Popen(["pactl", "subscribe"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        for line in events.stdout:
            if " on sink #" in line and ("'remove'" in line or "'new'" in line):
                p = player[0]
                if p is not None and p.poll() is None:
                    p.kill()
    threading.Thread(target=watch_sinks, daemon=True).start()
    while os.path.isdir(state) and server_alive():
        player[0] = subprocess.Popen(
            ["pacat", "--playback", "--device=mic", "--latency-msec=250", "--raw", "--format=s16le",
             "--rate=44100", "--channels=1", "--client-name=tarnova-rig-floor"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while True:
                player[0].stdin.write(noise)
        except (BrokenPipeError, OSError, ValueError):
            pass
        player[0].wait()
        try:
            player[0].stdin.close()
        except OSError:
            pass
        time.sleep(0.2)
    return 0


def _stop_sound_server(state):
    """Ends the sound server of the rig folder `state` and its noise floor."""
    runtime = os.path.join(state, "runtime")
    # The ones this process started are ended and reaped here (the server
    # first): a child that ended unreaped still answers the pid checks below.
    for child in sorted((c for c in _children.get(state, []) if c.args[0] != "Xvfb"), key=lambda c: c.args[0] != "sh"):
        try:
            if child.args[0] == "sh":
                child.terminate()
            else:
                os.killpg(child.pid, signal.SIGTERM)
            child.wait(5)
        except (OSError, subprocess.TimeoutExpired):
            child.kill()
            child.wait()
        _children[state].remove(child)
    # The server first: its streams end at once, as in a crash.
    penv = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=state)
    penv.pop("PULSE_SERVER", None)
    subprocess.call(["pulseaudio", "--kill"], env=penv,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _kill_pidfile(os.path.join(state, "floor.pid"),
                  lambda argv: argv[-2:] == ["floor", state], group=True)
    _kill_pidfile(os.path.join(runtime, "pulse", "pid"), _program_is("pulseaudio"))


def restart_sound_server():
    """Ends the rig's sound server and starts it again on the same socket
    with the same sinks, defaults and noise floor, as a desktop's sound
    server restarted (or crashed and came back); returns once a client gets
    an answer. Every stream of the old server is gone with it. Returns the
    time.monotonic() at which the new server first answered (to 0.1 s; its
    defaults and floor are set up after that)."""
    env = ensure_rig()
    state = os.path.realpath(env["TARNOVA_RIG"])
    _stop_sound_server(state)
    _start_sound_server(state, os.path.join(state, "runtime"), env["PULSE_CLIENTCONFIG"],
                        int(env["DISPLAY"].lstrip(":")))
    return env_answered[state]


def _keep_main(device):
    """Plays silence into the sink `device` until killed, on a stream the
    server never moves ("don't move"): a keeper that keeps a sink running,
    so that its monitor delivers from the first moment, must stay on that
    sink when another becomes the default output. (A stream started there
    with pacat --device is moved onto each new default, and one moved back
    there by hand follows the default again when the sink is the default.)
    libpulse through ctypes, as no player of the system's offers the flag."""
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))  # how a Recording ends its helpers
    pa = ctypes.CDLL(ctypes.util.find_library("pulse") or "libpulse.so.0")
    on_write = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p)
    for name, res, args in (
            ("pa_mainloop_new", ctypes.c_void_p, []),
            ("pa_mainloop_get_api", ctypes.c_void_p, [ctypes.c_void_p]),
            ("pa_mainloop_iterate", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]),
            ("pa_context_new", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p]),
            ("pa_context_connect", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]),
            ("pa_context_get_state", ctypes.c_int, [ctypes.c_void_p]),
            ("pa_stream_new", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]),
            ("pa_stream_set_write_callback", None, [ctypes.c_void_p, on_write, ctypes.c_void_p]),
            ("pa_stream_connect_playback", ctypes.c_int,
             [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]),
            ("pa_stream_get_state", ctypes.c_int, [ctypes.c_void_p]),
            ("pa_stream_write", ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p,
                                                ctypes.c_int64, ctypes.c_int])):
        getattr(pa, name).restype, getattr(pa, name).argtypes = res, args

    class SampleSpec(ctypes.Structure):
        _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]

    class BufferAttr(ctypes.Structure):
        _fields_ = [(n, ctypes.c_uint32) for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]

    READY = 4  # a context's; a stream's states 0..2 are unconnected, creating, ready
    loop = pa.pa_mainloop_new()
    context = pa.pa_context_new(pa.pa_mainloop_get_api(loop), b"tarnova-rig-keeper")
    if pa.pa_context_connect(context, None, 0, None) < 0:
        return 1
    while pa.pa_context_get_state(context) not in (READY, READY + 1, READY + 2):
        pa.pa_mainloop_iterate(loop, 1, None)
    if pa.pa_context_get_state(context) != READY:
        return 1
    spec = SampleSpec(3, 44100, 1)  # s16le, mono
    stream = pa.pa_stream_new(context, b"silence", ctypes.byref(spec), None)
    zeros = ctypes.create_string_buffer(1 << 18)

    # Silence as much as the server asks for, when it asks (a loop that
    # wrote what it found writable left the stream starved and the sink's
    # monitor silent).
    @on_write
    def write(s, n, _):
        pa.pa_stream_write(s, zeros, min(n, len(zeros)), None, 0, 0)
    pa.pa_stream_set_write_callback(stream, write, None)
    attr = BufferAttr(0xFFFFFFFF, 2 * 441 * 2, 0, 0xFFFFFFFF, 0xFFFFFFFF)  # 20 ms, never waiting to fill
    DONT_MOVE, ADJUST_LATENCY = 0x0200, 0x2000
    if pa.pa_stream_connect_playback(stream, device.encode(), ctypes.byref(attr), DONT_MOVE | ADJUST_LATENCY,
                                     None, None) < 0:
        return 1
    while pa.pa_stream_get_state(stream) in (0, 1, 2) and pa.pa_context_get_state(context) == READY:
        pa.pa_mainloop_iterate(loop, 1, None)
    return 1


def keeper(device, timeout=30):
    """A helper that keeps the sink `device` running with silence, on its
    own stream that never moves (see _keep_main); returned once the stream
    is there."""
    proc = helper([sys.executable, os.path.abspath(__file__), "keep", device])
    wait_until(lambda: proc.poll() is not None or stream_device(proc) == device,
               "the keeper of %s" % device, timeout)
    if proc.poll() is not None:
        raise AssertionError("the keeper of %s ended (exit %s)" % (device, proc.returncode))
    return proc


def stop_rig(state):
    """Stops the servers of the rig folder `state` (the processes it recorded)
    and removes it; a folder that is gone is left so. Raises ValueError for a
    folder that is not a rig's (is_rig), and touches nothing in it."""
    if not state or not os.path.lexists(state):
        return
    if not is_rig(state):
        raise ValueError("%s is not a rig folder (no %s file naming it); nothing was stopped or removed"
                         % (state, RIG_MARKER))
    state = os.path.realpath(state)
    _stop_sound_server(state)
    _kill_pidfile(os.path.join(state, "xvfb.pid"), _program_is("Xvfb"))
    for child in _children.pop(state, []):
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
    shutil.rmtree(state, ignore_errors=True)


_own_rig = None


def use_private_rig():
    """Makes this test process start (and at exit stop) a rig of its own, for
    tests that measure timing on a sound server no earlier test has used: the
    streams of earlier programs on a shared server leave its null sinks'
    latencies changed, which shows as capture and playback in bursts."""
    for k in RIG_VARS:
        os.environ.pop(k, None)
    return ensure_rig()


def ensure_rig():
    """The rig's environment values; starts a private rig (stopped at exit)
    when the environment carries none."""
    global _own_rig
    _start_watchdog()
    # A rig named by the environment is used only while its display takes
    # clients: a stale rig.env (its Xvfb gone, the number perhaps reused by
    # another server) would make every test fail to open its display.
    if (all(os.environ.get(k) for k in RIG_VARS) and os.path.isdir(os.environ["TARNOVA_RIG"])
            and _display_accepts(os.environ["DISPLAY"])):
        return {k: os.environ[k] for k in RIG_VARS}
    env = start_rig()
    _own_rig = env["TARNOVA_RIG"]

    def stop_own_rig():
        _stop_recordings()  # before their sound server goes
        stop_rig(_own_rig)
    atexit.register(stop_own_rig)
    os.environ.update(env)
    return env


# ------------------------------------------------------------ data folder

def _generated_data():
    """A data folder from build/tarnova-make-data, made once per rig."""
    rig_dir = ensure_rig()["TARNOVA_RIG"]
    target = os.path.join(rig_dir, "data-cache")
    with open(os.path.join(rig_dir, "data-cache.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(target):
            maker = os.path.join(build_dir(), "tarnova-make-data")
            tmp = target + ".tmp"
            shutil.rmtree(tmp, ignore_errors=True)
            os.makedirs(tmp)
            try:
                r = subprocess.run([maker, tmp], capture_output=True, text=True)
            except BaseException:  # interrupted: no half-made copy is left
                shutil.rmtree(tmp, ignore_errors=True)
                raise
            if r.returncode != 0:
                raise RuntimeError("tarnova-make-data failed (%d): %s" % (r.returncode, r.stderr))
            os.rename(tmp, target)
    return target


# ------------------------------------------------------------- X helpers

def _x(args, check=True):
    r = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                       env=os.environ)
    if check and r.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
    return r.stdout


class Shot:
    """A screenshot of the window: RGB pixels, (0, 0) at the top left."""

    def __init__(self, width, height, data, path=None):
        self.width, self.height, self.data, self.path = width, height, data, path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, predicate, box=None):
        """How many pixels in box (x0, y0, x1, y1; exclusive) satisfy predicate(rgb)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.pixel(x, y)))


def _parse_ppm(blob):
    # P6 <w> <h> <max>\n<data>
    parts, pos = [], 0
    while len(parts) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        parts.append(blob[pos:end])
        pos = end
    pos += 1
    if parts[0] != b"P6" or parts[3] != b"255":
        raise RuntimeError("unexpected screenshot format")
    return int(parts[1]), int(parts[2]), blob[pos:]


def _close_window_xlib(window_id):
    """Sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager's close
    button does (xdotool windowclose would destroy the window instead)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not dpy:
        raise RuntimeError("cannot open display " + os.environ["DISPLAY"])
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = window_id
    ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(ev))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def find_window(title):
    """The id of the visible window titled exactly `title`, or None."""
    out = _x(["search", "--onlyvisible", "--name", "^%s$" % title], check=False).split()
    return int(out[-1]) if out else None


def window_geometry(window):
    """(x, y, width, height) of a window on the root."""
    out = _x(["getwindowgeometry", "--shell", window])
    v = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def window_screenshot(window, path=None):
    """The window's pixels as a Shot (also saved as an image at path)."""
    x, y, w, h = window_geometry(window)
    blob = subprocess.run(
        ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8",
         "ppm:-"], capture_output=True, check=True, env=os.environ).stdout
    width, height, data = _parse_ppm(blob)
    if path:
        subprocess.run(["convert", "ppm:-", path], input=blob, check=True)
    return Shot(width, height, data, path)


# --------------------------------------------------------------- program

class Tarnova:
    """One run of build/tarnova with a private HOME."""

    def __init__(self, proc, home, data_dir, log_path):
        self.proc, self.home, self.data_dir, self.log_path = proc, home, data_dir, log_path
        self.window = None
        _programs.append(self)

    # process
    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def output(self):
        """What the program wrote to standard output and error so far."""
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def wait_output(self, line, timeout=PATIENCE, count=1):
        """Waits until `line` is a whole line of the program's output (count
        times); fails the test with the output after timeout s."""
        def seen():
            if self.output().splitlines().count(line) >= count:
                return True
            if not self.alive():
                raise AssertionError("the program ended (exit %s) before printing %r:\n%s"
                                     % (self.proc.returncode, line, self.output()))
            return False
        wait_until(seen, lambda: "%r in the output:\n%s" % (line, self.output()[-3000:]), timeout)

    def wait_shot(self, predicate, what, timeout=PATIENCE, step=0.3):
        """Screenshots until predicate(shot) holds and returns that shot; fails
        the test naming `what` after timeout s."""
        found = []

        def holds():
            if not self.alive():
                raise AssertionError("the program ended (exit %s) while waiting for %s:\n%s"
                                     % (self.proc.returncode, what, self.output()))
            shot = self.screenshot()
            if predicate(shot):
                found.append(shot)
                return True
            return False
        wait_until(holds, lambda: "%s\n%s" % (what, self.output()[-3000:]), timeout, step)
        return found[0]

    def wait_still(self, what, timeout=PATIENCE):
        """Screenshots until two in a row, 0.25 s apart, are the same: the
        screen has taken its last input over and waits for the next."""
        last = [None]

        def still():
            shot = self.screenshot().data
            was, last[0] = last[0], shot
            return was == shot
        wait_until(still, lambda: "%s to stand still\n%s" % (what, self.output()[-3000:]), timeout, 0.25)

    def debug_log(self):
        p = os.path.join(self.data_dir, "ResourceFiles", "debug.txt")
        try:
            with open(p, "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return None

    # window
    def wait_window(self, timeout=20):
        def found():
            if not self.alive():
                raise AssertionError("tarnova ended (exit %s) before its window appeared:\n%s"
                                     % (self.proc.returncode, self.output()))
            self.window = find_window("Tarnova")
            return self.window is not None
        if not wait_for(found, timeout, 0.1):
            raise AssertionError("no window titled Tarnova after %s s" % timeout)
        return self.window

    def geometry(self):
        return window_geometry(self.window or self.wait_window())

    def _root(self, x, y):
        wx, wy, _, _ = self.geometry()
        return wx + x, wy + y

    def move(self, x, y):
        _x(["mousemove"] + list(self._root(x, y)))

    def click(self, x, y, button=1):
        _x(["mousemove"] + list(self._root(x, y)) + ["click", button])

    def press(self, x, y, button=1):
        _x(["mousemove"] + list(self._root(x, y)) + ["mousedown", button])

    def release(self, x, y, button=1):
        _x(["mousemove"] + list(self._root(x, y)) + ["mouseup", button])

    def type_text(self, text):
        _x(["type", "--window", self.window or self.wait_window(), "--delay", "30", text])

    def key(self, name):
        _x(["key", "--window", self.window or self.wait_window(), name])

    def screenshot(self, path=None):
        return window_screenshot(self.window or self.wait_window(), path)

    def close_window(self):
        _close_window_xlib(self.window or self.wait_window())


def start_tarnova(data="full", prepare=None, env=None, audio=True):
    """Starts build/tarnova with a fresh HOME and XDG_DATA_HOME."""
    ensure_rig()
    if data not in ("full", "resources", "none"):
        raise ValueError("data must be 'full', 'resources' or 'none'")
    home = tempfile.mkdtemp(prefix="tarnova-home.")
    # Until the program runs, the caller holds nothing to clean up: a start
    # that fails (the copy, `prepare`, a program not built) removes the home
    # (31 MB with the full data folder) itself.
    try:
        xdg_data = os.path.join(home, ".local", "share")
        data_dir = os.path.join(xdg_data, "Quellbrook", "Tarnova")
        if data == "full":
            shutil.copytree(_generated_data(), data_dir)
        elif data == "resources":
            os.makedirs(os.path.join(data_dir, "ResourceFiles"))
        else:
            os.makedirs(xdg_data)
        if prepare:
            prepare(data_dir)
        penv = dict(os.environ, HOME=home, XDG_DATA_HOME=xdg_data,
                    XDG_CONFIG_HOME=os.path.join(home, ".config"))
        if not audio:
            # No sound server reachable: a socket path where none listens.
            penv["PULSE_SERVER"] = "unix:" + os.path.join(home, "no-pulse-here")
        if env:
            penv.update(env)
        log_path = os.path.join(home, "output.txt")
        with open(log_path, "w") as log:
            proc = subprocess.Popen([os.path.join(build_dir(), "tarnova")], cwd=home, env=penv,
                                    stdout=log, stderr=subprocess.STDOUT)
    except BaseException:
        shutil.rmtree(home, ignore_errors=True)
        raise
    return Tarnova(proc, home, data_dir, log_path)


# ----------------------------------------------------------------- sound

_recordings = []  # every Recording started by this process and not yet stopped


class Recording:
    def __init__(self, proc, path, keeper):
        self.proc, self.path, self.keeper = proc, path, keeper

    def stop(self):
        """Ends the recording (safe to call again) and returns its path."""
        for p in (self.proc, self.keeper):
            if p.poll() is None:
                p.send_signal(signal.SIGINT)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self in _recordings:
            _recordings.remove(self)
        return self.path


@atexit.register
def _stop_recordings():
    # A test that failed before its stop() must not leave a recorder behind:
    # it would hold the test's output pipe open and ctest would wait for it
    # until the test's timeout.
    for rec in list(_recordings):
        rec.stop()


def pactl(*args):
    """pactl's output for the rig's sound server."""
    return subprocess.run(["pactl"] + [str(a) for a in args], env=os.environ, check=True, capture_output=True,
                          text=True, timeout=30).stdout


def default_sink():
    return [line.split(": ", 1)[1] for line in pactl("info").splitlines() if line.startswith("Default Sink: ")][0]


def _sink_modules(name):
    return [line.split("\t")[0] for line in pactl("list", "short", "modules").splitlines()
            if "module-null-sink" in line and "sink_name=%s" % name in line.split("\t")[2].split()]


def plug_output(name):
    """A new output named `name` (a null sink, as a headset plugged in is a
    device of its own) that becomes the default output."""
    if not _sink_modules(name):
        pactl("load-module", "module-null-sink", "sink_name=%s" % name)
    pactl("set-default-sink", name)


def unplug_output(name):
    """Takes the output away (the server's default falls back to another)."""
    for index in _sink_modules(name):
        pactl("unload-module", index)


def streams(kind):
    """{index: (device index, client process id)} of the server's streams of
    `kind` ("sink-inputs" or "source-outputs")."""
    found, index, device, pid = {}, None, None, None
    for line in pactl("list", kind).splitlines() + [""]:
        line = line.strip()
        if line.startswith(("Sink Input #", "Source Output #")) or not line:
            if index is not None:
                found[index] = (device, pid)
            index = line.split("#")[1] if line else None
            device = pid = None
        elif line.startswith(("Sink: ", "Source: ")):
            device = line.split(": ", 1)[1]
        elif line.startswith("application.process.id = "):
            pid = int(line.split('"')[1])
    return found


def _device_names(kind):
    return {line.split("\t")[0]: line.split("\t")[1] for line in pactl("list", "short", kind).splitlines()}


def stream_device(proc):
    """The name of the sink or source the helper `proc` streams on, or None."""
    for kind, devices in (("sink-inputs", "sinks"), ("source-outputs", "sources")):
        for device, pid in streams(kind).values():
            if pid == proc.pid:
                return _device_names(devices).get(device)
    return None


def pin(proc, device, timeout=30):
    """Pins the helper's stream to `device` as a person's choice is: the
    sound server moves a stream it was merely started on (pacat --device)
    onto each new default output or input, but keeps one moved there by
    hand. So the stream is moved away and back once it exists. Moved by
    hand onto the default, a stream follows the default again: `device`
    must not be the default (a keeper of the default output is a stream
    that never moves, see keeper())."""
    kind, devices, move = (("source-outputs", "sources", "move-source-output") if device.endswith(".monitor")
                           else ("sink-inputs", "sinks", "move-sink-input"))
    default = [line.split(": ", 1)[1] for line in pactl("info").splitlines()
               if line.startswith("Default Source: " if kind == "source-outputs" else "Default Sink: ")]
    if default == [device]:
        raise AssertionError("%s is the default: a stream cannot be pinned there" % device)
    def index():
        return next((i for i, (_, pid) in streams(kind).items() if pid == proc.pid), None)
    wait_until(lambda: index() is not None or proc.poll() is not None,
               "the stream of %s" % " ".join(proc.args), timeout)
    aside = next(name for name in _device_names(devices).values() if name != device)
    pactl(move, index(), aside)
    pactl(move, index(), device)


def record_speakers(path, test=None, timeout=60, device="speakers"):
    """Starts recording what the program plays on the output `device`
    (44100 Hz mono 16-bit WAV) and returns once the recording is live; fails
    (naming the recorder) when it is not within timeout s. The recorder stays
    on that output whatever becomes the default (pin).

    An idle null sink delivers nothing to its monitor, so a recording would
    only begin when the program starts to play, and lose that sound's first
    moments while the sink wakes up. A stream of silence keeps the output
    running for the whole recording (silence adds nothing to the mix)."""
    ensure_rig()
    keep = keeper(device)
    proc = helper(["parecord", "--device=%s.monitor" % device, "--file-format=wav", "--rate=44100",
                   "--channels=1", "--format=s16le", path])
    pin(proc, device + ".monitor")
    rec = Recording(proc, path, keep)
    _recordings.append(rec)
    if test is not None:
        test.addCleanup(rec.stop)
    # Live once samples beyond the 44-byte header arrive.
    if not wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 44 + 4410, timeout, 0.02):
        rec.stop()
        raise AssertionError("timed out after %g s waiting for the speakers' recorder to deliver sound" % timeout)
    return rec


def play_into_mic(wav_path, wait=True):
    """Plays a WAV file into the "mic" sink: what the program captures."""
    ensure_rig()
    proc = helper(["paplay", "--device=mic", wav_path])
    if wait:
        proc.wait()
    return proc


class Singer:
    """A voice into the "mic" sink that can answer what the program plays on
    the "speakers" sink.

    One stream into "mic" for the singer's whole life (over the rig's noise
    floor): silence while no note is set, else three harmonics with a slight
    vibrato (8 cents at 5.5 Hz). The voice is written ahead of time as far as
    the stream and its pipe take (about a second), so a machine that holds
    the singer up for less than that leaves no gap; a note set sounds that
    much later, which is why every note is set well before the phase it is
    sung into. .gaps lists the times (time.time()) at which the voice ran dry
    all the same.

    answer(references, cents_of, in_order=False, hold=None) starts listening
    to the speakers (a stream of silence keeps that sink running): once one of
    the references (Hz) dominates the last 4096 samples for three looks in a
    row, and it is not the one heard last, its index joins .heard and the
    voice sings that reference cents_of(index) cents off, for `hold` seconds
    or (None) until the next one is heard. in_order: the references come in
    the order given, only the next one counts, and the ear rests for hold + 1
    seconds after each answer (so a sound played between the references, the
    exercise's bell, never passes for one). The ear always looks at the
    newest sound (what a busy machine let pile up is skipped), and when it
    heard a reference more than LATE seconds after it can have begun, the
    answer may come too late for the phase it is meant for: .late maps that
    index to the seconds, so a test names a late singer instead of a wrong
    mean (see late_answers)."""

    RATE = 44100
    CHUNK = 441  # 10 ms
    EAR_STEP = 4  # the ear looks at every 4th sample (11025 Hz)
    LATE = 1.5

    def __init__(self, test=None):
        ensure_rig()
        self.hz = None
        self.phase = 0.0
        self.vibrato = 0.0
        self.heard = []
        self.late = {}
        self.gaps = []
        self.born = time.time()
        self.timeline = []  # what the ear heard, and when
        self.quiet_since = None  # time.time() since which no reference sounds
        self.running = True
        self.ear = []  # the speakers' keeper and the recorder, while answering
        # 300 ms held at the server: a player the machine holds up for less
        # than that leaves no gap in the voice.
        self.proc = helper(["pacat", "--playback", "--device=mic", "--latency-msec=300", "--raw",
                            "--format=s16le", "--rate=44100", "--channels=1"], stdin=subprocess.PIPE)
        self.threads = [threading.Thread(target=self._sing, daemon=True)]
        self.threads[0].start()
        pin(self.proc, "mic")
        if test is not None:
            test.addCleanup(self.stop)

    def sing(self, hz, cents=0.0):
        """Sings hz (None: silence) shifted by cents from now on."""
        self.hz = None if hz is None else hz * 2.0 ** (cents / 1200.0)

    def _sing(self):
        two_pi = 2 * math.pi
        fd = self.proc.stdin.fileno()
        unread = array.array("i", [0])
        first = time.time()
        while self.running:
            hz = self.hz
            out = bytearray(2 * self.CHUNK)
            if hz is not None:
                for i in range(self.CHUNK):
                    self.vibrato += two_pi * 5.5 / self.RATE
                    f = hz * 2.0 ** (8.0 * math.sin(self.vibrato) / 1200.0)
                    self.phase = (self.phase + two_pi * f / self.RATE) % (two_pi * 1000)
                    p = self.phase
                    v = 9000 * math.sin(p) + 4000 * math.sin(2 * p) + 2000 * math.sin(3 * p)
                    struct.pack_into("<h", out, 2 * i, int(v))
            # The pipe found empty once the stream runs: the player had
            # taken all there was, and a wait longer than its 300 ms at the
            # server left a gap.
            now = time.time()
            try:
                fcntl.ioctl(fd, termios.FIONREAD, unread)
                if unread[0] == 0 and now - first > 2.0:
                    self.gaps.append(now)
                self.proc.stdin.write(out)
                self.proc.stdin.flush()
            except (BrokenPipeError, ValueError, OSError):
                return

    def answer(self, references, cents_of, in_order=False, hold=None, device="speakers"):
        self.ear = [
            keeper(device),
            helper(["parecord", "--device=%s.monitor" % device, "--raw", "--format=s16le", "--rate=44100",
                    "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)]
        pin(self.ear[1], device + ".monitor")
        rate = self.RATE / self.EAR_STEP
        coeffs = [2 * math.cos(2 * math.pi * hz / rate) for hz in references]
        thread = threading.Thread(target=self._listen, args=(references, coeffs, cents_of, in_order, hold),
                                  daemon=True)
        self.threads.append(thread)
        thread.start()

    @staticmethod
    def _dominant(x, coeffs):
        """Index of the reference (Goertzel) holding more than 0.3 of x's
        energy, the largest share; None when x is quieter than an RMS of 400."""
        energy = sum(v * v for v in x)
        if energy < len(x) * 400.0 ** 2:
            return None
        best, best_ratio = None, 0.0
        for index, c in enumerate(coeffs):
            s1 = s2 = 0.0
            for v in x:
                s1, s2 = v + c * s1 - s2, s1
            power = s1 * s1 + s2 * s2 - c * s1 * s2
            ratio = power / (energy * len(x) / 2)
            if ratio > best_ratio:
                best, best_ratio = index, ratio
        return best if best_ratio > 0.3 else None

    def _newest(self, fd, pending):
        """Waits for sound from the recorder and takes all that is there;
        returns the bytes (empty at its end)."""
        data = os.read(fd, 1 << 20)
        if not data:
            return b""
        while select.select([fd], [], [], 0)[0]:
            more = os.read(fd, 1 << 20)
            if not more:
                break
            data += more
        return pending + data

    def _listen(self, references, coeffs, cents_of, in_order, hold):
        fd = self.ear[1].stdout.fileno()
        step = self.EAR_STEP
        window, pending = [], b""
        last, run = None, 0
        silent_at = deaf_until = None
        received = looked = 0  # samples received from the recorder, and at the last look
        origin = None         # earliest time.time() - received / RATE seen
        clear_at = None       # stream time (s) of the newest look without the reference now dominating
        while self.running:
            data = self._newest(fd, pending)
            if not data:
                return
            whole = len(data) // 2 * 2
            data, pending = data[:whole], data[whole:]
            n = len(data) // 2
            received += n
            now = time.time()
            origin = now - received / self.RATE if origin is None else min(origin, now - received / self.RATE)
            if silent_at is not None and now >= silent_at:
                self.sing(None)
                silent_at = None
            samples = struct.unpack("<%dh" % n, data)
            window = (window + list(samples[-4096:]))[-4096:]
            if deaf_until is not None and now < deaf_until:
                last, run, clear_at, looked = None, 0, received / self.RATE, received
                continue
            # A look per block of 2048 new samples at most.
            if len(window) < 4096 or received - looked < 2048:
                continue
            looked = received
            x = [sum(t) / step for t in zip(*(window[i::step] for i in range(step)))]
            index = self._dominant(x, coeffs)
            if index is None:
                self.quiet_since = self.quiet_since or now
            else:
                self.quiet_since = None
            run = run + 1 if index is not None and index == last else 1
            if index is None or index != last:
                # Until this look's new sound the reference did not dominate.
                clear_at = (received - n) / self.RATE
            last = index
            if index is None or run != 3 or (self.heard and self.heard[-1] == index):
                continue
            if in_order and index != len(self.heard):
                continue
            self.heard.append(index)
            self.sing(references[index], cents_of(index))
            self.timeline.append("%.1f s: heard reference %d, %.1f s after it can have begun"
                                 % (now - self.born, index, now - (origin + clear_at)))
            # From the moment it can have begun to now, less the three looks
            # an ear in time needs.
            late = now - (origin + clear_at) - 3 * 4096 / 2 / self.RATE
            if late > self.LATE:
                self.late[index] = late
            if hold is not None:
                silent_at = now + hold
            if in_order:
                deaf_until = now + (hold or 0.0) + 1.0

    def late_answers(self):
        """A text naming the references answered late and the voice's gaps
        ('' when none): a wrong answer of those is the singer's, not the
        program's."""
        parts = ["reference %d heard %.1f s late" % (i, s) for i, s in sorted(self.late.items())]
        if self.gaps:
            parts.append("the voice ran dry %d times (at %s s)"
                         % (len(self.gaps), ", ".join("%.1f" % (t - self.born) for t in self.gaps[:8])))
        return "; ".join(parts)

    def judge(self, test, right, what):
        """test fails unless right; when the singer was late or its voice ran
        dry, the failure says so (the answer is the machine's, not the
        program's) in place of `what`."""
        if not right:
            late = self.late_answers()
            heard = "\nthe singer: " + "; ".join(self.timeline) if self.timeline else ""
            test.fail(("the singer was late, so %s says nothing of the program: %s" % (what, late) if late else what)
                      + heard)

    def quiet_for(self, seconds):
        """True once a reference was heard and the speakers have held none
        for `seconds`."""
        since = self.quiet_since
        return bool(self.heard) and since is not None and time.time() - since >= seconds

    def stop(self):
        """Ends the voice and the listening (safe to call again)."""
        self.running = False
        for p in self.ear + [self.proc]:
            if p.poll() is None:
                p.kill()
                p.wait(5)
        for thread in self.threads:
            thread.join(5)
        for p in self.ear:
            if p.stdout:
                p.stdout.close()
        self.ear = []
        try:
            self.proc.stdin.close()
        except OSError:
            pass


def cents(f, ref):
    return 1200.0 * math.log2(f / ref)


def detected_pitches(wav):
    """Frequencies (Hz) of every block of a WAV file in which the program's
    pitch detector found a pitch (tarnova-pitchscan; 55 Hz and above)."""
    scan = os.path.join(build_dir(), "tarnova-pitchscan")
    out = subprocess.run([scan, wav], capture_output=True, text=True, check=True).stdout
    freqs = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            f = float(parts[1])
            if f >= 55.0:
                freqs.append(f)
    return freqs


# ------------------------------------------------------------------- CLI

START_USAGE = """usage: tools/rig-start
Starts a private X server (Xvfb) and sound server (PulseAudio: the sinks
"speakers" and "mic", whose monitor is the default input) in a new folder
tarnova-rig.* in $TMPDIR, and prints the export lines that point programs
at them:  eval "$(tools/rig-start)"
Stop it with: tools/rig-stop "$TARNOVA_RIG"
"""

STOP_USAGE = """usage: tools/rig-stop [RIG_DIR]
Stops the rig that tools/rig-start made in RIG_DIR (default: $TARNOVA_RIG):
ends the processes it recorded there (Xvfb, PulseAudio, the microphone's
noise floor) and removes the folder. A folder that is not a rig's (without
the rig's own files) is refused and left as it is.
"""


def _main(argv):
    command, rest = (argv[1], argv[2:]) if len(argv) >= 2 else (None, [])
    usage = {"start": START_USAGE, "stop": STOP_USAGE}.get(command)
    if usage and any(a in ("-h", "--help") for a in rest):
        sys.stdout.write(usage)
        return 0
    if command == "start" and not rest:
        env = start_rig()
        for k, v in env.items():
            print("export %s=%s" % (k, v))
        return 0
    if command == "floor" and len(rest) == 1:
        return _floor_main(rest[0])
    if command == "keep" and len(rest) == 1:
        return _keep_main(rest[0])
    if command == "stop" and len(rest) <= 1:
        state = rest[0] if rest else os.environ.get("TARNOVA_RIG")
        if not state:
            print("rig-stop: no rig folder given and TARNOVA_RIG unset", file=sys.stderr)
            return 2
        if not os.path.lexists(state):
            print("rig-stop: %s: no such folder; nothing was stopped" % state, file=sys.stderr)
            return 1
        try:
            stop_rig(state)
        except ValueError as e:
            print("rig-stop: %s" % e, file=sys.stderr)
            return 1
        return 0
    sys.stderr.write(usage or "usage: rig.py start | stop [RIG_DIR]\n")
    return 2


if __name__ == "__main__":
    sys.exit(_main(sys.argv))
