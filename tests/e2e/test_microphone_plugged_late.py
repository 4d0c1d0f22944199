"""A microphone plugged in after the start is used without a restart.

Each test starts the program while the rig has no "mic" sink: the sound
server's default input is then the monitor of "speakers", as on a machine
with no input plugged in, and the program's capture device opens on it.
Once the lesson menu shows, the "mic" sink is loaded and its monitor made
the default input, as a microphone plugged in is; then

1. lesson 3, every answer sung LESSON_OFFSET cents sharp, is stored at that
   offset (not 100.0, unjudged);
2. lesson 2's note choice checks a note sung in tune and keeps it (not
   "Sorry, note out of range")."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_first_day as day  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_return import (CHOSEN, ERRORS, LESSON_OFFSET, menu_shown, pactl,  # noqa: E402
                                    plug_microphone, unplug_microphone)

CHECKED = 31  # E4, sung in tune for its check


def default_source():
    return [line.split(": ", 1)[1] for line in pactl("info").splitlines() if line.startswith("Default Source: ")][0]


class MicrophonePluggedLate(unittest.TestCase):
    def open_menu_without_microphone(self, current_lesson, blocks):
        rig.ensure_rig()
        self.addCleanup(plug_microphone)
        unplug_microphone()
        self.assertEqual(default_source(), "speakers.monitor", "no input plugged in")
        t = menu.open_menu(self, current_lesson, blocks)
        plug_microphone()
        self.assertEqual(default_source(), "mic.monitor")
        return t

    def test_lesson_three_after_the_plug_is_judged(self):
        t = self.open_menu_without_microphone(3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        self.assertEqual(menu.read_block(t, 1)[0], [74] * 8)
        singer = rig.Singer(self)
        singer.answer([day.note_hz(n) for n in CHOSEN], lambda index: LESSON_OFFSET)
        t.click(*menu.START_LESSON)
        menu.wait_until(lambda: not menu_shown(t), 30, "lesson 3 to leave the menu\n" + t.output())
        # The lesson's end stores its notes, judged or not (or the menu comes
        # back with the alert of a microphone that stopped).
        menu.wait_until(lambda: menu.read_block(t, 1)[0] != [74] * 8 or menu_shown(t), 240,
                        lambda: "the end of lesson 3 (heard %s)\n%s" % (singer.heard, t.output()))
        singer.stop()
        notes, means, done = menu.read_block(t, 1)
        self.assertEqual(sorted(notes), sorted(CHOSEN), "lesson 3 ended with the alert\n" + t.output())
        for note, mean in zip(notes, means):
            singer.judge(self, abs(mean - LESSON_OFFSET) < 8.0, "note %d: mean %.2f" % (note, mean))
        self.assertEqual(done, 1)
        self.assertEqual(menu.read_current_lesson(t), 4)
        t.close_window()
        self.assertEqual(t.wait_exit(20), 0, t.output())
        self.assertEqual(t.debug_log(), "")

    def test_a_note_check_after_the_plug_keeps_the_note(self):
        t = self.open_menu_without_microphone(2, {})
        singer = rig.Singer(self)
        t.click(*menu.START_LESSON)
        day.wait_until(lambda: t.alive() and t.screenshot().pixel(*day.OPTIONS_EXIT) == day.IDLE_BUTTON, 30,
                       "the note choice of lesson 2\n" + t.output())

        def backdrop_shown():
            return t.alive() and t.screenshot().pixel(*day.BACKDROP_SPOT) == day.BACKDROP

        # The backdrop shows once the dialog waits for a key.
        day.wait_until(backdrop_shown, 30, "the note choice waiting for a key\n" + t.output())
        singer.sing(day.note_hz(CHECKED))
        t.click(*day.key_centre(CHECKED))
        day.wait_until(lambda: not backdrop_shown(), 5, "the check of the note\n" + t.output())
        day.wait_until(backdrop_shown, 20, "the verdict on the note\n" + t.output())
        singer.stop()
        notes = day.read_block(t, 0)[0]
        singer.judge(self, notes == [CHECKED] + [74] * 7, "the choice %s after the check" % notes)
        t.close_window()
        self.assertEqual(t.wait_exit(20), 0, t.output())
        self.assertEqual(t.debug_log(), "")


if __name__ == "__main__":
    unittest.main()
