"""What the Wine end-to-end tests share, on top of the shared desktop
(rosefall_testing): a 1024x768 screen with openbox, rosefall.exe (or the screen
saver, rosefall.scr) on it under Wine, and the checks of what its window shows.

Run a test file as: PYTHONPATH=tests/support python3 test_x.py --exe rosefall.exe
--prefix PREFIX --wine WINE [--assets DIR] [its own flags] [unittest options];
the screen saver's tests add tests/e2e_wine to PYTHONPATH for this file.
"""

import functools
import os

from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, DesktopCase
from rosefall_testing.case import main as case_main
from rosefall_testing.images import BLACK, WHITE, keep, picture
from rosefall_testing.waiting import wait_raining, wait_until

SCREEN = (1024, 768)
START = 60.0  # s: Wine may start its desktop process first
EXIT = 10.0  # s
MAX_DROP_PIXELS = 50 * 8  # 50 drops, each at most a small outline
BOX_TITLE = "rosefall"  # the title of the program's and the saver's message boxes


class WineCase(DesktopCase):
    def screen(self):
        return self.display(SCREEN)

    def dpi(self):
        return int(getattr(OPTIONS, "dpi", None) or 96)

    def places(self):
        return panels.places(self.dpi())

    def started(self, display, exe=None, title="Form1", args=()):
        """The program, once its window is on the screen."""
        program = self.wine_program(display, exe, title, args=args)
        program.wait_window(START)
        return program

    def raining(self, display, program, timeout=START):
        """The first screenshot of the program's window showing drops."""
        return wait_raining(display.screenshot, lambda shot: shot.drops(self.places()), timeout, program)[0]

    def dismiss_box(self, display, program, while_shown=lambda: None):
        """Presses Return in the program's box, as a person at the keyboard would,
        until the program ends; calls while_shown each time the box is there.
        Wine may map the box's X window anew while it settles, so it is looked
        up again for each try. Returns the program's exit status."""
        def dismissed():
            box = next(iter(program.new_windows()), None)
            if box:
                while_shown()
                display.run(["xdotool", "windowactivate", "--sync", box], check=False)
                display.run(["xdotool", "key", "--window", box, "Return"], check=False)
            return program.ended_within(0.5) is not None

        wait_until(dismissed, EXIT, "the box to be dismissed", 0)
        return program.process.returncode

    @functools.cached_property
    def panel_faces(self):
        """Each panel, its place and what it shows there: its picture 1:1 from
        the top-left corner, its BackColor beyond."""
        faces = []
        for panel in panels.PANELS:
            place = panel.place(self.dpi())
            image = picture(os.path.join(OPTIONS.assets, panel.gif))
            faces.append((panel, place, image.cut(place.width, place.height, panel.back)))
        return faces

    def panel_mismatches(self, shot, within=None):
        """The panels that do not show their faces, each with how many pixels are
        wrong and the first few with the colour seen there; a panel is cut at
        within (width, height) from the screen's corner, when given."""
        wrong = {}
        for panel, place, face in self.panel_faces:
            width, height = place.width, place.height
            if within:
                width, height = max(0, min(width, within[0] - place.x)), max(0, min(height, within[1] - place.y))
            seen, want = shot.crop(place.x, place.y, width, height), face.crop(0, 0, width, height)
            if seen.rgb != want.rgb:
                bad = seen.differences(want)
                wrong[panel.name] = (len(bad), [((place.x + x, place.y + y), seen.pixel(x, y)) for x, y in bad[:3]])
        return wrong

    def assert_panels(self, shot, within=None):
        """Each picture 1:1 from its panel's top-left corner, its BackColor beyond."""
        wrong = self.panel_mismatches(shot, within)
        self.assertFalse(wrong, f"panels not shown pixel-exact (pixels wrong, the first with their colour): {wrong}")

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
