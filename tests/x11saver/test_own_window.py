"""The hack with no window given: a normal 800x600 window of its own under the
window manager, with the whole scene in it, deaf to clicks and keys, ended by
the window manager's close."""

import signal

import saverdesk
from rosefall_testing.waiting import wait_raining, wait_until
from saverdesk import SaverCase

SIZE = (800, 600)


class OwnWindow(SaverCase):
    def start(self, args):
        """A desktop with openbox and the hack in its own window there, once that is viewable."""
        display = self.display(saverdesk.SCREEN)
        hack = self.hack(display, args)
        window = hack.wait_window(10)
        found = display.run(["xdotool", "search", "--onlyvisible", "--classname", "^rosefall-saver$"],
                            check=False).split()
        self.assertIn(int(window, 16), [int(w) for w in found], "the hack's window is not of class rosefall-saver")
        return display, hack, window

    def test_a_normal_window_showing_the_scene_closed_by_the_window_manager(self):
        for args in ([], ["-window"], ["--window"]):
            with self.subTest(args=args):
                display, hack, window = self.start(args)
                area, _ = display.geometry(window)
                self.assertEqual(area[2:], SIZE)
                faces = saverdesk.panel_faces()

                def scene(shot):
                    return not saverdesk.scene_problems(shot, area, faces) and saverdesk.drops(shot, area)

                wait_raining(display.screenshot, scene, saverdesk.SHOW_DEADLINE, hack,
                             what="the scene in the hack's window")
                display.xdotool("windowactivate", "--sync", window)
                display.xdotool("mousemove", area[0] + 400, area[1] + 100)
                for key in ("Escape", "Return", "space", "q"):
                    display.xdotool("key", key)
                for button in (1, 2, 3):
                    display.xdotool("click", button)
                # The hack reads what the server sent it before it draws its next
                # frame: frames drawn after the input show it was handled.
                seen = [saverdesk.drops(display.screenshot(), area)]

                def moved():
                    self.assert_running(hack)
                    lit = saverdesk.drops(display.screenshot(), area)
                    if lit and lit != seen[-1]:
                        seen.append(lit)
                    return len(seen) > 3

                wait_until(moved, saverdesk.SHOW_DEADLINE, "3 new frames of drops in the hack's window")
                self.assert_running(hack)
                display.xdotool("key", "alt+F4")
                self.assertEqual(self.assert_exit(hack, 0, 2.0), ("", ""))

    def test_a_signal_ends_it(self):
        _, hack, _ = self.start(["-window"])
        hack.send_signal(signal.SIGTERM)
        self.assertEqual(self.expect_end_by(hack, signal.SIGTERM, 1), ("", ""))


if __name__ == "__main__":
    saverdesk.main()
