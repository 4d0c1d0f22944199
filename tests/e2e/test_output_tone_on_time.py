"""The program's sound keeps to real time: a tone through its output
(tarnova-soundplay tone) is heard for its length, played plainly and across
a restart of the sound server.

While the server is gone the mix goes on and is dropped, and a new stream
on an output that rendered seconds of silence ahead while it was idle (the
rig's null sink after a restart) is asked for nothing for up to two
seconds: the mix goes on then too. So the tone's last sound comes its length
after its first, whatever was not heard in between; a mix that waited for
the server would end it late by that wait, a drop clock too fast would end
it early."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import tone_heard  # noqa: E402

TONE_MS = 6000
RESTART_AFTER = 2.0  # s after the tone was first heard
WITHIN = 0.2         # s


class ToneOnTime(unittest.TestCase):
    def setUp(self):
        # Timed to a fifth of a second: on a sound server of its own.
        rig.use_private_rig()

    def test_a_tone_is_heard_for_its_length_plainly_and_across_a_server_restart(self):
        for restart_after in (None, RESTART_AFTER):
            with self.subTest(restart_after=restart_after):
                f = tone_heard.tone_span(rig.build_dir(), TONE_MS, restart_after)
                self.assertEqual(f["exit"], 0, f)
                self.assertIsNotNone(f["span"], "the tone was never heard: %r" % f)
                self.assertAlmostEqual(
                    f["span"], TONE_MS / 1000.0, delta=WITHIN,
                    msg="a %d ms tone heard from its first sound to its last for %.2f s (%r)"
                        % (TONE_MS, f["span"], f))
                if restart_after is not None:
                    self.assertIsNotNone(f["outage"], "the tone was not heard after the restart: %r" % f)


if __name__ == "__main__":
    unittest.main()
