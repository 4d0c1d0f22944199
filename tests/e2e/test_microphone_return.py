"""A microphone that goes away and comes back works again without a restart.

The rig's microphone is the "mic" null sink, whose monitor is the default
input. Unloading that sink takes the program's capture source away, as an
unplugged headset or a restarted sound server does; loading it again brings
the source back. In one session:

1. at the lesson menu the microphone goes and comes back; lesson 3 is then
   sung and judged (every answer stored at the offset sung), although the
   capture device reported itself disconnected meanwhile;
2. during lesson 4's first answer the microphone goes: the lesson ends with
   the alert and stores nothing; the microphone comes back, and lesson 4
   started again is sung and judged."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_first_day as day  # noqa: E402
import test_lesson_menu as menu  # noqa: E402

# Whole tones without the teacher's bell (C5, E5): any reference heard is
# answered LESSON_OFFSET cents sharp.
CHOSEN = day.CHOSEN
ERRORS = [(5.0, 3.0), (-20.0, 4.0), (1.0, 1.0), (30.0, 2.0), (-2.0, 2.0), (12.0, 9.0), (0.5, 0.5), (8.0, 1.0)]
LESSON_OFFSET = 12.0
EMPTY_MEANS = [100.0] * 8


def pactl(*args):
    return subprocess.run(["pactl"] + list(args), env=os.environ, check=True, capture_output=True,
                          text=True, timeout=30).stdout


def mic_modules():
    return [line.split("\t")[0] for line in pactl("list", "short", "modules").splitlines()
            if "module-null-sink" in line and "sink_name=mic" in line]


def unplug_microphone():
    for index in mic_modules():
        pactl("unload-module", index)


def plug_microphone():
    if not mic_modules():
        pactl("load-module", "module-null-sink", "sink_name=mic")
    pactl("set-default-source", "mic.monitor")


def menu_shown(t):
    return t.alive() and t.screenshot().pixel(*menu.START_LESSON) == menu.IDLE_BUTTON


def sing_lesson(test, t, block, what, output="speakers"):
    """Starts the lesson shown on the menu, answers every reference heard on
    `output` LESSON_OFFSET cents sharp, and checks that the lesson's block
    holds the eight answers as sung."""
    singer = rig.Singer(test)
    singer.answer([day.note_hz(n) for n in CHOSEN], lambda index: LESSON_OFFSET, device=output)
    t.click(*menu.START_LESSON)
    menu.wait_until(lambda: not menu_shown(t), 30, "%s to leave the menu\n%s" % (what, t.output()))
    menu.wait_until(lambda: menu.read_block(t, block)[1] != EMPTY_MEANS or menu_shown(t), 240,
                    "the end of %s (heard %s)\n%s" % (what, singer.heard, t.output()))
    singer.stop()
    notes, means, done = menu.read_block(t, block)
    test.assertNotEqual(means, EMPTY_MEANS, "%s ended unjudged (heard %s): the microphone alert\n%s"
                        % (what, singer.heard, t.output()))
    test.assertEqual(sorted(notes), sorted(CHOSEN))
    for note, mean in zip(notes, means):
        singer.judge(test, abs(mean - LESSON_OFFSET) < 8.0, "%s, note %d: mean %.2f" % (what, note, mean))
    test.assertEqual(done, 1)


def start_past_first_reference(test, t):
    """Starts the lesson shown on the menu, with a singer that answers every
    reference LESSON_OFFSET cents sharp; returns the singer once the first
    reference has ended (the first answer's recording has begun)."""
    singer = rig.Singer(test)
    singer.answer([day.note_hz(n) for n in CHOSEN], lambda index: LESSON_OFFSET)
    t.click(*menu.START_LESSON)
    menu.wait_until(lambda: not t.alive() or singer.heard, 60, "the first reference note\n" + t.output())
    menu.wait_until(lambda: not t.alive() or singer.quiet_for(0.5), 30,
                    "the end of the first reference note\n" + t.output())
    return singer


class MicrophoneReturn(unittest.TestCase):
    def test_lessons_are_judged_after_the_microphone_went_and_came_back(self):
        rig.ensure_rig()
        self.addCleanup(plug_microphone)
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})

        # 1. Gone and back at the menu: the device is disconnected, no
        # recording has noticed.
        unplug_microphone()
        time.sleep(1.0)
        plug_microphone()
        sing_lesson(self, t, 1, "lesson 3")
        self.assertEqual(menu.read_current_lesson(t), 4)
        menu.wait_until(lambda: t.alive() and t.screenshot().pixel(*menu.OVERVIEW_CHANGE_LESSON) == menu.IDLE_BUTTON,
                        60, "the score overview\n" + t.output())
        t.click(*menu.OVERVIEW_CHANGE_LESSON)
        menu.wait_until(lambda: menu_shown(t), 30, "the menu at lesson 4\n" + t.output())
        t.wait_still("the menu at lesson 4")

        # 2. Gone during the first answer of lesson 4: the alert, nothing stored.
        before = menu.read_block(t, 2)
        singer = start_past_first_reference(self, t)
        unplug_microphone()
        menu.wait_until(lambda: menu_shown(t), 30, "the lesson menu after the microphone went\n" + t.output())
        singer.stop()
        self.assertEqual(menu.read_block(t, 2), before, "nothing of the lesson is stored")
        self.assertEqual(menu.read_current_lesson(t), 4)
        plug_microphone()
        t.key("Return")  # dismisses the alert
        t.wait_still("the menu after the alert")
        sing_lesson(self, t, 2, "lesson 4 after the microphone came back")

        t.close_window()
        self.assertEqual(t.wait_exit(20), 0, t.output())
        self.assertEqual(t.debug_log(), "")


if __name__ == "__main__":
    unittest.main()
