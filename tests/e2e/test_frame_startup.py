"""Start-up and the ways the program ends: the window, closing it, a data
folder without ResourceFiles, and no sound server or one without devices."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402


def files_under(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.join(root, n) for n in dirs + files]
    return sorted(found)


def deviceless_server(test):
    """A sound server of the test's own with neither outputs nor inputs (a
    machine with no sound card); its address for PULSE_SERVER."""
    folder = tempfile.mkdtemp(prefix="tarnova-bare-server.")
    test.addCleanup(shutil.rmtree, folder, True)
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    address = "unix:" + os.path.join(folder, "native")
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=folder)
    env.pop("PULSE_SERVER", None)
    server = rig.helper(["pulseaudio", "-n", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + address[5:]], env=env)

    def stop():
        server.terminate()
        server.wait(10)
    test.addCleanup(stop)

    def answers():
        return subprocess.call(["pactl", "-s", address, "info"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10) == 0
    rig.wait_until(lambda: server.poll() is None and answers(), "the sound server without devices")
    return address


class StartUp(unittest.TestCase):
    def start(self, **kw):
        t = rig.start_tarnova(**kw)
        self.addCleanup(t.kill)
        return t

    def test_window_opens_and_closing_it_ends_normally(self):
        t = self.start(data="full")
        window = t.wait_window()
        name = rig._x(["getwindowname", window]).strip()
        self.assertEqual(name, "Tarnova")
        self.assertEqual(t.geometry(), (25, 25, 1124, 765))
        time.sleep(1.0)
        self.assertTrue(t.alive(), t.output())
        t.close_window()
        self.assertEqual(t.wait_exit(10), 0, t.output())
        self.assertEqual(t.debug_log(), "")

    def test_window_destroyed_behind_its_back_ends_normally(self):
        t = self.start(data="resources", audio=False)  # screen 1: no data needed
        window = t.wait_window()
        time.sleep(0.5)
        rig._x(["windowclose", window])  # destroys it; no close callback runs
        self.assertEqual(t.wait_exit(10), 0, t.output())
        self.assertEqual(t.debug_log(), "")

    def test_data_folder_missing_or_without_resource_files_ends_with_8_saying_how_to_make_it(self):
        def without_resources(data_dir):
            os.makedirs(os.path.join(data_dir, "sounds"))
        for label, prepare in (("no data folder", None), ("no ResourceFiles", without_resources)):
            with self.subTest(label):
                t = self.start(data="none", prepare=prepare)
                before = files_under(t.data_dir)
                self.assertEqual(t.wait_exit(rig.PATIENCE), 8, t.output())
                self.assertEqual(files_under(t.data_dir), before)
                self.assertIn("the data folder %s/ is missing" % t.data_dir, t.output())
                self.assertIn('build/tarnova-make-data "%s/"' % t.data_dir, t.output())
                self.assertIn("tools/run", t.output())

    def test_no_usable_sound_device_shows_the_unsupported_device_screen(self):
        cases = {
            "no sound server": lambda: dict(audio=False),
            "a sound server without devices": lambda: dict(env={"PULSE_SERVER": deviceless_server(self)}),
        }
        for label, kw in cases.items():
            with self.subTest(label):
                t = self.start(data="full", **kw())
                t.wait_window()
                time.sleep(1.5)
                self.assertTrue(t.alive(), "ended instead of showing screen 1:\n" + t.output())
                self.assertEqual(t.debug_log(), "")
                # Screen 1 offers only its Close button (x 130..179, y 268..286 from the bottom).
                t.click(150, 765 - 277)
                self.assertEqual(t.wait_exit(10), 0, t.output())
                self.assertEqual(t.debug_log(), "")


if __name__ == "__main__":
    unittest.main()
