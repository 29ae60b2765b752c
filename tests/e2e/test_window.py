"""The window itself: what the window manager is told, where it lies, and that
nothing about it depends on a window manager or on arguments."""

import re

from rosefall_testing.case import DesktopCase, main

SCREEN = (1280, 800)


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


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets")
