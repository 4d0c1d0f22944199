"""The sound server restarted at the lesson menu: the lesson is heard.

At the lesson menu the rig's sound server ends and starts again on the same
socket with the same sinks (a desktop's sound restarted, or crashed and came
back). Every stream of the old server is gone, the program's own among them.
Lesson 3 is then sung by a singer that listens to "speakers", the default
output: every reference note must be heard and every answer judged as sung (a
program whose sound did not come back would store eight unjudged misses)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from test_output_phones_removed import lesson_heard_after  # noqa: E402


class ServerRestartedAtTheMenu(unittest.TestCase):
    def test_the_lesson_is_heard_after_the_restart(self):
        rig.ensure_rig()
        lesson_heard_after(self, rig.restart_sound_server, "speakers", "speakers",
                           "lesson 3 after the sound server restarted")


if __name__ == "__main__":
    unittest.main()
