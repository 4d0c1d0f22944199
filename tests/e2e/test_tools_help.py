"""The tools and programs as a newcomer first calls them: `--help` on every
command in tools/ and every program built (build/tarnova, the programs of
the tools/ folders, the benchmarks) prints a usage text and does nothing
else: no traceback, nothing taken for a commit, a count or a file name, no
package check, build or run, no connection to the display or the sound
server (no window), no process left running, no file written in the
checkout, the build, the home or the TMPDIR it was given, nor in the data
folder that XDG_DATA_HOME holds (no lock file, no debug log)."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402  (only its paths: no rig is started)

SOURCE = rig.source_dir()
BUILD = rig.build_dir()
TOOLS_DIR = os.path.join(SOURCE, "tools")

# Commands a tool's --help has no business calling: each is replaced, first
# in PATH, by one that notes its name and fails.
WATCHED = ["apt-get", "apt", "sudo", "dpkg-query", "cmake", "ctest", "make", "ninja", "cc", "c++", "gcc", "g++",
           "ccache", "git", "Xvfb", "pulseaudio", "pactl", "pacat", "parec", "parecord", "paplay", "xdotool", "xwd",
           "stress-ng", "espeak-ng", "sox", "convert", "perf"]


def _executable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def tools():
    """Every command in tools/: its executable files, and those one folder
    down (tools/intro-tables/extract_intro_tables.py)."""
    found = []
    for entry in sorted(os.listdir(TOOLS_DIR)):
        path = os.path.join(TOOLS_DIR, entry)
        if os.path.isdir(path):
            found += [os.path.join("tools", entry, n) for n in sorted(os.listdir(path))
                      if _executable(os.path.join(path, n))]
        elif _executable(path):
            found.append(os.path.join("tools", entry))
    return found


def tool_programs():
    """Every program built from a tools/ folder with a main: build/tarnova-FOLDER."""
    return ["tarnova-" + d for d in sorted(os.listdir(TOOLS_DIR))
            if os.path.isfile(os.path.join(TOOLS_DIR, d, "main.cpp"))]


def benchmarks():
    """Every benchmark: build/bench_NAME of each bench/NAME.cpp."""
    return ["bench_" + n[:-len(".cpp")] for n in sorted(os.listdir(os.path.join(SOURCE, "bench")))
            if n.endswith(".cpp")]


def snapshot(*roots):
    """Every file and folder under the roots with its modification time and
    size; ctest's own log folder (build/Testing) left out."""
    seen = {}
    for root in roots:
        for folder, dirs, files in os.walk(root):
            if os.path.realpath(folder) == os.path.realpath(BUILD) and "Testing" in dirs:
                dirs.remove("Testing")
            for name in dirs + files:
                path = os.path.join(folder, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                seen[path] = (st.st_mtime_ns, st.st_size)
    return seen


class Listener:
    """A unix socket standing in for a server, by a path or in the abstract
    namespace: every connection is noted and closed at once (a client then
    fails instead of waiting)."""

    def __init__(self, address):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(address)
        self.sock.listen(16)
        self.connections = 0
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.connections += 1
            conn.close()

    def taken(self):
        """The connections since the last call."""
        n, self.connections = self.connections, 0
        return n

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)  # wakes the accept
        except OSError:
            pass
        self.sock.close()


def listening_display():
    """(DISPLAY, Listener) for a display number no X server holds: X clients
    reach display N at the abstract socket /tmp/.X11-unix/XN first."""
    for n in range(6000, 7000):
        try:
            return ":%d" % n, Listener("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            continue
    raise RuntimeError("no free display number in 6000..6999")


class ToolsHelp(unittest.TestCase):
    def setUp(self):
        rig.adopt_orphans(self)
        self.sandbox = tempfile.mkdtemp(prefix="tarnova-help.")
        self.addCleanup(shutil.rmtree, self.sandbox, True)
        shims = os.path.join(self.sandbox, "shims")
        os.mkdir(shims)
        self.called = os.path.join(self.sandbox, "called")
        for name in WATCHED:
            with open(os.path.join(shims, name), "w") as f:
                f.write('#!/bin/sh\necho "%s $*" >> %s\nexit 1\n' % (name, self.called))
            os.chmod(os.path.join(shims, name), 0o755)
        self.given = os.path.join(self.sandbox, "given")  # the tool's HOME and TMPDIR
        self.home, self.tmp = os.path.join(self.given, "home"), os.path.join(self.given, "tmp")
        home = self.home
        self.lay_out_given()
        display, self.display = listening_display()
        self.addCleanup(self.display.close)
        self.sound = Listener(os.path.join(self.sandbox, "pulse"))
        self.addCleanup(self.sound.close)
        self.env = dict(os.environ, PATH=shims + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                        HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                        TMPDIR=self.tmp, DISPLAY=display, PULSE_SERVER="unix:" + os.path.join(self.sandbox, "pulse"),
                        # A Python tool's bytecode cache is not the tool doing something.
                        PYTHONDONTWRITEBYTECODE="1")
        self.assertEqual(rig.live_children(), [])

    def lay_out_given(self):
        """The HOME and TMPDIR handed to a tool, anew: empty but for a data
        folder in XDG_DATA_HOME with an earlier run's debug log."""
        resources = os.path.join(self.home, "data", "Quellbrook", "Tarnova", "ResourceFiles")
        os.makedirs(resources)
        os.makedirs(self.tmp)
        with open(os.path.join(resources, "debug.txt"), "w") as f:
            f.write("an earlier run's log\n")

    def run_help(self, command):
        """Runs command + --help; (exit code, stdout, stderr), the whole group
        killed when it does not end within 120 s."""
        proc = subprocess.Popen(command + ["--help"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, cwd=SOURCE, env=self.env,
                                start_new_session=True)
        try:
            out, err = proc.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, err = proc.communicate()
            err += "\n(killed after 120 s)"
        return proc.returncode, out, err

    def check(self, name, command, usage=("usage: ",)):
        """usage: what the usage text may start with."""
        roots = [SOURCE] + ([BUILD] if not os.path.realpath(BUILD).startswith(os.path.realpath(SOURCE) + os.sep)
                            else [])
        before, given = snapshot(*roots), snapshot(self.given)
        code, out, err = self.run_help(command)
        left = rig.live_children()
        for pid, _ in left:
            os.kill(pid, signal.SIGKILL)
        called = open(self.called).read() if os.path.exists(self.called) else ""
        if called:
            os.remove(self.called)
        connected = {"display": self.display.taken(), "sound server": self.sound.taken()}
        after, given_after = snapshot(*roots), snapshot(self.given)
        written = sorted(p for p in after if after[p] != before.get(p))
        written += sorted(set(p for p in given_after if given_after[p] != given.get(p)) |
                          set(p for p in given if p not in given_after))
        shutil.rmtree(self.given)
        self.lay_out_given()
        # Every finding at once: what it did tells more than its exit code.
        found = [what for what, bad in (
            ("a traceback", "Traceback" in err),
            ("exit code %s" % code, code != 0),
            ("no usage: %r" % out[:300], not out.startswith(usage)),
            ("called %r" % called, called),
            ("connected to the %s" % " and the ".join(k for k, n in connected.items() if n), any(connected.values())),
            ("left running %s" % left, left),
            ("wrote %s" % written, written)) if bad]
        if found:
            self.fail("%s --help: %s\n%s" % (name, "; ".join(found), (out[-2000:] + err[-2000:]).strip()))

    def test_every_tool_answers_help_with_its_usage_and_does_nothing_else(self):
        found = tools()
        for must in ("tools/run", "tools/run-tests", "tools/install-deps", "tools/rig-start", "tools/rig-stop",
                     "tools/frame-table", "tools/intro-tables/extract_intro_tables.py"):
            self.assertIn(must, found)
        for tool in found:
            with self.subTest(tool=tool):
                path = os.path.join(SOURCE, tool)
                self.check(tool, [sys.executable, path] if tool.endswith(".py") else [path])

    def test_every_built_program_answers_help_with_its_usage_and_does_nothing_else(self):
        def built(prefix):
            return sorted(n for n in os.listdir(BUILD) if n.startswith(prefix) and _executable(os.path.join(BUILD, n)))
        self.assertEqual(built("tarnova-"), tool_programs(), "the programs in %s against the tools/ folders with a "
                                                             "main" % BUILD)
        self.assertEqual(built("bench_"), benchmarks(), "the benchmarks in %s against bench/" % BUILD)
        self.assertTrue(_executable(os.path.join(BUILD, "tarnova")))
        # A benchmark on Google Benchmark's own main answers with that library's usage.
        for name, usage in ([("tarnova", ("usage: ",))] + [(n, ("usage: ",)) for n in tool_programs()] +
                            [(n, ("usage: ", "benchmark [")) for n in benchmarks()]):
            with self.subTest(program=name):
                self.check(name, [os.path.join(BUILD, name)], usage)


if __name__ == "__main__":
    unittest.main()
