#!/usr/bin/python3
"""A repaint asked for from outside: the program serves it, and afterwards the
surface is BackColor with only the drops drawn since (none at all if the
screenshot comes before the next tick), the pictures are whole, and the drops
go on falling. No image of the surface is kept, so nothing drawn before the
repaint survives it.

    test_repaint.py --exe rosefall.exe --prefix PREFIX --wine WINE --assets DIR --helper poke.exe
"""

import subprocess
import time

import harness
import test_window
from harness import check

SETTLE = 2.0
REPAINTS = 3
AFTER = 0.5  # seconds in which the drops must be back


def test():
    args = harness.options([("--helper", "poke.exe"), ("--dpi", "the prefix's dpi")])
    args.dpi = args.dpi or "96"
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        time.sleep(SETTLE)
        env = screen.env(WINEPREFIX=args.prefix, WINEDEBUG="-all")
        for _ in range(REPAINTS):
            served = subprocess.run([args.wine, args.helper, "repaint"], env=env, capture_output=True, text=True, timeout=30)
            check(served.returncode == 0, "repaint not served: %s" % served.stdout.strip())
        places = list(test_window.PLACES[args.dpi].values())
        shot = screen.shot()
        screen.save(shot, "repainted")
        test_window.panels(shot, args)
        drops = test_window.surface(shot, places, drops_required=False)
        print("drop pixels right after the repaint: %d" % drops)
        time.sleep(AFTER)
        later = screen.shot()
        test_window.panels(later, args)
        test_window.surface(later, places)
        check(program.running(), "the program ended on a repaint")


if __name__ == "__main__":
    harness.main(test)
