"""A microphone unplugged between two answers of a lesson ends the lesson.

The rig's microphone is the "mic" null sink, whose monitor is the default
input. Lesson 3 starts with it in place, the singer answers the first
reference note, and while the program gives its feedback on that answer the
"mic" sink is unloaded and not loaded again: the sound server's default input
falls back to the speakers' monitor, as on a machine with no other input,
which is silent while the person sings. The lesson must not go on against
that input and store seven unjudged answers: the lesson menu comes back with
the alert that the microphone stopped, and lesson 3's stored block and the
current lesson are as before."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_plugged_late import default_source  # noqa: E402
from test_microphone_return import (CHOSEN, ERRORS, menu_shown, plug_microphone,  # noqa: E402
                                    start_past_first_reference, unplug_microphone)

# Lesson 3 waits 1500 ms: an answer's singing phase ends 3.5 s after the
# reference note has ended, and the feedback on it lasts 6.6 s. Unplugged
# 5.5 s after the reference ended, the microphone goes in the middle of the
# feedback, seconds from either answer's recording.
INTO_FEEDBACK = 5.0


def alert_shown(shot):
    """The message panel's red alert frame: its top line, 82 pixels above
    the panel's bottom, drawn red over the grey."""
    red = shot.count(lambda p: p[0] > 200 and p[1] < 160 and p[2] < 160, (140, 668, 700, 673))
    return red > 300


class MicrophoneLostBetweenAnswers(unittest.TestCase):
    def test_a_microphone_unplugged_during_the_feedback_ends_the_lesson_with_the_alert(self):
        rig.ensure_rig()
        self.addCleanup(plug_microphone)
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        before = menu.read_block(t, 1)
        self.assertFalse(alert_shown(t.screenshot()))

        singer = start_past_first_reference(self, t)
        time.sleep(INTO_FEEDBACK)
        self.assertFalse(menu_shown(t), "lesson 3 ended before the microphone went\n" + t.output())
        unplug_microphone()
        unplugged = time.monotonic()
        self.assertEqual(default_source(), "speakers.monitor", "the input falls back to the speakers' monitor")

        # The next answer's recording says that the microphone stopped; a
        # lesson that went on would store its block after about 90 s.
        menu.wait_until(lambda: menu_shown(t) or menu.read_block(t, 1) != before, 240,
                        lambda: "the lesson's end (heard %s)\n%s" % (singer.heard, t.output()))
        took = time.monotonic() - unplugged
        singer.stop()
        self.assertEqual(menu.read_block(t, 1), before, "lesson 3 went on without the microphone and was stored")
        self.assertEqual(menu.read_current_lesson(t), 3)
        self.assertTrue(alert_shown(t.screenshot()), "the alert that the microphone stopped")
        self.assertLess(took, 60, "back at the menu by the second answer's recording")

        t.key("Return")  # dismisses the alert
        menu.wait_until(lambda: not alert_shown(t.screenshot()), 10, "the alert dismissed\n" + t.output())
        t.close_window()
        self.assertEqual(t.wait_exit(20), 0, t.output())
        self.assertEqual(t.debug_log(), "")


if __name__ == "__main__":
    unittest.main()
