#!/usr/bin/python3
"""The focus going to another application and coming back is no activation of
the program: the drops are not seeded anew. A new seeding would show, because
it places the drops elsewhere without erasing them where they were last drawn:
those pixels would stay white for good, while a falling drop leaves every pixel
within a tick or two.

    test_focus.py --exe rosefall.exe --prefix PREFIX --wine WINE
"""

import subprocess
import time

import harness
from harness import check

PICTURES = [(32, 368, 177, 209), (216, 432, 297, 129)]  # at 96 dpi
OTHER = (800, 650, 150, 60)  # where the other application's window goes
# Kept out of the count: the other window with its frame, and the screen's corner beyond.
HIDDEN = (OTHER[0] - 40, OTHER[1] - 40, harness.SCREEN[0], harness.SCREEN[1])
SETTLE = 2.0
PAUSE = 0.7
WATCH = 1.0  # seconds over which no drop pixel may stay put
MIN_SHOTS = 6


def active_window(screen):
    words = screen.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).split()
    return int(words[-1], 16) if words and words[-1].startswith("0x") else None


def focus_elsewhere_and_back(screen, program):
    other = subprocess.Popen(["xmessage", "-geometry", "%dx%d+%d+%d" % (OTHER[2], OTHER[3], OTHER[0], OTHER[1]),
                              "elsewhere"], env=screen.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        other_window = harness.wait_for("the other application's window", lambda: screen.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^xmessage$"]).split(), 20)[0]
        screen.run(["xdotool", "windowactivate", "--sync", other_window], True)
        check(active_window(screen) == int(other_window), "the focus did not go to the other application")
        time.sleep(PAUSE)
        screen.run(["xdotool", "windowactivate", "--sync", program.window], True)
        check(active_window(screen) == int(program.window), "the focus did not come back")
        time.sleep(PAUSE)
    finally:
        other.terminate()


def test():
    args = harness.options()
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        time.sleep(SETTLE)
        focus_elsewhere_and_back(screen, program)
        shots = []
        end = time.monotonic() + WATCH
        while time.monotonic() < end or len(shots) < MIN_SHOTS:  # a loaded machine takes them slower
            shots.append(harness.drop_points(screen, PICTURES + [HIDDEN])[1])
        check(all(shots), "no drops to watch")
        stale = set.intersection(*shots)
        check(not stale, "%d drop pixels stayed put for %g s, first %s: the drops were seeded anew"
              % (len(stale), WATCH, sorted(stale)[:3]))
        check(program.running(), "the program ended")


if __name__ == "__main__":
    harness.main(test)
