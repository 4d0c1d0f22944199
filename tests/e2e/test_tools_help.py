"""The developer tools as a newcomer first calls them: `--help` prints a
usage text and does nothing else (no traceback, no build, no run, nothing
taken for a commit, a count or a file name)."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402  (only its paths: no rig is started)

SOURCE = rig.source_dir()

# The tools that take arguments (tools/run, run-tests and install-deps take
# none of their own).
TOOLS = [
    "tools/startup-time",
    "tools/intro-tables/extract_intro_tables.py",
    "tools/pitch-before-after",
    "tools/pitch-praat-compare",
    "tools/bench-store-before-after",
    "tools/clip-clarity",
    "tools/frame-table",
    "tools/memory-per-screen",
    "tools/start-reads",
]


class ToolsHelp(unittest.TestCase):
    def test_help_prints_the_usage_and_does_nothing_else(self):
        for tool in TOOLS:
            with self.subTest(tool=tool):
                path = os.path.join(SOURCE, tool)
                command = [sys.executable, path] if tool.endswith(".py") else [path]
                r = subprocess.run(command + ["--help"], capture_output=True, text=True, timeout=120,
                                   stdin=subprocess.DEVNULL, cwd=SOURCE)
                self.assertNotIn("Traceback", r.stderr)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertTrue(r.stdout.startswith("usage: "), r.stdout[:200])


if __name__ == "__main__":
    unittest.main()
