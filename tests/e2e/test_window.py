"""The window itself: what the window manager is told, where it lies, and that
nothing about it depends on a window manager or on arguments."""

import re
import unittest

import xsession
from xsession import SCREEN, Desktop


def geometry(desktop, window):
    info = desktop.run(["xwininfo", "-id", window])
    field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))


class WindowProperties(unittest.TestCase):
    def test_full_screen_undecorated_and_off_the_taskbar(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        window = desktop.window_id()
        props = desktop.run(["xprop", "-id", window])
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
        self.assertEqual(geometry(desktop, window), (0, 0, *SCREEN))
        desktop.expect_running(program)

    def test_arguments_change_nothing(self):
        for args in ([], ["--help"], ["-x", "file.txt", "--version"]):
            with self.subTest(args=args):
                desktop = Desktop(self)
                program = desktop.start_rosefall(args)
                self.assertEqual(geometry(desktop, desktop.window_id()), (0, 0, *SCREEN))
                desktop.click(700, 100)
                out, err = desktop.expect_exit(program, 0)
                self.assertEqual((out, err), ("", ""))


class WithoutAWindowManager(unittest.TestCase):
    def test_still_covers_the_screen_and_a_click_ends_it(self):
        desktop = Desktop(self, window_manager=False)
        program = desktop.start_rosefall()
        self.assertEqual(geometry(desktop, desktop.window_id()), (0, 0, *SCREEN))
        desktop.click(900, 300)
        self.assertEqual(desktop.expect_exit(program, 0), ("", ""))


if __name__ == "__main__":
    xsession.main()
