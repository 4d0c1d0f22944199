"""The sound server restarted while the note check records: no freeze.

The note choice of lesson 2 checks each note the user picks: it plays the
note, prompts "Hum or Sing Now!" and records the voice. One second after
the prompt of the first check the rig's sound server ends and starts again
on the same socket with the same sinks. The check ends as it does for a
lost microphone: the alert that the microphone stopped, and the note is not
taken into the choice. Once the alert is dismissed, the next note is sung
from its prompt and accepted, without a restart of the program, and the
window's close button ends it normally.

A program that waits on a capture that went with the server never shows
the alert, and no input reaches it."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_microphone_lost_between_answers import alert_shown  # noqa: E402
from test_output_lost_during_lesson import speakers_alert_shown  # noqa: E402
from test_output_phones_removed import close  # noqa: E402
from test_sung_check_prompt import (BACKDROP, BACKDROP_SPOT, H, PROMPT_AFTER_ONSET, VOICE_LEAD,  # noqa: E402
                                    VOICE_SECONDS, Ear, key_centre, note_hz)

LOST_NOTE, SUNG_NOTE = 31, 35  # G4, B4
INTO_RECORDING = 1.0


class NoteCheckServerRestarted(unittest.TestCase):
    def test_the_check_ends_with_the_alert_and_the_next_is_accepted(self):
        work = tempfile.mkdtemp(prefix="tarnova-check.")
        self.addCleanup(shutil.rmtree, work, True)
        t = menu.open_menu(self, 2, {})
        t.click(*menu.START_LESSON)
        menu.wait_until(lambda: t.alive() and t.screenshot().pixel(*BACKDROP_SPOT) == BACKDROP, 30,
                        "the note choice waiting for a key\n" + t.output())

        # The first check: the server restarts while it records.
        ear = Ear(self)
        t.click(*key_centre(LOST_NOTE))
        onset = ear.onset(note_hz(LOST_NOTE), 10)
        self.assertIsNotNone(onset, "the note of the first check was not heard\n" + t.output())
        ear.stop()
        time.sleep(max(0.0, onset + PROMPT_AFTER_ONSET + INTO_RECORDING - time.monotonic()))
        rig.restart_sound_server()
        shot = t.wait_shot(lambda s: not t.alive() or alert_shown(s),
                           "the alert after the restart (a frozen program never shows it)")
        self.assertTrue(t.alive(), t.output())
        self.assertFalse(speakers_alert_shown(shot), "the alert that the microphone stopped, not the speakers'")
        self.assertNotIn(LOST_NOTE, menu.read_block(t, 0)[0], "a note not checked is not taken")

        t.key("Return")  # dismisses the alert
        menu.wait_until(lambda: t.alive() and not alert_shown(t.screenshot())
                        and t.screenshot().pixel(*BACKDROP_SPOT) == BACKDROP, 20,
                        "the note choice after the alert\n" + t.output())

        # The next check, sung from its prompt, is heard and accepted.
        voice = os.path.join(work, "voice.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", voice, "synth",
                        "%.2f" % VOICE_SECONDS, "sine", "%.4f" % note_hz(SUNG_NOTE), "vol", "0.4"], check=True)
        ear = Ear(self)
        t.click(*key_centre(SUNG_NOTE))
        onset = ear.onset(note_hz(SUNG_NOTE), 10)
        self.assertIsNotNone(onset, "the note of the second check was not heard\n" + t.output())
        time.sleep(max(0.0, onset + PROMPT_AFTER_ONSET - VOICE_LEAD - time.monotonic()))
        rig.play_into_mic(voice, wait=False).wait(15)
        menu.wait_until(lambda: not t.alive() or t.screenshot().pixel(*BACKDROP_SPOT) == BACKDROP, 20,
                        "the dialog after the second check\n" + t.output())
        time.sleep(0.3)
        self.assertIn(SUNG_NOTE, menu.read_block(t, 0)[0], "the note sung after the restart is accepted")
        close(self, t)


if __name__ == "__main__":
    unittest.main()
