"""The page's main checks in a second engine: Debian's Firefox ESR in a kiosk
window on Xvfb under openbox, looked at through X screenshots and clicked with
xdotool. Both pictures pixel-exact, drops that move, a click on a panel and keys
that do nothing, a click on the surface that ends it, nothing in the console;
and the page opened from a file runs there too."""

import os
import time

from browser import Server
from firefox import Firefox
from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, DesktopCase, main
from rosefall_testing.images import clusters, keep
from rosefall_testing.waiting import wait_raining, wait_until
from test_page import MAX_DROPS, caption, face, max_drop_box, page_colours

SCREEN = (1280, 800)
MOVE_DEADLINE = 1.0  # s: an X screenshot takes a while; 64 ticks a second move the drops long before


class FirefoxCase(DesktopCase):
    """Firefox ESR full screen on a display of its own, the page's folder served."""

    def start(self, url=None, scale=1.0, screen=SCREEN):
        self.scale = scale
        self.desktop = self.display(screen)
        self.server = Server(OPTIONS.site)
        self.addCleanup(self.server.stop)
        self.firefox = Firefox(self.desktop, scale)
        self.addCleanup(self.firefox.stop)
        self.url = url or self.server.url
        self.firefox.open(self.url)
        self.assertEqual(self.firefox.evaluate("[innerWidth * devicePixelRatio, innerHeight * devicePixelRatio,"
                                               " devicePixelRatio]"), [*screen, scale],
                         "the kiosk window's page covers the screen at the scale asked for")
        return self.firefox

    def places(self):
        return panels.places(96 * self.scale)

    def drops(self):
        return self.desktop.screenshot().lit(self.places())

    def wait_for_rain(self, timeout=10, what="both pictures exact and drops"):
        """The first screenshot that shows both pictures exact and drops, and the
        drops' pixels. Firefox can put a frame with drops on the screen before
        the one that shows a picture drawn at its place: the screen catches up
        within a few frames."""
        return wait_raining(self.desktop.screenshot,
                            lambda shot: self.wrong_picture(shot) is None and shot.lit(self.places()), timeout,
                            what=what, why_not=self.wrong_picture)

    def wrong_picture(self, shot):
        """What differs first between a panel on the screenshot and its picture
        at this scale, or None where both are exact."""
        for panel in panels.PANELS:
            x, y, w, h = place = panel.place(96 * self.scale)
            wrong = shot.crop(x, y, w, h).differences(face(panel, w, h))
            if wrong:
                return f"{panel.gif} at {tuple(place)}: {len(wrong)} pixels differ, first at {wrong[0]}"
        return None

    def assert_pictures_and_rain(self, shot, lit):
        wrong = self.wrong_picture(shot)
        if wrong:
            self.fail(wrong)
        stray = set(shot.colours()) - page_colours()
        self.assertFalse(stray, f"{len(stray)} colours neither a picture's nor a drop's")
        boxes = clusters(lit)
        self.assertLessEqual(len(boxes), MAX_DROPS)
        most = max_drop_box(self.scale)
        for box in boxes:
            self.assertTrue(box.height <= most // 2 or max(box.width, box.height) <= most, f"a drop too big: {box}")

    def assert_running(self):
        before = self.drops()
        wait_until(lambda: self.drops() != before, MOVE_DEADLINE, "the drops to move: still raining")

    def assert_nothing_in_the_console(self):
        origin = self.url.rsplit("/", 1)[0] + "/"
        self.assertEqual(self.firefox.console(origin), [], "nothing in the console")


class FirefoxPage(FirefoxCase):
    def test_pictures_exact_drops_moving_a_panel_and_keys_ignored_a_click_on_the_surface_ends_it(self):
        firefox = self.start()
        shot, lit = self.wait_for_rain()
        # The program titles the page once it runs.
        self.assertEqual(firefox.evaluate("document.title"), caption())
        keep(shot, "web-firefox")
        self.assert_pictures_and_rain(shot, lit)
        self.assert_running()
        x, y, w, h = panels.places()[1]  # Picture2's
        for px, py in ((x, y), (x + w - 1, y + h - 1), (x + w // 2, y + h // 2)):
            # One move for both buttons: a move to where the pointer is already never ends.
            self.desktop.xdotool("mousemove", "--sync", px, py, "click", 1, "click", 3)
        self.desktop.xdotool("key", "Escape", "Return", "space", "a")
        self.desktop.click(700, 100, 2)
        self.assert_running()
        self.assertEqual(firefox.evaluate("document.querySelectorAll('canvas').length"), 3)
        self.desktop.click(x + w, y + h, 1)
        wait_until(lambda: firefox.evaluate("document.querySelectorAll('canvas').length") == 0, 5,
                   "the page to end after the click")
        first = self.desktop.screenshot()
        self.assertEqual(first.rgb.strip(b"\0"), b"", "the page is left black")
        time.sleep(0.2)
        self.assertEqual(self.desktop.screenshot().rgb, first.rgb, "and still")
        self.assert_nothing_in_the_console()


class FirefoxScaled(FirefoxCase):
    def test_pictures_exact_at_a_display_scale(self):
        # Firefox's own device scale, as a scaled display sets it: a screen
        # large enough to hold both pictures at 2.
        def check(scale):
            self.start(scale=scale, screen=(1920, 1200))
            shot, lit = self.wait_for_rain()
            keep(shot, f"web-firefox-scale-{scale}")
            self.assert_pictures_and_rain(shot, lit)
            self.assert_nothing_in_the_console()

        self.run_cases([("1.25", 1.25), ("2", 2.0)], check)

    def test_the_surface_and_the_pictures_follow_the_browsers_zoom(self):
        # A zoom changes the device pixel ratio but not the device pixels the
        # page covers: the surface stays the screen, and the pictures move to
        # their places at the new ratio, still exact.
        firefox = self.start()
        self.wait_for_rain()
        for _ in range(2):
            self.desktop.xdotool("key", "ctrl+plus")
        self.scale = wait_until(lambda: firefox.evaluate("devicePixelRatio > 1.1 && devicePixelRatio"), 5,
                                "the zoom to take effect")
        # The ratio changes before the browser tells the page of it.
        expected = [list(SCREEN), *sorted([w, h] for _, _, w, h in self.places())]

        def canvases():
            sizes = firefox.evaluate("[...document.querySelectorAll('canvas')].map(c => [c.width, c.height])")
            return sizes[:1] + sorted(sizes[1:])

        wait_until(lambda: canvases() == expected, 5, f"the surface to be the screen and the panels {expected[1:]}")
        # The canvases take their new sizes before the screen shows them drawn
        # at their new places.
        shot, lit = self.wait_for_rain(5, "the pictures exact at their places at the new ratio")
        keep(shot, "web-firefox-zoomed")
        self.assert_pictures_and_rain(shot, lit)
        self.assert_running()
        self.assert_nothing_in_the_console()


class FirefoxFromAFile(FirefoxCase):
    def test_it_runs_from_a_file(self):
        # Firefox reads the files beside a page opened from one: it runs as served.
        self.start("file://" + os.path.abspath(os.path.join(OPTIONS.site, "index.html")))
        shot, lit = self.wait_for_rain()
        self.assert_pictures_and_rain(shot, lit)
        self.assert_running()
        self.assertEqual(self.server.requests, [], "nothing served")
        self.assert_nothing_in_the_console()


if __name__ == "__main__":
    main(site={"required": True}, probe={}, assets={})
