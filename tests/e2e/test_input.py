"""What ends the program and what does not: clicks on the surface, a close by the
system and termination signals end it with status 0 at once and in silence;
keys, the other buttons, the wheel, moves and clicks on a panel do nothing."""

import signal
import time
import unittest

import xsession
from xsession import Desktop

QUICK_EXIT = 1.0  # s, a generous bound on "at once"


class Ending(unittest.TestCase):
    def test_a_left_or_right_click_on_the_surface_ends_it(self):
        for button, where in ((1, (640, 100)), (3, (1100, 700)), (1, (31, 400))):
            with self.subTest(button=button, where=where):
                desktop = Desktop(self)
                program = desktop.start_rosefall()
                desktop.xdotool("mousemove", *where)
                desktop.xdotool("click", button)
                self.assertEqual(desktop.expect_exit(program, 0, deadline=QUICK_EXIT), ("", ""))

    def test_a_close_by_the_system_ends_it(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        desktop.xdotool("windowfocus", "--sync", desktop.window_id())
        desktop.xdotool("key", "alt+F4")  # the window manager's close
        self.assertEqual(desktop.expect_exit(program, 0), ("", ""))

    def test_a_termination_signal_ends_it_like_a_close(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                desktop = Desktop(self)
                program = desktop.start_rosefall()
                program.send_signal(sig)
                self.assertEqual(desktop.expect_exit(program, 0), ("", ""))


class NotEnding(unittest.TestCase):
    def test_keys_other_buttons_the_wheel_and_moves_do_nothing(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        desktop.xdotool("windowfocus", "--sync", desktop.window_id())
        desktop.xdotool("mousemove", 700, 300)
        for key in ("Escape", "Return", "space", "a", "q", "x", "F1", "ctrl+c"):
            desktop.xdotool("key", key)
        for button in (2, 4, 5, 6, 7):
            desktop.xdotool("click", button)
        for x, y in ((10, 10), (1270, 790), (640, 400)):
            desktop.xdotool("mousemove", x, y)
        desktop.expect_running(program)
        before = xsession.lit_pixels(desktop.screenshot())
        time.sleep(0.1)
        self.assertNotEqual(before, xsession.lit_pixels(desktop.screenshot()), "still raining")
        desktop.click(700, 300)
        desktop.expect_exit(program, 0)

    def test_a_click_on_a_panel_does_nothing_just_outside_ends_it(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        # Picture1 covers x 32-208, y 368-576; Picture2 x 216-512, y 432-560.
        for x, y, button in ((32, 368, 1), (120, 470, 3), (208, 576, 1), (400, 500, 1), (216, 432, 3)):
            desktop.click(x, y, button)
            desktop.expect_running(program, settle=0.15)
        # Pressed on the surface, released over a panel: no click either.
        desktop.xdotool("mousemove", 212, 450, "mousedown", 1, "mousemove", 300, 500, "mouseup", 1)
        desktop.expect_running(program, settle=0.15)
        desktop.click(212, 450)  # between the panels
        desktop.expect_exit(program, 0, deadline=QUICK_EXIT)


if __name__ == "__main__":
    xsession.main()
