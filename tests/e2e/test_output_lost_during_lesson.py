"""The sound output lost while a reference note plays ends the lesson.

Lesson 3 starts with a singer that listens to "speakers"; as soon as it hears
the first reference note, the rig's sound server ends (and starts again on
the same socket with the same sinks). The rest of that note is heard nowhere:
the lesson must not record an answer to it, nor go on and store a lesson
nobody could hear. The lesson menu comes back with the alert "Sound to the
speakers stopped." (not the microphone's, though the capture went with the
server too), the three store files are byte for byte as before, and lesson 3
is still the current one."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_first_day as day  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_lost_between_answers import alert_shown  # noqa: E402
from test_microphone_return import CHOSEN, ERRORS, LESSON_OFFSET, menu_shown  # noqa: E402
from test_microphone_stall import assert_nothing_stored, store_bytes  # noqa: E402
from test_output_phones_removed import close  # noqa: E402


def dark(rgb):
    return max(rgb) < 110


def speakers_alert_shown(shot):
    """The alert's first line, drawn in the panel (12 pixels in from the
    window's left and bottom) from x 129 with its base line at 68, in
    9-pixel characters: "Sound to the speakers stopped." (30) ends by x 411,
    "Sound from the microphone stopped." (34) runs on to x 447."""
    row = (menu.H - 80 - 12, menu.H - 80 + 3)
    return (alert_shown(shot) and shot.count(dark, (141, row[0], 411, row[1])) > 100
            and shot.count(dark, (416, row[0], 452, row[1])) == 0)


class OutputLostDuringALesson(unittest.TestCase):
    def test_the_lesson_ends_with_the_alert_and_nothing_is_stored(self):
        rig.ensure_rig()
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        before = store_bytes(t)
        singer = rig.Singer(self)
        singer.answer([day.note_hz(n) for n in CHOSEN], lambda index: LESSON_OFFSET)
        t.click(*menu.START_LESSON)
        menu.wait_until(lambda: not t.alive() or singer.heard, 60, "the first reference note\n" + t.output())
        self.assertFalse(singer.quiet_for(0.2), "the reference note still plays")
        rig.restart_sound_server()
        singer.stop()

        menu.wait_until(lambda: menu_shown(t) or not t.alive(), 60, "the lesson menu\n" + t.output())
        shot = t.wait_shot(alert_shown, "the alert")
        self.assertTrue(speakers_alert_shown(shot), "the alert that sound to the speakers stopped")
        self.assertEqual(menu.read_current_lesson(t), 3)
        assert_nothing_stored(self, t, before)

        t.key("Return")  # dismisses the alert
        menu.wait_until(lambda: not alert_shown(t.screenshot()), 10, "the alert dismissed\n" + t.output())
        close(self, t)


if __name__ == "__main__":
    unittest.main()
