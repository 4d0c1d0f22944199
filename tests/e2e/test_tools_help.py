"""The developer tools as a newcomer first calls them: `--help` on every
command in tools/ and every program built from a tools/ folder prints a
usage text and does nothing else: no traceback, nothing taken for a commit,
a count or a file name, no package check, build or run, no process left
running, no file written in the checkout, the build, the home or the TMPDIR
it was given."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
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


def programs():
    """Every program built from a tools/ folder with a main: build/tarnova-FOLDER
    (build/tarnova itself has no options: its arguments go to GLUT)."""
    return ["tarnova-" + d for d in sorted(os.listdir(TOOLS_DIR))
            if os.path.isfile(os.path.join(TOOLS_DIR, d, "main.cpp"))]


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
        os.makedirs(self.home)
        os.makedirs(self.tmp)
        self.env = dict(os.environ, PATH=shims + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                        HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                        TMPDIR=self.tmp,
                        # A Python tool's bytecode cache is not the tool doing something.
                        PYTHONDONTWRITEBYTECODE="1")
        self.assertEqual(rig.live_children(), [])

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

    def check(self, name, command):
        roots = [SOURCE] + ([BUILD] if not os.path.realpath(BUILD).startswith(os.path.realpath(SOURCE) + os.sep)
                            else [])
        before = snapshot(*roots)
        code, out, err = self.run_help(command)
        left = rig.live_children()
        for pid, _ in left:
            os.kill(pid, signal.SIGKILL)
        called = open(self.called).read() if os.path.exists(self.called) else ""
        if called:
            os.remove(self.called)
        after = snapshot(*roots)
        written = sorted(p for p in after if after[p] != before.get(p))
        written += sorted(p for p in snapshot(self.given) if p not in (self.home, self.tmp))
        shutil.rmtree(self.given)
        os.makedirs(self.home)
        os.makedirs(self.tmp)
        self.assertNotIn("Traceback", err)
        self.assertEqual(code, 0, out[-2000:] + err[-2000:])
        self.assertTrue(out.startswith("usage: "), "%s printed no usage: %r" % (name, out[:300]))
        self.assertEqual(called, "", "%s --help called commands" % name)
        self.assertEqual(left, [], "%s --help left processes running" % name)
        self.assertEqual(written, [], "%s --help wrote files" % name)

    def test_every_tool_answers_help_with_its_usage_and_does_nothing_else(self):
        found = tools()
        for must in ("tools/run", "tools/run-tests", "tools/install-deps", "tools/rig-start", "tools/rig-stop",
                     "tools/frame-table", "tools/intro-tables/extract_intro_tables.py"):
            self.assertIn(must, found)
        for tool in found:
            with self.subTest(tool=tool):
                path = os.path.join(SOURCE, tool)
                self.check(tool, [sys.executable, path] if tool.endswith(".py") else [path])

    def test_every_program_of_the_tools_answers_help_with_its_usage_and_does_nothing_else(self):
        names = programs()
        built = sorted(n for n in os.listdir(BUILD)
                       if n.startswith("tarnova-") and _executable(os.path.join(BUILD, n)))
        self.assertEqual(built, names, "the programs in %s against the tools/ folders with a main" % BUILD)
        for name in names:
            with self.subTest(program=name):
                self.check(name, [os.path.join(BUILD, name)])


if __name__ == "__main__":
    unittest.main()
