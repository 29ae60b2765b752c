#!/usr/bin/python3
"""rosefall.scr /s under Wine: a window over the whole screen at its geometry,
the pointer hidden, the keyboard focus taken with no one handing it over, the
pictures pixel-exact and drops moving, ended with status 0 by the user's first
sign of life (a key, a button, a move of more than 4 px), and not by the jitter
of a mouse left alone; with --end displays, it first follows the screen to a
new size.

    test_screen.py --exe rosefall.scr --prefix PREFIX --wine WINE --assets DIR
                   --end key|button1|button3|move|jitter|displays
"""

import time

from winecase import EXIT, WineCase, main

from rosefall_testing.case import OPTIONS
from rosefall_testing.waiting import wait_until

FOCUS = 10.0  # s: for the window manager to give the mapped saver the focus it asked for
SETTLE = 2.0  # s: from the saver having the focus to its first frames, the pointer hidden
MOVE = 0.5  # s: within which the drops move
JITTER_WATCH = 2.0  # s: how long a jittering pointer must leave the saver running
JITTER = [(1, 0), (-1, 1), (0, -1), (1, 1), (-1, -1)]
JITTER_STEP = 0.05  # s: the pace of the jitter, twenty small moves a second
SMALLER = (800, 600)  # a mode of Xvfb's screen, for --end displays


def pointer_shown(display):
    """Whether the pointer shows, as the X server's image of it has it."""
    with display.connect() as connection:
        return connection.cursor_shown()


def keyboard_focus(display):
    """The X window that has the keyboard focus."""
    words = display.run(["xdotool", "getwindowfocus"]).split()
    return int(words[-1]) if words and words[-1].isdigit() else None


class Screen(WineCase):
    def assert_moving_scene(self, display, program):
        """The pictures pixel-exact at their places in the first frame with drops,
        and the drops moving."""
        first = self.raining(display, program, SETTLE)
        self.keep(first, "saver-screen")
        self.assert_panels(first)
        wait_until(lambda: display.screenshot().rgb != first.rgb, MOVE, "the drops to move")

    def test_covers_the_screen_until_the_user_comes_back(self):
        display = self.screen()
        # The pointer rests in the middle of the screen when the saver starts.
        # Xvfb starts it there already, where a synchronous move would wait for a
        # motion that never comes; xdotool's own round trip at its end is enough.
        display.xdotool("mousemove", display.size[0] // 2, display.size[1] // 2)
        self.assertTrue(pointer_shown(display), "the pointer is hidden before the saver starts")
        program = self.started(display, args=["/s"])
        info = display.run(["xwininfo", "-id", program.window])
        self.assertIn("-geometry %dx%d+0+0" % display.size, info, "not at the screen's geometry")
        state = display.run(["xprop", "-id", program.window, "_NET_WM_STATE"])
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state, "the saver has a taskbar button")
        # No one hands the saver the focus: it takes the keyboard itself, as it
        # must where the system starting it does not give it the foreground.
        wait_until(lambda: keyboard_focus(display) == int(program.window, 16), FOCUS,
                   "the saver to take the keyboard focus")
        wait_until(lambda: not pointer_shown(display), SETTLE, "the pointer to be hidden over the saver")
        self.assert_moving_scene(display, program)
        self.end(display, program, OPTIONS.end)
        _, stderr = self.assert_exit(program, 0, EXIT)
        self.assertEqual(stderr, "", "wrote to stderr")

    def end(self, display, program, how):
        """What the user does, and what comes before it."""
        if how == "jitter":
            end = time.monotonic() + JITTER_WATCH
            while time.monotonic() < end:
                for dx, dy in JITTER:
                    display.xdotool("mousemove_relative", "--sync", "--", dx, dy)
                    time.sleep(JITTER_STEP)
            self.assert_running(program)
            self.assert_moving_scene(display, program)
            display.xdotool("key", "space")
        elif how == "displays":
            # The screen changes size under the saver, as when a monitor goes:
            # Xvfb's output is switched to a mode of that size.
            display.resize(*SMALLER)
            wait_until(lambda: "-geometry %dx%d+0+0" % SMALLER in display.run(["xwininfo", "-id", program.window]),
                       EXIT, "the saver to cover the %dx%d screen" % SMALLER)
            self.assert_running(program)
            self.assert_moving_scene(display, program)
            display.xdotool("key", "space")
        elif how == "key":
            display.xdotool("key", "space")
        elif how.startswith("button"):
            display.xdotool("click", how[len("button"):])
        elif how == "move":
            display.xdotool("mousemove_relative", "--sync", 40, 30)
        else:
            self.fail(f"no such end: {how}")


if __name__ == "__main__":
    main("--end")
