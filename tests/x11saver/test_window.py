"""The hack in a window another program made, as the daemon's settings dialog
shows a preview: named by -window-id or by XSCREENSAVER_WINDOW. The window is
filled whatever its size, the pictures are cut at its edges, a resize is
followed, no input is taken from it, and the hack ends promptly and quietly on
a signal (by that signal, as a daemon expects) or when the window goes (status
0), with status 1 only when the display does."""

import signal

import saverdesk
from rosefall_testing import panels
from rosefall_testing.waiting import wait_raining
from saverdesk import SaverCase

PREVIEW = (320, 240)
CUTTING = (400, 450)  # both pictures cut: the first at its foot, the second at its foot and right


class InAGivenWindow(SaverCase):
    def start(self, size, how="-window-id"):
        """A parent window of the size and the hack drawing in it."""
        display = self.screen()
        parent, window = self.parent_window(display, *size)
        if how == "-window-id":
            hack = self.hack(display, ["-window-id", window])
        elif how == "decimal":
            hack = self.hack(display, ["--window-id", str(int(window, 16))])
        else:  # as the daemon and its dialog run hacks
            hack = self.hack(display, ["--root"], env_window=window)
        return display, parent, window, hack

    def scene_in(self, display, hack, area, drops_in=None, moved_from=None):
        """The first screenshot where the area shows the scene and drops (inside
        drops_in if given, and other than the drops moved_from if given), and its
        drops."""
        faces = saverdesk.panel_faces()

        def rain(shot):
            if saverdesk.scene_problems(shot, area, faces):
                return None
            lit = saverdesk.drops(shot, area, drops_in)
            return lit if lit != moved_from else None

        return wait_raining(display.screenshot, rain, saverdesk.SHOW_DEADLINE, hack, what=f"the scene in {area}")

    def test_fills_the_window_every_way_it_is_named(self):
        for how in ("-window-id", "decimal", "XSCREENSAVER_WINDOW"):
            with self.subTest(how=how):
                display, parent, _, hack = self.start(PREVIEW, how)
                shot, _ = self.scene_in(display, hack, (0, 0, *PREVIEW))
                # No trace of the parent's own background: every pixel is the hack's.
                self.assertEqual(shot.crop(0, 0, *PREVIEW).rgb.count(bytes(saverdesk.BLUE)), 0)
                hack.send_signal(signal.SIGTERM)
                self.assertEqual(self.expect_end_by(hack, signal.SIGTERM, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_the_pictures_are_cut_at_the_windows_edges(self):
        display, _, _, hack = self.start(CUTTING)
        area = (0, 0, *CUTTING)
        for place in panels.places(96):
            part = saverdesk.visible(place, area)
            self.assertTrue(part and part[2:] != place[2:], f"{place} is not cut by {area}")
        self.scene_in(display, hack, area)

    def test_follows_a_resize_both_ways(self):
        display, parent, _, hack = self.start(PREVIEW)
        self.scene_in(display, hack, (0, 0, *PREVIEW))
        self.assertEqual(parent.tell("resize 640 480"), "done")
        # Drops reach the grown part, and the first picture shows its top rows.
        self.scene_in(display, hack, (0, 0, 640, 480), drops_in=(0, 240, 640, 240))
        self.assertEqual(parent.tell("resize 200 100"), "done")
        self.scene_in(display, hack, (0, 0, 200, 100))
        self.assertEqual(parent.tell("resize 1 1"), "done")
        # A pixel shows nothing to wait for: the hack must only keep running.
        self.assert_stays_running(hack, 0.3)
        self.assertEqual(parent.tell("resize 320 240"), "done")
        self.scene_in(display, hack, (0, 0, *PREVIEW))

    def test_runs_in_a_window_of_one_pixel(self):
        _, _, _, hack = self.start((1, 1))
        self.assert_stays_running(hack, 0.5)
        hack.send_signal(signal.SIGINT)
        self.assertEqual(self.expect_end_by(hack, signal.SIGINT, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_takes_no_input_from_the_window(self):
        display, parent, _, hack = self.start(PREVIEW)
        self.scene_in(display, hack, (0, 0, *PREVIEW))
        # The window's events, as every client has selected them together.
        self.assertEqual(parent.tell("masks"), "0x0")
        display.xdotool("mousemove", "--sync", 100, 100, "click", 1, "click", 3, "key", "Escape", "key", "q")
        # The hack reads what the server sent it before it draws its next frame:
        # frames drawn after the input show it was handled and ended nothing.
        _, last = self.scene_in(display, hack, (0, 0, *PREVIEW))
        for _ in range(3):
            _, last = self.scene_in(display, hack, (0, 0, *PREVIEW), moved_from=last)
        self.assert_running(hack)
        hack.send_signal(signal.SIGTERM)
        self.assertEqual(self.expect_end_by(hack, signal.SIGTERM, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_a_signal_ends_it_promptly_and_quietly(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                display, _, _, hack = self.start(saverdesk.SCREEN)
                self.scene_in(display, hack, (0, 0, *saverdesk.SCREEN))
                hack.send_signal(sig)
                self.assertEqual(self.expect_end_by(hack, sig, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_the_window_destroyed_ends_it_with_status_0(self):
        display, parent, _, hack = self.start(PREVIEW)
        self.scene_in(display, hack, (0, 0, *PREVIEW))
        self.assertEqual(parent.tell("destroy"), "done")
        self.assertEqual(self.expect_exit(hack, 0, saverdesk.GONE_DEADLINE), ("", ""))

    def test_the_display_lost_ends_it_with_status_1(self):
        display, _, _, hack = self.start(PREVIEW)
        self.scene_in(display, hack, (0, 0, *PREVIEW))
        display.kill()
        out, err = self.expect_exit(hack, 1, saverdesk.GONE_DEADLINE)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^rosefall[-a-z]*: lost the connection to the display\n$")

    def test_a_window_that_does_not_exist_is_one_line_and_status_1(self):
        hack = self.hack(self.screen(), ["-window-id", "0x7654321"])
        out, err = self.expect_exit(hack, 1, saverdesk.GONE_DEADLINE)
        self.assertEqual(out, "")
        self.assertEqual(err, "rosefall-saver: no window 0x7654321 on the display\n")


class OnTheRoot(SaverCase):
    def test_covers_the_screen_under_every_other_window(self):
        display = self.screen()
        # A window already there, which no window manager stacks, stays above the scene.
        self.parent_window(display, 300, 200)
        hack = self.hack(display, ["-root"])
        full = (0, 0, *saverdesk.SCREEN)
        below = (0, 200, saverdesk.SCREEN[0], saverdesk.SCREEN[1] - 200)

        shot, _ = wait_raining(display.screenshot, lambda shot: saverdesk.drops(shot, full, below),
                               saverdesk.SHOW_DEADLINE, hack)
        self.assertTrue(shot.crop(0, 0, 300, 200).rgb == bytes(saverdesk.BLUE) * (300 * 200),
                        "the scene covers the window above it")
        for name, place, face in saverdesk.panel_faces():
            self.assertTrue(shot.crop(*place).rgb == face.rgb, f"{name} differs")
        self.assert_running(hack)
        hack.send_signal(signal.SIGTERM)
        self.assertEqual(self.expect_end_by(hack, signal.SIGTERM, 5), ("", ""))


class Arguments(SaverCase):
    def test_a_wrong_argument_is_one_line_and_status_1(self):
        display = self.screen()
        hack = self.hack(display, ["-fps"])
        out, err = self.assert_exit(hack, 1, 5)
        self.assertEqual(out, "")
        self.assertEqual(err, "rosefall-saver: unknown argument \"-fps\" (see --help)\n")
        hack = self.hack(display, ["--help"])
        out, err = self.assert_exit(hack, 0, 5)
        self.assertEqual(err, "")
        self.assertTrue(out.startswith("usage: rosefall-saver "))


if __name__ == "__main__":
    saverdesk.main()
