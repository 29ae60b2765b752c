"""The window as the X server sees it: full screen and kept off the taskbar, black,
both pictures at their pixel places for the prefix's dpi, and drops that move.

    test_window.py --exe rosefall.exe --prefix PREFIX --wine WINE --assets DIR --dpi 96|120
"""

from winecase import WineCase, main


class Window(WineCase):
    def test_full_screen_off_the_taskbar_pictures_and_drops(self):
        display = self.screen()
        program = self.started(display)
        state = display.run(["xprop", "-id", program.window, "_NET_WM_STATE"])
        self.assertIn("_NET_WM_STATE_FULLSCREEN", state, "not full screen")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state, "would show in the taskbar")
        info = display.run(["xwininfo", "-id", program.window])
        self.assertIn("-geometry %dx%d+0+0" % display.size, info, "not at the screen's geometry")
        first = self.raining(display, program)
        self.keep(first, f"window-{self.dpi()}")
        self.assert_panels(first)
        self.assert_surface(first)
        second = self.wait_for_frames(display, program, self.places(), frames=1, timeout=10)[-1][0]
        self.assertTrue(first.differences(second), "the drops did not move")
        self.assert_panels(second)
        self.assert_running(program)


if __name__ == "__main__":
    main("--dpi")
