"""tools/frame-table removes what it made however its run ends: interrupted
(SIGINT), terminated (SIGTERM), over its deadline, or failing because the
program it drives died. Nothing is left in its TMPDIR (the program's home
with its data folder, its own folder, a rig of its own, what the programs
it starts write there: ImageMagick's file of a screenshot cut short) and no
process it started is left running."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402

TOOL = os.path.join(rig.source_dir(), "tools", "frame-table")


def _program_on_setup(tmp):
    """The program's pid once it shows first-time setup (screen 2), else None."""
    for home in glob.glob(os.path.join(tmp, "tarnova-home.*")):
        try:
            with open(os.path.join(home, "output.txt")) as f:
                if "screen 2" not in f.read().splitlines():
                    continue
        except OSError:
            continue
        for entry in os.listdir("/proc"):
            try:
                if entry.isdigit() and os.readlink("/proc/%s/cwd" % entry) == home:
                    return int(entry)
            except OSError:
                pass
    return None


# A stand-in for ImageMagick's import: it makes its temporary file where
# import does ($MAGICK_TEMPORARY_PATH, else $TMPDIR, else /tmp) and holds it
# for 3 s before the real import runs; killed meanwhile, it leaves the file.
IMPORT = """#!%s
import os, subprocess, sys, tempfile, time
folder = os.environ.get("MAGICK_TEMPORARY_PATH") or os.environ.get("TMPDIR") or "/tmp"
_, held = tempfile.mkstemp(prefix="magick-", dir=folder)
time.sleep(3)
code = subprocess.call([%r] + sys.argv[1:])
os.remove(held)
sys.exit(code)
"""


def _import_holds_its_file(tmp):
    return glob.glob(os.path.join(tmp, "**", "magick-*"), recursive=True)


class FrameTableEnds(unittest.TestCase):
    def setUp(self):
        rig.adopt_orphans(self)

    def test_every_way_out_leaves_nothing_in_its_tmpdir_and_nothing_running(self):
        rig_env = rig.ensure_rig()
        rig._generated_data()  # the shared rig's copy, made once
        own_rig = {k: v for k, v in os.environ.items() if k not in rig.RIG_VARS}

        def generating(tmp):
            return glob.glob(os.path.join(tmp, "tarnova-rig.*", "data-cache.tmp"))

        def kill_program(tmp, proc):
            os.kill(_program_on_setup(tmp), signal.SIGKILL)

        def signal_tool(sig):
            return lambda tmp, proc: os.kill(proc.pid, sig)

        stand_in = tempfile.mkdtemp(prefix="tarnova-import.")
        self.addCleanup(shutil.rmtree, stand_in, True)
        with open(os.path.join(stand_in, "import"), "w") as f:
            f.write(IMPORT % (sys.executable, shutil.which("import")))
        os.chmod(os.path.join(stand_in, "import"), 0o755)
        slow_import = dict(os.environ, PATH=stand_in + os.pathsep + os.environ["PATH"])

        # (what, extra arguments, environment, the moment, what then, exit code, text in the output)
        cases = [
            ("SIGTERM while a rig of its own generates its data", [], own_rig, generating,
             signal_tool(signal.SIGTERM), 128 + signal.SIGTERM, None),
            ("SIGINT on first-time setup", [], os.environ, _program_on_setup, signal_tool(signal.SIGINT),
             128 + signal.SIGINT, None),
            ("SIGTERM on first-time setup", [], os.environ, _program_on_setup, signal_tool(signal.SIGTERM),
             128 + signal.SIGTERM, None),
            ("SIGINT while a screenshot is taken", [], slow_import, _import_holds_its_file,
             signal_tool(signal.SIGINT), 128 + signal.SIGINT, None),
            ("the program died", [], os.environ, _program_on_setup, kill_program, 1, None),
            ("over its deadline", ["--deadline", "20"], os.environ, None, None, 1, "went over its deadline of 20 s"),
        ]
        for what, extra, env, moment, action, code, text in cases:
            with self.subTest(what):
                before = {pid for pid, _ in rig.live_children()}  # a rig of this test's own

                def started():
                    return [c for c in rig.live_children() if c[0] not in before]
                tmp = tempfile.mkdtemp(prefix="tarnova-frametable.")
                self.addCleanup(shutil.rmtree, tmp, True)
                log_path = tmp + ".log"
                self.addCleanup(lambda p=log_path: os.path.exists(p) and os.remove(p))
                with open(log_path, "w") as log:
                    proc = subprocess.Popen([TOOL, "--bare", "1", "--dwell", "1"] + extra, env=dict(env, TMPDIR=tmp),
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)
                try:
                    if moment:
                        rig.wait_until(lambda: moment(tmp) or proc.poll() is not None, what, 240)
                        self.assertIsNone(proc.poll(), "frame-table ended before the moment")
                        action(tmp, proc)
                    rig.wait_until(lambda: proc.poll() is not None, "frame-table to end", 240)
                finally:
                    if proc.poll() is None:
                        os.killpg(proc.pid, signal.SIGKILL)
                        proc.wait()
                with open(log_path) as f:
                    output = f.read()
                left = []
                if not rig.wait_for(lambda: not started(), 15, 0.2):
                    left = started()
                    for pid, _ in left:
                        os.kill(pid, signal.SIGKILL)
                self.assertEqual(os.listdir(tmp), [], "left in its TMPDIR\n" + output[-3000:])
                self.assertEqual(left, [], "left running")
                self.assertEqual(proc.returncode, code, output[-3000:])
                if text:
                    self.assertIn(text, output)
        self.assertTrue(os.path.isdir(rig_env["TARNOVA_RIG"]), "the shared rig went")


if __name__ == "__main__":
    unittest.main()
