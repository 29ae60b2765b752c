"""The hack with no window given: a normal 800x600 window of its own under the
window manager, with the whole scene in it, deaf to clicks and keys, ended by
the window manager's close."""

import signal
import subprocess
import unittest

import saverdesk
import xsession
from xsession import Desktop, wait_until

SIZE = (800, 600)


class OwnWindow(unittest.TestCase):
    def start(self, args):
        desktop = Desktop(self)
        env = dict(desktop.env)
        env.pop("XSCREENSAVER_WINDOW", None)
        hack = desktop.spawn([saverdesk.PATHS.saver, *args], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)

        def window():
            self.assertIsNone(hack.poll(), "the hack ended")
            found = desktop.run(["xdotool", "search", "--onlyvisible", "--classname", "^rosefall-saver$"],
                                check=False).split()
            return found[0] if found else None

        window_id = wait_until(window, xsession.START_DEADLINE, "the hack's window")
        return desktop, hack, window_id

    def place(self, desktop, window_id):
        info = desktop.run(["xwininfo", "-id", window_id])
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def test_a_normal_window_showing_the_scene_closed_by_the_window_manager(self):
        for args in ([], ["-window"], ["--window"]):
            with self.subTest(args=args):
                desktop, hack, window_id = self.start(args)
                area = self.place(desktop, window_id)
                self.assertEqual(area[2:], SIZE)
                faces = saverdesk.panel_faces()

                def scene():
                    shot = desktop.screenshot()
                    return not saverdesk.scene_problems(shot, area, faces) and saverdesk.drops(shot, area)

                wait_until(scene, saverdesk.SHOW_DEADLINE, "the scene in the hack's window")
                desktop.xdotool("windowactivate", "--sync", window_id)
                desktop.xdotool("mousemove", area[0] + 400, area[1] + 100)
                for key in ("Escape", "Return", "space", "q"):
                    desktop.xdotool("key", key)
                for button in (1, 2, 3):
                    desktop.xdotool("click", button)
                desktop.expect_running(hack)
                desktop.xdotool("key", "alt+F4")
                self.assertEqual(desktop.expect_exit(hack, 0), ("", ""))

    def test_a_signal_ends_it(self):
        desktop, hack, _ = self.start(["-window"])
        hack.send_signal(signal.SIGTERM)
        self.assertEqual(desktop.expect_exit(hack, 0, deadline=1), ("", ""))


if __name__ == "__main__":
    saverdesk.main()
