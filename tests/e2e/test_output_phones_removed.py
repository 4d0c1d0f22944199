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


def program_output():
    """The output the program's sound stream plays on (None: no stream)."""
    sinks = {line.split("\t")[0]: line.split("\t")[1] for line in rig.pactl("list", "short", "sinks").splitlines()}
    sink = None
    for line in rig.pactl("list", "sink-inputs").splitlines():
        line = line.strip()
        if line.startswith("Sink: "):
            sink = line.split(": ", 1)[1]
        elif line == 'application.name = "Tarnova"':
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


class PhonesRemovedAtTheMenu(unittest.TestCase):
    def test_the_lesson_is_heard_on_the_output_the_default_falls_back_to(self):
        rig.ensure_rig()
        self.addCleanup(back_to_the_rigs_outputs)
        rig.plug_output("phones")
        t = menu.open_menu(self, 3, {0: menu.block_bytes(CHOSEN, ERRORS, True)})
        self.assertEqual(program_output(), "phones", "the program's sound on the default output at its start")

        rig.unplug_output("phones")
        self.assertEqual(rig.default_sink(), "speakers", "the default falls back to the speakers")
        sing_lesson(self, t, 1, "lesson 3 after the phones were unplugged", output="speakers")
        self.assertEqual(program_output(), "speakers")
        self.assertEqual(menu.read_current_lesson(t), 4)
        close(self, t)


if __name__ == "__main__":
    unittest.main()
