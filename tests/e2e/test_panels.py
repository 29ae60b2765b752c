"""The two pictures: each panel at its place in pixels for the desktop's logical
dpi, showing its picture 1:1 from its top-left corner, cut at its edges, black
where the picture does not reach, never drawn over by a drop."""

import time
import unittest

import xsession
from xsession import Desktop, face

# name, GIF, place at 96 dpi, at 120 dpi: twips / 15 and twips / 12.
PANELS = [
    ("Picture1", "picture1.gif", (32, 368, 177, 209), (40, 460, 221, 261)),
    ("Picture2", "picture2.gif", (216, 432, 297, 129), (270, 540, 371, 161)),
]


class Panels(unittest.TestCase):
    def assert_panels(self, desktop, at_dpi):
        shots = [desktop.screenshot()]
        time.sleep(0.1)
        shots.append(desktop.screenshot())
        for name, gif, *places in PANELS:
            x, y, width, height = places[at_dpi]
            expected = face(gif, width, height)
            self.assertTrue(xsession.lit_pixels(expected), f"{gif} shows nothing: a poor test picture")
            for shot in shots:
                shown = shot.crop(x, y, width, height)
                if shown.rgb != expected.rgb:
                    wrong = [(px, py) for py in range(height) for px in range(width)
                             if shown.pixel(px, py) != expected.pixel(px, py)]
                    self.fail(f"{name} at {places[at_dpi]}: {len(wrong)} pixels differ, first at {wrong[0]}")

    def test_at_96_dpi(self):
        desktop = Desktop(self)
        desktop.start_rosefall()
        self.assert_panels(desktop, 0)

    def test_at_120_dpi_a_pixel_is_12_twips(self):
        desktop = Desktop(self, dpi=120)
        desktop.start_rosefall()
        self.assert_panels(desktop, 1)


if __name__ == "__main__":
    xsession.main()
