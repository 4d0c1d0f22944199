"""Headphones unplugged at the lesson menu: the lesson is heard on the output
the sound server falls back to.

The rig's outputs are null sinks. Here a second one, "phones", is plugged in
and made the default output before the program starts, so the program's sound
goes there. At the lesson menu "phones" is unloaded (USB and Bluetooth
headphones are an output device of their own), and the server's default falls
back to "speakers". Lesson 3 is then sung by a singer that listens to
"speakers" only: every reference note must be heard there and every answer
judged as sung (a program whose sound stayed with the lost output would store
eight unjudged misses)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_return import CHOSEN, ERRORS, sing_lesson  # noqa: E402


def program_output(t):
    """The output the program's sound stream plays on (None: no stream)."""
    sinks = {line.split("\t")[0]: line.split("\t")[1] for line in rig.pactl("list", "short", "sinks").splitlines()}
    for sink, pid in rig.streams("sink-inputs").values():
        if pid == t.proc.pid:
            return sinks.get(sink)
    return None


def back_to_the_rigs_outputs():
    """Phones unplugged and "speakers" the default, as the rig has them."""
    rig.unplug_output("phones")
    rig.pactl("set-default-sink", "speakers")


def close(test, t):
    t.close_window()
    test.assertEqual(t.wait_exit(20), 0, t.output())
    test.assertEqual(t.debug_log(), "")


def lesson_heard_after(test, change, before, after, what):
    """The lesson menu at lesson 3 with the program's sound on the output
    `before`; then change() changes the outputs, `after` is the default, and
    lesson 3 is sung by a singer that listens to `after` only: every answer
    must be judged as sung."""
    t = menu.open_menu(test, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
    test.assertEqual(program_output(t), before, "the program's sound on the default output at its start")
    change()
    test.assertEqual(rig.default_sink(), after)
    sing_lesson(test, t, 1, what, output=after)
    test.assertEqual(program_output(t), after)
    test.assertEqual(menu.read_current_lesson(t), 4)
    close(test, t)


class PhonesRemovedAtTheMenu(unittest.TestCase):
    def test_the_lesson_is_heard_on_the_output_the_default_falls_back_to(self):
        rig.ensure_rig()
        self.addCleanup(back_to_the_rigs_outputs)
        rig.plug_output("phones")
        lesson_heard_after(self, lambda: rig.unplug_output("phones"), "phones", "speakers",
                           "lesson 3 after the phones were unplugged")


if __name__ == "__main__":
    unittest.main()
