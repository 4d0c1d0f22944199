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
import test_lesson_menu as menu  # noqa: E402
from test_microphone_return import CHOSEN, ERRORS, sing_lesson  # noqa: E402
from test_output_phones_removed import back_to_the_rigs_outputs, close, program_output  # noqa: E402


class PhonesPluggedInAtTheMenu(unittest.TestCase):
    def test_the_lesson_is_heard_on_the_new_default_output(self):
        rig.ensure_rig()
        self.addCleanup(back_to_the_rigs_outputs)
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        self.assertEqual(program_output(), "speakers")

        rig.plug_output("phones")
        self.assertEqual(rig.default_sink(), "phones")
        sing_lesson(self, t, 1, "lesson 3 after the phones were plugged in", output="phones")
        self.assertEqual(program_output(), "phones")
        self.assertEqual(menu.read_current_lesson(t), 4)
        close(self, t)


if __name__ == "__main__":
    unittest.main()
