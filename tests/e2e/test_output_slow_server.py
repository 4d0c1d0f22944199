"""A sound server slow to answer is kept and followed.

The program's connections to the rig's sound server go through a relay that
accepts each at once and passes it on to the server only 2.5 s later, as a
desktop's server busy at login answers late (longer than the 2 s the start
waits for its stream). The program must keep its own output on that server,
not fall back to the sound library's device, which stays where it opened:

1. at user management a new output, "phones", is plugged in and becomes the
   default: the program's sound moves there;
2. the server restarts (every stream gone, each new connection again 2.5 s
   late, longer than the retry of a lost connection): the program's sound
   comes back on the server's default, "speakers", and moves to "phones"
   plugged in once more, so a connection in progress was waited for, not
   dropped and asked for anew."""

import os
import select
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
import test_lesson_menu as menu  # noqa: E402
from test_output_phones_removed import back_to_the_rigs_outputs, close, program_output  # noqa: E402

DELAY = 2.5  # seconds each connection waits before the server hears of it


class SlowRelay:
    """A unix socket that accepts at once and relays each connection to the
    rig's server DELAY seconds later, both ways, until either side ends it."""

    def __init__(self, test):
        self.server = os.environ["PULSE_SERVER"].split("unix:", 1)[1]
        self.folder = tempfile.mkdtemp(prefix="tarnova-relay.")
        self.path = os.path.join(self.folder, "native")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(64)
        # Bytes only: no shared memory, whose descriptors go beside the
        # bytes (a relay of bytes would lose them).
        self.config = os.path.join(self.folder, "client.conf")
        with open(os.environ["PULSE_CLIENTCONFIG"]) as f, open(self.config, "w") as conf:
            conf.write(f.read() + "enable-shm = no\n")
        self.running = True
        self.sockets = []
        threading.Thread(target=self._accept, daemon=True).start()
        test.addCleanup(self.stop)

    def _accept(self):
        while self.running:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.sockets.append(client)
            threading.Thread(target=self._relay, args=(client,), daemon=True).start()

    def _relay(self, client):
        time.sleep(DELAY)
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sockets.append(upstream)
        try:
            upstream.connect(self.server)
            ends = {client: upstream, upstream: client}
            while self.running:
                for side in select.select(list(ends), [], [], 0.5)[0]:
                    data = side.recv(65536)
                    if not data:
                        return
                    ends[side].sendall(data)
        except OSError:
            return
        finally:
            for s in (client, upstream):
                s.close()

    def stop(self):
        self.running = False
        for s in [self.listener] + self.sockets:
            try:
                s.close()
            except OSError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


def sound_on(t, output, what):
    menu.wait_until(lambda: not t.alive() or program_output(t) == output, 60,
                    lambda: "%s: the program's sound on %r (it is on %r)\n%s"
                    % (what, output, program_output(t), t.output()))
    if not t.alive():
        raise AssertionError("the program ended (exit %s)\n%s" % (t.proc.returncode, t.output()))


class SlowServer(unittest.TestCase):
    def test_a_server_slow_to_answer_is_followed(self):
        rig.ensure_rig()
        self.addCleanup(back_to_the_rigs_outputs)
        relay = SlowRelay(self)
        t = rig.start_tarnova(data="full", prepare=menu.prepared_store(3, {}),
                              env={"PULSE_SERVER": "unix:" + relay.path, "PULSE_CLIENTCONFIG": relay.config})
        self.addCleanup(t.kill)
        t.wait_window(rig.PATIENCE)
        menu.wait_until(lambda: t.alive() and t.screenshot().pixel(*menu.ABOUT_BUTTON) == menu.IDLE_BUTTON, 90,
                        "user management\n" + t.output())
        sound_on(t, "speakers", "at the start")

        rig.plug_output("phones")
        sound_on(t, "phones", "phones plugged in")

        rig.restart_sound_server()
        self.assertEqual(rig.default_sink(), "speakers")
        sound_on(t, "speakers", "after the server restarted")
        rig.plug_output("phones")
        sound_on(t, "phones", "phones plugged in after the restart")

        self.assertTrue(t.screenshot().pixel(*menu.ABOUT_BUTTON) == menu.IDLE_BUTTON, "still at user management")
        close(self, t)


if __name__ == "__main__":
    unittest.main()
