"""The two pictures: each panel at its place in pixels for the desktop's logical
dpi, showing its picture 1:1 from its top-left corner, cut at its edges, black
where the picture does not reach, never drawn over by a drop."""

from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, DesktopCase, main


class Panels(DesktopCase):
    def assert_panels(self, dpi):
        display = self.display(dpi=dpi if dpi != 96 else None)
        program = self.started(display)
        places = panels.places(dpi)
        self.assertEqual(sorted(display.children(program.window)), sorted(places), "the panels' windows")
        # Two frames apart: drops have fallen past the panels in between.
        shots = [shot for shot, _ in self.wait_for_frames(display, program, places, frames=2)]
        for panel in panels.PANELS:
            x, y, width, height = place = panel.place(dpi)
            expected = panel.face(OPTIONS.face, OPTIONS.assets, width, height)
            self.assertTrue(expected.lit(), f"{panel.gif} shows nothing: a poor test picture")
            for shot in shots:
                shown = shot.crop(x, y, width, height)
                if shown.rgb != expected.rgb:
                    wrong = shown.differences(expected)
                    self.fail(f"{panel.name} at {place}: {len(wrong)} pixels differ, first at {wrong[0]}")

    def test_at_96_dpi(self):
        self.assert_panels(96)

    def test_at_120_dpi_a_pixel_is_12_twips(self):
        self.assert_panels(120)


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--short-wm")
