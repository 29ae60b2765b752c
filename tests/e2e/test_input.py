"""What ends the program and what does not: clicks on the surface, a close by the
system and termination signals end it with status 0 at once and in silence;
keys, the other buttons, the wheel, moves and clicks on a panel do nothing."""

import signal

from rosefall_testing import panels
from rosefall_testing.case import DesktopCase, main

QUICK_EXIT = 1.0  # s, a generous bound on "at once"
EXIT = 2.0  # s


class Ending(DesktopCase):
    def test_a_left_or_right_click_on_the_surface_ends_it(self):
        for button, where in ((1, (640, 100)), (3, (1100, 700)), (1, (31, 400))):
            with self.subTest(button=button, where=where):
                display = self.display()
                program = self.started(display)
                display.xdotool("mousemove", *where)
                display.xdotool("click", button)
                self.assertEqual(self.assert_exit(program, 0, QUICK_EXIT), ("", ""))

    def test_a_close_by_the_system_ends_it(self):
        display = self.display()
        program = self.started(display)
        display.xdotool("windowfocus", "--sync", program.window)
        display.xdotool("key", "alt+F4")  # the window manager's close
        self.assertEqual(self.assert_exit(program, 0, EXIT), ("", ""))

    def test_a_termination_signal_ends_it_like_a_close(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                display = self.display()
                program = self.started(display)
                program.send_signal(sig)
                self.assertEqual(self.assert_exit(program, 0, EXIT), ("", ""))


class NotEnding(DesktopCase):
    def test_keys_other_buttons_the_wheel_and_moves_do_nothing(self):
        display = self.display()
        program = self.started(display)
        display.xdotool("windowfocus", "--sync", program.window)
        display.xdotool("mousemove", 700, 300)
        for key in ("Escape", "Return", "space", "a", "q", "x", "F1", "ctrl+c"):
            display.xdotool("key", key)
        for button in (2, 4, 5, 6, 7):
            display.xdotool("click", button)
        for x, y in ((10, 10), (1270, 790), (640, 400)):
            display.xdotool("mousemove", x, y)
        # Still raining once it has handled all of that.
        self.wait_for_frames(display, program, panels.places())
        display.click(700, 300)
        self.assert_exit(program, 0, EXIT)

    def test_a_click_on_a_panel_does_nothing_just_outside_ends_it(self):
        display = self.display()
        program = self.started(display)
        first, second = panels.places()
        corners = [(first.x, first.y, 1), (first.x + first.width - 1, first.y + first.height - 1, 1),
                   (second.x, second.y, 3)]
        middles = [(first.x + first.width // 2, first.y + first.height // 2, 3),
                   (second.x + second.width // 2, second.y + second.height // 2, 1)]
        for x, y, button in corners + middles:
            display.click(x, y, button)
            self.wait_for_frames(display, program, panels.places())
        # Pressed on the surface, released over a panel: no click either.
        gap = panels.between()
        display.xdotool("mousemove", *gap, "mousedown", 1, "mousemove", *middles[1][:2], "mouseup", 1)
        self.wait_for_frames(display, program, panels.places())
        display.click(*gap)
        self.assert_exit(program, 0, QUICK_EXIT)


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--short-wm")
