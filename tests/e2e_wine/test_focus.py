"""The focus going to another application and coming back is no activation of
the program: the drops are not seeded anew. A new seeding would show, because
it places the drops elsewhere without erasing them where they were last drawn:
those pixels would stay white for good, while a falling drop leaves every pixel
within a tick or two.

    test_focus.py --exe rosefall.exe --prefix PREFIX --wine WINE
"""

from winecase import SCREEN, START, WineCase, main

OTHER = (800, 650, 150, 60)  # where the other application's window goes
# Kept out of the count: the other window with its frame, and the screen's corner beyond.
HIDDEN = (OTHER[0] - 40, OTHER[1] - 40, SCREEN[0], SCREEN[1])
# Frames drawn after each change of focus before looking on: the program reads
# its messages before it draws, so by then it has handled the change.
FRAMES = 3
WATCH_FRAMES = 12  # over which no drop pixel may stay put


class Focus(WineCase):
    def test_elsewhere_and_back_does_not_seed_anew(self):
        display = self.screen()
        program = self.started(display)
        skip = self.places() + [HIDDEN]
        self.raining(display, program)
        other = self.program(display, ["xmessage", "-geometry", "%dx%d+%d+%d" % (OTHER[2], OTHER[3], *OTHER[:2]),
                                       "elsewhere"], title="xmessage")
        other_window = other.wait_window(START)
        display.xdotool("windowactivate", "--sync", other_window)
        self.assertEqual(display.active_window(), int(other_window, 16), "the focus did not go to the other one")
        self.wait_for_frames(display, program, skip, FRAMES)
        display.xdotool("windowactivate", "--sync", program.window)
        self.assertEqual(display.active_window(), int(program.window, 16), "the focus did not come back")
        self.wait_for_frames(display, program, skip, FRAMES)
        other.close()
        shots = [drops for _, drops in self.wait_for_frames(display, program, skip, WATCH_FRAMES)]
        stale = set.intersection(*shots)
        self.assertFalse(stale, f"{len(stale)} drop pixels stayed put over {len(shots)} frames, first "
                                f"{sorted(stale)[:3]}: the drops were seeded anew")
        self.assert_running(program)


if __name__ == "__main__":
    main()
