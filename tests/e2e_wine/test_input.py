"""Input: clicks on the pictures and keys do nothing; a click on the surface
ends the program at once with status 0.

    test_input.py --exe rosefall.exe --prefix PREFIX --wine WINE --button 1|3
"""

from winecase import EXIT, WineCase, main

from rosefall_testing.case import OPTIONS

KEYS = ["a", "space", "Escape", "Return", "Tab", "F1"]
ON_SURFACE = (700, 150)


def on_panels(places):
    """Points inside each panel: near its corners and in its middle."""
    points = []
    for x, y, width, height in places:
        points += [(x + 1, y + 1), (x + width // 2, y + height // 2), (x + width - 1, y + height - 1)]
    return points


class Input(WineCase):
    def test_only_a_click_on_the_surface_ends_it(self):
        display = self.screen()
        program = self.started(display)
        self.raining(display, program)
        for x, y in on_panels(self.places()):
            display.click(x, y, OPTIONS.button)
        # Still raining once it has handled the clicks, and the keys after them.
        self.wait_for_frames(display, program, self.places())
        display.xdotool("key", "--window", program.window, *KEYS)
        self.wait_for_frames(display, program, self.places())
        display.click(*ON_SURFACE, OPTIONS.button)
        self.assertEqual(self.assert_exit(program, 0, EXIT)[1], "")


if __name__ == "__main__":
    main("--button")
