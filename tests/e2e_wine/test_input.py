#!/usr/bin/python3
"""Input: clicks on the pictures and keys do nothing; a click on the surface
ends the program at once with status 0.

    test_input.py --exe rosefall.exe --prefix PREFIX --wine WINE --button 1|3
"""

import time

import harness
from harness import check

# Points inside Picture1 and Picture2 at 96 dpi, near their corners and middles.
ON_PANELS = [(33, 369), (120, 470), (208, 576), (217, 433), (400, 500), (512, 560)]
KEYS = ["a", "space", "Escape", "Return", "Tab", "F1"]
ON_SURFACE = (700, 150)
QUIET = 1.0  # seconds in which the program must not end


def test():
    args = harness.options([("--button", "the mouse button that ends it: 1 (left) or 3 (right)")])
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        for x, y in ON_PANELS:
            program.click(x, y, args.button)
        time.sleep(QUIET)
        check(program.running(), "a click on a picture ended the program")
        program.keys(*KEYS)
        time.sleep(QUIET)
        check(program.running(), "a key ended the program")
        program.click(*ON_SURFACE, args.button)
        status = program.wait_exit()
        check(status == 0, "ended with status %d" % status)


if __name__ == "__main__":
    harness.main(test)
