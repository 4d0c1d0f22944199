"""tools/run on a later start does only what has something to do: with
build/ configured for the checkout it does not configure, with nothing
changed since its last build it does not build, and it still configures a
build folder that is not configured and builds when a source, a source
folder, the build's settings or the installed packages changed. The
install check asks dpkg once and installs only what is missing, and says
in words when apt-get stops on a lock that another package manager holds.

Run on a model checkout (the real tools/run and tools/install-deps, model
sources, a build folder whose programs only say they started) with
stand-ins first in PATH for cmake and apt-get that note their calls."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402  (only its paths: no rig is started)

SOURCE = rig.source_dir()


class LaterRuns(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="tarnova-runtest."))
        self.addCleanup(shutil.rmtree, self.root, True)
        root = self.root
        os.makedirs(os.path.join(root, "tools"))
        for tool in ("run", "install-deps"):
            shutil.copy2(os.path.join(SOURCE, "tools", tool), os.path.join(root, "tools", tool))
        for folder in ("src/base", "tools/make-data", "tools/audio-files", "build", "shims", "data/Quellbrook/Tarnova"):
            os.makedirs(os.path.join(root, folder))
        for name in ("CMakeLists.txt", "src/base/shared.cpp", "tools/make-data/main.cpp"):
            self.write(name, "// model\n")
        self.calls = os.path.join(root, "calls")
        for name in ("cmake", "apt-get", "sudo"):
            self.write("shims/" + name, '#!/bin/sh\necho "%s $*" >> %s\n' % (name, self.calls), mode=0o755)
        with open(os.path.join(root, "shims", "cmake"), "a") as f:
            # cmake -S ROOT -B BUILD ...: what a configure writes.
            f.write('[ "$1" = -S ] && printf "CMAKE_HOME_DIRECTORY:INTERNAL=%s\\n" "$2" > "$4/CMakeCache.txt" '
                    '&& : > "$4/Makefile"\nexit 0\n')
        for program in ("tarnova", "tarnova-make-data"):
            self.write("build/" + program, '#!/bin/sh\necho "%s started"\n' % program, mode=0o755)
        self.configured()
        self.env = dict(os.environ, PATH=os.path.join(root, "shims") + os.pathsep + os.environ["PATH"],
                        XDG_DATA_HOME=os.path.join(root, "data"))

    def write(self, name, text, mode=0o644):
        path = os.path.join(self.root, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)
        return path

    def configured(self):
        self.write("build/CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=%s\n" % self.root)
        self.write("build/Makefile", "# model\n")

    def later(self, path):
        """Changes path's time to now: newer than anything tools/run wrote so far."""
        os.utime(path)

    def run_tool(self, tool="run"):
        """Runs the tool; (its output, the stand-ins' calls)."""
        if os.path.exists(self.calls):
            os.remove(self.calls)
        r = subprocess.run([os.path.join(self.root, "tools", tool)], capture_output=True, text=True,
                           env=self.env, timeout=120, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        calls = open(self.calls).read().splitlines() if os.path.exists(self.calls) else []
        return r.stdout, calls

    def builds(self, calls):
        return [c for c in calls if c.startswith("cmake --build ")]

    def configures(self, calls):
        return [c for c in calls if c.startswith("cmake -S ")]

    def test_a_later_run_configures_and_builds_only_when_something_changed(self):
        out, calls = self.run_tool()  # no build made by tools/run yet
        self.assertEqual(self.configures(calls), [])
        self.assertEqual(len(self.builds(calls)), 1, calls)
        self.assertIn("tarnova started", out)

        out, calls = self.run_tool()
        self.assertEqual(calls, [], "a run with nothing to do")
        self.assertIn("tarnova started", out)

        def touch_source():
            self.later(os.path.join(self.root, "src/base/shared.cpp"))

        def add_source():
            self.write("tools/make-data/more.cpp", "// model\n")
            self.later(os.path.join(self.root, "tools/make-data"))

        def remove_source():
            os.remove(os.path.join(self.root, "tools/make-data/more.cpp"))
            self.later(os.path.join(self.root, "tools/make-data"))

        def change_settings():
            self.configured()
            self.later(os.path.join(self.root, "build/CMakeCache.txt"))

        def lose_a_program():
            os.remove(os.path.join(self.root, "build/tarnova-make-data"))

        def unconfigured():
            os.remove(os.path.join(self.root, "build/CMakeCache.txt"))

        for what, change, configure in (("a source changed", touch_source, False),
                                        ("a source added", add_source, False),
                                        ("a source removed", remove_source, False),
                                        ("the build's settings changed", change_settings, False),
                                        ("a program missing", lose_a_program, False),
                                        ("build/ not configured", unconfigured, True)):
            with self.subTest(what):
                change()
                _, calls = self.run_tool()
                if not os.path.exists(os.path.join(self.root, "build/tarnova-make-data")):
                    # The stand-in builds nothing: what the build would have made.
                    self.write("build/tarnova-make-data", "#!/bin/sh\n", mode=0o755)
                self.assertEqual(len(self.configures(calls)), int(configure), calls)
                self.assertEqual(len(self.builds(calls)), 1, calls)
                _, calls = self.run_tool()
                self.assertEqual(calls, [], "the run after: nothing to do")

    def a_package_missing(self):
        """Adds a package that no machine has to install-deps' list."""
        path = os.path.join(self.root, "tools", "install-deps")
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text.replace("\n  g++ ", "\n  tarnova-no-such-package g++ ", 1))

    def test_the_install_check_installs_only_what_is_missing(self):
        _, calls = self.run_tool("install-deps")
        self.assertEqual(calls, [], "every package is installed here")
        self.a_package_missing()
        _, calls = self.run_tool("install-deps")
        self.assertTrue(calls and calls[-1].endswith("apt-get install -y --no-install-recommends tarnova-no-such-package"),
                        calls)

    def test_a_package_manager_lock_held_elsewhere_is_said_in_words(self):
        """apt-get stops at once when another package manager holds its lock
        (apt itself, or tools/run or tools/run-tests installing in another
        clone): install-deps shows apt-get's own lines, says what happened
        and what to do, and fails with apt-get's exit code. Another failure
        of apt-get gets no such words."""
        self.a_package_missing()
        # apt-get's lines, as apt 2.6 prints them, when the step's lock is held.
        lists_held = ("E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)\n"
                      "N: Be aware that removing the lock file is not a solution and may break your system.\n"
                      "E: Unable to lock directory /var/lib/apt/lists/")
        frontend_held = ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)\n"
                         "N: Be aware that removing the lock file is not a solution and may break your system.\n"
                         "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another "
                         "process using it?")
        no_package = "E: Unable to locate package tarnova-no-such-package"
        self.write("shims/apt-get", '#!/bin/sh\necho "apt-get $*" >> %s\n'
                   '[ "$1" = "$FAILS_AT" ] && { printf "%%s\\n" "$FAILS_WITH" >&2; exit 100; }\nexit 0\n'
                   % self.calls, mode=0o755)
        # Not root: the tool runs apt-get through sudo.
        self.write("shims/sudo", '#!/bin/sh\necho "sudo $*" >> %s\nexec "$@"\n' % self.calls, mode=0o755)
        said = "another package manager (apt, or tools/run or tools/run-tests in another clone) is installing; " \
               "wait for it to finish and run this again"
        for what, step, apt_says, held in (("held while the package lists are updated", "update", lists_held, True),
                                           ("held while the packages are installed", "install", frontend_held, True),
                                           ("a package apt does not know", "install", no_package, False)):
            with self.subTest(what):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                r = subprocess.run([os.path.join(self.root, "tools", "install-deps")], capture_output=True, text=True,
                                   env=dict(self.env, FAILS_AT=step, FAILS_WITH=apt_says), timeout=120,
                                   stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 100, r.stderr)
                self.assertIn(apt_says, r.stderr)
                self.assertEqual(said in " ".join(r.stderr.split()), held, r.stderr)
                with open(self.calls) as f:
                    steps = [c.split()[1] for c in f.read().splitlines() if c.startswith("apt-get ")]
                self.assertEqual(steps, ["update"] if step == "update" else ["update", "install"])


if __name__ == "__main__":
    unittest.main()
