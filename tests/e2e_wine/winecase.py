"""What the Wine end-to-end tests share, on top of the shared desktop
(rosefall_testing): a 1024x768 screen with openbox, rosefall.exe on it under
Wine, and the checks of what its window shows.

Run a test file as: PYTHONPATH=tests/support python3 test_x.py --exe rosefall.exe
--prefix PREFIX --wine WINE [--assets DIR] [its own flags] [unittest options].
"""

import os

from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, DesktopCase
from rosefall_testing.case import main as case_main
from rosefall_testing.images import BLACK, WHITE, keep, picture

SCREEN = (1024, 768)
START = 60.0  # s: Wine may start its desktop process first
EXIT = 10.0  # s
MAX_DROP_PIXELS = 50 * 8  # 50 drops, each at most a small outline


class WineCase(DesktopCase):
    def screen(self):
        return self.display(SCREEN)

    def dpi(self):
        return int(getattr(OPTIONS, "dpi", None) or 96)

    def places(self):
        return panels.places(self.dpi())

    def started(self, display, exe=None, title="Form1"):
        """The program, once its window is on the screen."""
        program = self.wine_program(display, exe, title)
        program.wait_window(START)
        return program

    def raining(self, display, program):
        """The program, once its window shows drops; the screenshot that shows them."""
        return self.wait_for_drops(display, program, self.places(), START)[0]

    def assert_panels(self, shot):
        """Each picture 1:1 from its panel's top-left corner, its BackColor beyond."""
        for panel in panels.PANELS:
            place = panel.place(self.dpi())
            image = picture(os.path.join(OPTIONS.assets, panel.gif))
            bad = [(place.x + dx, place.y + dy) for dy in range(place.height) for dx in range(place.width)
                   if shot.pixel(place.x + dx, place.y + dy)
                   != (image.pixel(dx, dy) if dx < image.width and dy < image.height else panel.back)]
            self.assertFalse(bad, f"{panel.name} at {place}: {len(bad)} pixels wrong, first at {bad[:3]}")

    def assert_surface(self, shot, drops_required=True):
        """BackColor and the drops only; some drops unless a repaint just blacked them out."""
        colours = shot.colours(self.places())
        others = {c: n for c, n in colours.items() if c not in (BLACK, WHITE)}
        self.assertFalse(others, f"colours on the surface other than the drops' and BackColor: "
                                 f"{list(others.items())[:5]}")
        white = colours.get(WHITE, 0)
        self.assertLessEqual(white, MAX_DROP_PIXELS, f"{white} drop pixels on the surface, more than 50 drops make")
        if drops_required:
            self.assertGreater(white, 0, "no drops on the surface")
        return white

    keep = staticmethod(keep)


def main(*flags):
    case_main("--exe", "--prefix", "--wine", "--assets", *flags)
