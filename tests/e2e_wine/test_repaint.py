#!/usr/bin/python3
"""A repaint asked for from outside: the program serves it, and no image of the
surface is kept, so it blacks out the drops: a screenshot right after it, before
the next tick draws them again, shows none. The pictures repaint whole, and the
drops go on falling.

The screenshot beats the next tick about half the time, so up to TRIES repaints
are asked for; a program that kept the drops would never show the surface bare.

    test_repaint.py --exe rosefall.exe --prefix PREFIX --wine WINE --assets DIR --helper poke.exe
"""

import subprocess
import time

import harness
import test_window
from harness import check

SETTLE = 2.0
TRIES = 20
AFTER = 0.5  # seconds in which the drops must be back


def repaint(screen, args):
    env = screen.env(WINEPREFIX=args.prefix, WINEDEBUG="-all")
    served = subprocess.run([args.wine, args.helper, "repaint"], env=env, capture_output=True, text=True, timeout=30)
    check(served.returncode == 0, "repaint not served: %s" % served.stdout.strip())


def test():
    args = harness.options([("--helper", "poke.exe"), ("--dpi", "the prefix's dpi")])
    args.dpi = args.dpi or "96"
    places = list(test_window.PLACES[args.dpi].values())
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        time.sleep(SETTLE)
        for tries in range(1, TRIES + 1):
            repaint(screen, args)
            if not harness.drop_points(screen, places)[1]:
                break
        else:
            check(False, "no repaint of %d blacked out the drops" % TRIES)
        print("the drops blacked out after %d repaints" % tries)
        shot = screen.shot()
        screen.save(shot, "repainted")
        test_window.panels(shot, args)
        test_window.surface(shot, places, drops_required=False)
        time.sleep(AFTER)
        later = screen.shot()
        test_window.panels(later, args)
        test_window.surface(later, places)
        check(program.running(), "the program ended on a repaint")


if __name__ == "__main__":
    harness.main(test)
