"""The window itself: what the window manager is told, where it lies, and that
nothing about it depends on a window manager or on arguments."""

import re
import time

from rosefall_testing.case import OPTIONS, DesktopCase, main
from rosefall_testing.waiting import wait_raining

SCREEN = (1280, 800)
STRIP = 40  # px the short window manager keeps free at the foot of the screen
ALIVE = 2.0  # s: from the window shown to the first drops


class WindowProperties(DesktopCase):
    def test_full_screen_undecorated_and_off_the_taskbar(self):
        display = self.display(SCREEN)
        program = self.started(display)
        props = display.run(["xprop", "-id", program.window])
        state = re.search(r"^_NET_WM_STATE\(ATOM\) = (.*)$", props, re.M)
        self.assertIsNotNone(state, props)
        for atom in ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            self.assertIn(atom, state.group(1))
        self.assertRegex(props, re.compile(r'^WM_NAME\(\w+\) = "Form1"$', re.M))
        self.assertRegex(props, re.compile(r'^_NET_WM_NAME\(UTF8_STRING\) = "Form1"$', re.M))
        self.assertRegex(props, re.compile(r'^WM_CLASS\(STRING\) = "rosefall", "Rosefall"$', re.M))
        self.assertRegex(props, re.compile(r"^WM_PROTOCOLS\(ATOM\): protocols .*WM_DELETE_WINDOW", re.M))
        # The decorations word is 0: no title bar, no border.
        self.assertRegex(props, re.compile(r"^_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0,", re.M))
        self.assertRegex(props, re.compile(r"^_NET_FRAME_EXTENTS\(CARDINAL\) = 0, 0, 0, 0$", re.M))
        self.assertEqual(display.geometry(program.window), ((0, 0, *SCREEN), True))
        self.wait_for_frames(display, program, display.children(program.window))

    def test_arguments_change_nothing(self):
        for args in ([], ["--help"], ["-x", "file.txt", "--version"]):
            with self.subTest(args=args):
                display = self.display(SCREEN)
                program = self.started(display, args)
                self.assertEqual(display.geometry(program.window), ((0, 0, *SCREEN), True))
                display.click(700, 100)
                self.assertEqual(self.assert_exit(program, 0, 2.0), ("", ""))


class WithoutAWindowManager(DesktopCase):
    def test_still_covers_the_screen_and_a_click_ends_it(self):
        display = self.display(SCREEN, window_manager=False)
        program = self.started(display)
        self.assertEqual(display.geometry(program.window), ((0, 0, *SCREEN), True))
        display.click(900, 300)
        self.assertEqual(self.assert_exit(program, 0, 2.0), ("", ""))


class OnThePrimaryMonitor(DesktopCase):
    """One output split into two monitors (as xrandr --setmonitor makes them):
    with no window manager to place it, the window covers the primary monitor,
    not the whole output, and rains there."""

    WIDE = (3200, 1000)

    def test_covers_the_primary_monitor_of_a_split_output(self):
        half = self.WIDE[0] // 2
        cases = [("the right half primary", "*right", "left", (half, 0, half, self.WIDE[1])),
                 ("the left half primary", "right", "*left", (0, 0, half, self.WIDE[1]))]

        def check(right, left, expected):
            display = self.display(self.WIDE, window_manager=False)
            size = f"{half}/400x{self.WIDE[1]}/250"
            display.run(["xrandr", "--setmonitor", left, f"{size}+0+0", "screen"])
            display.run(["xrandr", "--setmonitor", right, f"{size}+{half}+0", "none"])
            program = self.started(display)
            self.assertEqual(display.geometry(program.window), (expected, True))
            display.click(expected[0] + 700, 100)
            self.assertEqual(self.assert_exit(program, 0, 2.0), ("", ""))

        self.run_cases(cases, check)


class UnderAShortWindowManager(DesktopCase):
    """A window manager that keeps a strip free at the foot of the screen maps
    the window shorter than it asked and never gives it the focus: it comes
    alive all the same, at the size it was given, and a click still ends it."""

    def test_rains_at_the_size_given_and_a_click_ends_it(self):
        display = self.display(SCREEN, window_manager=False)
        manager = self.program(display, [OPTIONS.short_wm], talk=True)
        self.assertEqual(manager.read_line(), "ready")
        program = self.program(display)
        program.wait_window()
        shown = time.monotonic()
        self.assertEqual(display.geometry(program.window), ((0, 0, SCREEN[0], SCREEN[1] - STRIP), True))
        pictures = display.children(program.window)
        wait_raining(display.screenshot, lambda shot: shot.drops(pictures), ALIVE, program)
        self.assertLess(time.monotonic() - shown, ALIVE)
        focus = display.run(["xdotool", "getwindowfocus"], check=False).strip()
        self.assertNotEqual(focus and int(focus), int(program.window, 16), "the manager gave no focus")
        display.click(900, 300)
        self.assertEqual(self.assert_exit(program, 0, 2.0), ("", ""))


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--short-wm")
