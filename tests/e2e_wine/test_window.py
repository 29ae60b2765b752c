#!/usr/bin/python3
"""The window as the X server sees it: full screen and kept off the taskbar, black,
both pictures at their pixel places for the prefix's dpi, and drops that move.

    test_window.py --exe rosefall.exe --prefix PREFIX --wine WINE --assets DIR --dpi 96|120
"""

import os
import time

import harness
from harness import check

# Pixel places (x, y, width, height) of Picture1 and Picture2 at each dpi: the
# twips of the window description at 15 and at 12 twips a pixel.
PLACES = {
    "96": {"picture1": (32, 368, 177, 209), "picture2": (216, 432, 297, 129)},
    "120": {"picture1": (40, 460, 221, 261), "picture2": (270, 540, 371, 161)},
}
# BackColor: black for Picture1; system colour 7 (menu text, black in Wine's
# default scheme) for Picture2.
BACK = {"picture1": harness.BLACK, "picture2": harness.BLACK}
SETTLE = 2.0     # seconds for the first frames after the window appears
FRAME_GAP = 0.5  # between the two screenshots that must differ
MAX_DROP_PIXELS = 50 * 8  # 50 drops moving, each at most a small outline


def window_state(screen, window):
    state = screen.run(["xprop", "-id", window, "_NET_WM_STATE"])
    check("_NET_WM_STATE_FULLSCREEN" in state, "not full screen: " + state.strip())
    check("_NET_WM_STATE_SKIP_TASKBAR" in state, "would show in the taskbar: " + state.strip())
    info = screen.run(["xwininfo", "-id", window])
    check("-geometry %dx%d+0+0" % screen.size in info, "not at the screen's geometry:\n" + info)


def panels(shot, args):
    places = PLACES[args.dpi]
    for name, place in places.items():
        image = harness.picture(os.path.join(args.assets, name + ".gif"))
        bad = harness.panel_mismatches(shot, place, image, BACK[name])
        check(not bad, "%s at %s: %d pixels wrong, first at %s" % (name, place, len(bad), bad[:3]))


def surface(shot, places, drops_required=True):
    """BackColor and the drops only; some drops unless a repaint just blacked them out."""
    colours = harness.surface_pixels(shot, places)
    others = {c: n for c, n in colours.items() if c not in (harness.BLACK, harness.WHITE)}
    check(not others, "colours on the surface other than the drops' and BackColor: %s" % list(others.items())[:5])
    white = colours.get(harness.WHITE, 0)
    check(white <= MAX_DROP_PIXELS, "%d drop pixels on the surface, more than 50 drops make" % white)
    check(white > 0 or not drops_required, "no drops on the surface")
    return white


def test():
    args = harness.options([("--dpi", "the prefix's dpi: 96 or 120")])
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        window_state(screen, program.window)
        time.sleep(SETTLE)
        first = screen.shot()
        screen.save(first, "window-%s" % args.dpi)
        places = list(PLACES[args.dpi].values())
        panels(first, args)
        surface(first, places)
        time.sleep(FRAME_GAP)
        second = screen.shot()
        moved = sum(1 for y in range(0, first.height) for x in range(first.width) if first.at(x, y) != second.at(x, y))
        check(moved > 0, "the drops did not move")
        panels(second, args)
        check(program.running(), "the program ended by itself")


if __name__ == "__main__":
    harness.main(test)
