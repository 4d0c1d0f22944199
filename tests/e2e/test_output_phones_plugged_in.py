"""Headphones plugged in at the lesson menu: the lesson is heard on them.

At the lesson menu a second output, "phones" (a null sink), is loaded and
made the default output, as headphones plugged in become it. Lesson 3 is then
sung by a singer that listens to "phones" only: every reference note must be
heard there and every answer judged as sung (a program whose sound stayed on
"speakers" would store eight unjudged misses)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from test_output_phones_removed import back_to_the_rigs_outputs, lesson_heard_after  # noqa: E402


class PhonesPluggedInAtTheMenu(unittest.TestCase):
    def test_the_lesson_is_heard_on_the_new_default_output(self):
        rig.ensure_rig()
        self.addCleanup(back_to_the_rigs_outputs)
        lesson_heard_after(self, lambda: rig.plug_output("phones"), "speakers", "phones",
                           "lesson 3 after the phones were plugged in")


if __name__ == "__main__":
    unittest.main()
