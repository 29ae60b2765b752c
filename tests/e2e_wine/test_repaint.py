"""A repaint asked for from outside: the program serves it, and no image of the
surface is kept, so it blacks out the drops: the screen right after it, before
the next tick draws them again, shows none. The program is held still right
after it painted (poke's hook), so the screenshot sees exactly that moment. The
pictures repaint whole, and once the program goes on the drops fall again.

    test_repaint.py --exe rosefall.exe --prefix PREFIX --wine WINE --assets DIR --helper poke.exe
"""

import subprocess

from winecase import EXIT, WineCase, main

from rosefall_testing.case import OPTIONS
from rosefall_testing.program import end_process


class Repaint(WineCase):
    def test_blacks_out_the_drops_and_repaints_the_pictures(self):
        display = self.screen()
        program = self.started(display)
        self.raining(display, program)
        poke = program.helper(OPTIONS.helper, "repaint", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(end_process, poke, 0)
        with poke.stdin, poke.stdout:
            said = poke.stdout.readline().strip()
            self.assertEqual(said, "held", f"the repaint was not served: {said}")
            held = display.screenshot()
            poke.stdin.write("go on\n")
        self.assertEqual(poke.wait(EXIT), 0, "poke failed")
        self.keep(held, "repainted")
        self.assert_panels(held)
        self.assertEqual(self.assert_surface(held, drops_required=False), 0, "drops left after the repaint")
        later = self.raining(display, program)
        self.assert_panels(later)
        self.assert_surface(later)
        self.assert_running(program)


if __name__ == "__main__":
    main("--dpi", "--helper")
