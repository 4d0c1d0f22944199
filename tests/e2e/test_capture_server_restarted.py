"""The sound server restarted while an answer is recorded: no freeze.

Lesson 3 starts with a singer that answers every reference it hears; one
second into the first answer's recording the rig's sound server ends and
starts again on the same socket with the same sinks (a desktop's sound
restarted, or crashed and came back). The recording lost its microphone
for a moment: the lesson ends with the alert that the microphone stopped,
and the three store files are byte for byte as before. Once the alert is
dismissed, lesson 3 is sung again and judged, without a restart of the
program, and the window's close button ends it normally.

A program that waits on a capture that went with the server never comes
back to the menu, and no input reaches it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_lost_between_answers import alert_shown  # noqa: E402
from test_microphone_return import (CHOSEN, ERRORS, menu_shown, sing_lesson,  # noqa: E402
                                    start_past_first_reference)
from test_microphone_stall import assert_nothing_stored, store_bytes  # noqa: E402
from test_output_lost_during_lesson import speakers_alert_shown  # noqa: E402
from test_output_phones_removed import close  # noqa: E402

# Lesson 3 waits 1.5 s after each reference note, then records the answer
# for 2 s. The reference has ended half a second before
# (start_past_first_reference): the restart comes a second into the
# answer's recording.
INTO_RECORDING = 2.0


class ServerRestartedWhileRecording(unittest.TestCase):
    def test_the_lesson_ends_with_the_alert_and_the_next_is_judged(self):
        rig.ensure_rig()
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        before = store_bytes(t)

        singer = start_past_first_reference(self, t)
        time.sleep(INTO_RECORDING)
        self.assertFalse(menu_shown(t), "lesson 3 ended before the restart\n" + t.output())
        restarted = time.monotonic()
        answered = rig.restart_sound_server()
        singer.stop()

        menu.wait_until(lambda: menu_shown(t) or not t.alive(), 30,
                        "the lesson menu after the restart (a frozen program never comes back)\n" + t.output())
        shot = t.wait_shot(alert_shown, "the alert")
        alert_after = time.monotonic() - restarted
        self.assertFalse(speakers_alert_shown(shot), "the alert that the microphone stopped, not the speakers'")
        self.assertEqual(menu.read_current_lesson(t), 3)
        assert_nothing_stored(self, t, before)

        t.key("Return")  # dismisses the alert
        menu.wait_until(lambda: not alert_shown(t.screenshot()), 10, "the alert dismissed\n" + t.output())
        t.wait_still("the menu after the alert")
        judged_from = time.monotonic()
        sing_lesson(self, t, 1, "lesson 3 after the sound server restarted")
        self.assertEqual(menu.read_current_lesson(t), 4)
        print("restart to the alert %.1f s (the server answered %.1f s after the restart began); "
              "the next lesson judged %.1f s after it started"
              % (alert_after, answered - restarted, time.monotonic() - judged_from), file=sys.stderr)
        close(self, t)


if __name__ == "__main__":
    unittest.main()
