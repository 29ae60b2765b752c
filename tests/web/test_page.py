"""The page in headless Chromium: black over the whole viewport, the two
pictures pixel-exact at their places, at most 50 tiny white drops that fall over
the whole height, 64 ticks a second, a click on the surface that ends it and
nothing else that does, a viewport that changes size, and one line of text on
a browser that cannot run it."""

import os
import time

from browser import PageTest
from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, main
from rosefall_testing.images import BLACK, WHITE, clusters, picture
from rosefall_testing.waiting import wait_raining, wait_until

MAX_DROPS = 50
FIRST_DROPS = 5.0  # s: from the page's load to its first drops
# A drop's radius is at most 16 twips: at most 3 pixels across at 15 twips a
# pixel, 4 at 12; two side by side span twice that.
# A drop is a few device pixels across, and two that touch span at most twice
# that. Drops that wrapped in the same tick fall on in one row, so any number of
# them may touch side by side there, one drop high.
MAX_DROP_BOX = {1.0: 6, 1.25: 8}
SITE_FILES = {"/", "/rosefall.js", "/rosefall.wasm"}


def dpi(scale):
    """The logical dpi of a device scale: a CSS pixel is 1/96 inch, and the page
    counts 1440 / round(96 * devicePixelRatio) twips to a device pixel."""
    return 96 * scale


def panel_places(scale):
    """Each panel's place in device pixels, Picture1's first."""
    return panels.places(dpi(scale))


def face(panel, width, height):
    """What a panel of this size shows: its picture 1:1 from its top-left corner,
    its BackColor where the picture does not reach."""
    return picture(os.path.join(OPTIONS.assets, panel.gif)).cut(width, height, panel.back)


def drops(image, scale):
    return image.lit(panel_places(scale))


class Session(PageTest):
    """One browser on the page, at a size and a device scale."""

    def start(self, site=None, width=1280, height=720, scale=1.0, flags=(), before_load=None):
        self.server = self.serve(site or OPTIONS.site)
        self.chromium = self.browser(extra_flags=flags, width=width, height=height, scale=scale)
        self.scale = scale
        # Every violation of the page's Content-Security-Policy is kept where a
        # test can read it.
        self.chromium.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "self.violations = [];"
            "document.addEventListener('securitypolicyviolation', e => self.violations.push(e.violatedDirective));"))
        if before_load:
            self.chromium.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.chromium.open(self.server.url)
        return self.chromium

    def rain(self, shot):
        """The drops in a screenshot of the page at this session's scale."""
        return drops(shot, self.scale)

    def assert_rain(self, image):
        lit = drops(image, self.scale)
        self.assertTrue(lit, "no drops at all")
        self.assertEqual({image.pixel(x, y) for x, y in lit}, {WHITE}, "the surface shows only black and white")
        boxes = clusters(lit)
        self.assertLessEqual(len(boxes), MAX_DROPS)
        for box in boxes:
            in_a_row = box.height <= MAX_DROP_BOX[self.scale] // 2
            self.assertTrue(in_a_row or max(box.width, box.height) <= MAX_DROP_BOX[self.scale], f"a drop too big: {box}")
        return lit

    def assert_pictures(self, image, scale):
        for panel in panels.PANELS:
            x, y, w, h = place = panel.place(dpi(scale))
            # A small viewport cuts a panel at its edge; the part in it is checked.
            w, h = min(w, image.width - x), min(h, image.height - y)
            shown = image.crop(x, y, w, h)
            expected = face(panel, w, h)
            if shown.rgb != expected.rgb:
                wrong = shown.differences(expected)
                self.fail(f"{panel.gif} at {tuple(place)}: {len(wrong)} pixels differ, first at {wrong[0]}")

    def assert_running(self):
        """The drops move within a tenth of a second: still raining."""
        before = drops(self.chromium.screenshot(), self.scale)
        wait_until(lambda: drops(self.chromium.screenshot(), self.scale) != before, 0.1,
                   "the drops to move: still raining")

    def assert_ended(self):
        """Nothing left on the page, black and still, and no canvas."""
        first = self.chromium.screenshot()
        self.assertEqual(first.rgb.strip(b"\0"), b"", "the page is left black")
        self.assertEqual(self.chromium.evaluate("document.querySelectorAll('canvas').length"), 0)
        time.sleep(0.2)
        self.assertEqual(self.chromium.screenshot().rgb, first.rgb, "and still")

    def ticks(self):
        return self.chromium.evaluate("self.rosefallTicks || 0")


class Page(Session):
    def test_black_viewport_titled_form1_with_three_files_and_nothing_stored(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        self.assertEqual(chromium.evaluate("document.title"), "Form1")
        layout = chromium.evaluate(
            "(() => { const s = getComputedStyle(document.body); return [s.marginTop, s.marginLeft,"
            " getComputedStyle(document.documentElement).backgroundColor,"
            " document.documentElement.scrollWidth, document.documentElement.scrollHeight,"
            " innerWidth, innerHeight]; })()")
        self.assertEqual(layout[:3], ["0px", "0px", "rgb(0, 0, 0)"])
        self.assertEqual(layout[3:5], layout[5:7], "nothing to scroll")
        self.assertEqual(self.server.requests and set(self.server.requests), SITE_FILES)
        self.assertEqual(len(self.server.requests), 3, self.server.requests)
        self.assertEqual(chromium.evaluate("document.cookie"), "")
        self.assertEqual(chromium.evaluate("localStorage.length + sessionStorage.length"), 0)
        self.assertEqual(chromium.evaluate("performance.getEntriesByType('resource').length"), 2)
        policy = chromium.evaluate(
            "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("default-src 'none'", policy)
        self.assertIn("connect-src 'self'", policy)
        self.assertEqual(chromium.evaluate("self.violations"), [], "the page keeps to its own policy")

    def check_pictures_and_rain(self, scale):
        chromium = self.start(scale=scale)
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        first = chromium.screenshot()
        self.assertEqual((first.width, first.height), (round(1280 * scale), round(720 * scale)))
        canvas = chromium.evaluate(
            "[...document.querySelectorAll('canvas')].reduce((a, c) => a + c.width * c.height, 0)")
        panels_area = sum(w * h for _, _, w, h in panel_places(scale))
        self.assertEqual(canvas, first.width * first.height + panels_area, "canvases in device pixels")
        self.assert_pictures(first, scale)
        lit = self.assert_rain(first)
        quarters = {y * 4 // first.height for _, y in lit}
        self.assertEqual(quarters, {0, 1, 2, 3}, "drops are spread over the whole height from the start")
        # Within a tenth of a second the drops move on, and nothing is left
        # behind where they were; every frame on the way is rain too.
        def moved_on():
            second = self.assert_rain(chromium.screenshot())
            return second != lit and len(lit & second) <= 5

        wait_until(moved_on, 0.1, "the drops to move on, leaving at most 5 of their pixels lit")

    def test_pictures_and_rain_at_scale_1(self):
        self.check_pictures_and_rain(1.0)

    def test_pictures_and_rain_at_scale_1_25(self):
        self.check_pictures_and_rain(1.25)


class Ticks(Session):
    def test_64_a_second(self):
        # A deadline the page missed while the machine was busy is folded into
        # the next tick, as the schedule says; it still counts as a slot of the
        # cadence, so a loaded machine does not read as a slow timer. Ticks of
        # their own must still be most of them.
        chromium = self.start(site=OPTIONS.probe)
        wait_until(lambda: self.ticks() > 0, 5, "the first tick")
        ticks, coalesced = chromium.evaluate(
            "new Promise(done => { const t0 = performance.now(),"
            " n0 = self.rosefallTicks, c0 = self.rosefallCoalesced;"
            " setTimeout(() => { const s = (performance.now() - t0) / 1000;"
            " done([(self.rosefallTicks - n0) / s, (self.rosefallCoalesced - c0) / s]); }, 5000); })")
        self.assertAlmostEqual(ticks + coalesced, 64, delta=1,
                               msg=f"{ticks:.1f} ticks and {coalesced:.1f} folded into them a second")
        self.assertGreater(ticks, 48, f"{ticks:.1f} ticks a second of their own")


class Ending(Session):
    def test_a_left_or_right_click_on_the_surface_ends_it(self):
        for button in ("left", "right"):
            with self.subTest(button=button):
                chromium = self.start(site=OPTIONS.probe)
                wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
                chromium.click(700, 100, button)
                self.assert_ended()
                ticks = self.ticks()
                time.sleep(0.2)
                self.assertEqual(self.ticks(), ticks, "no more ticks")
                self.doCleanups()

    def test_a_tap_on_the_surface_ends_it(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        chromium.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        point = {"x": 700, "y": 100}
        chromium.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        chromium.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        wait_until(lambda: chromium.evaluate("document.querySelectorAll('canvas').length") == 0, 2,
                   "the page to end after the tap")
        self.assert_ended()


class NotEnding(Session):
    def test_a_click_on_a_panel_does_nothing_just_outside_ends_it(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        x, y, w, h = panel_places(1.0)[1]  # Picture2's
        for px, py in ((x, y), (x + w - 1, y + h - 1), (x + w // 2, y + h // 2)):
            chromium.click(px, py)
            chromium.click(px, py, "right")
        # A press on a panel and a release on the surface is no click either.
        chromium.mouse("mousePressed", x + 5, y + 5)
        chromium.mouse("mouseReleased", x - 5, y - 5)
        self.assert_running()
        chromium.click(x + w, y + h)
        self.assert_ended()

    def test_keys_and_the_middle_button_do_nothing(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        for key, code in (("Escape", 27), ("Enter", 13), (" ", 32), ("a", 65), ("F11", 122)):
            for kind in ("keyDown", "keyUp"):
                chromium.call("Input.dispatchKeyEvent", type=kind, key=key, windowsVirtualKeyCode=code)
        chromium.click(700, 100, "middle")
        self.assert_running()


class Visibility(Session):
    def test_it_starts_when_first_shown(self):
        self.server = self.serve(OPTIONS.probe)
        chromium = self.chromium = self.browser()
        self.scale = 1.0
        chromium.cover()
        chromium.open(self.server.url)
        wait_until(lambda: chromium.evaluate("document.querySelectorAll('canvas').length") > 0, 5, "the page built")
        time.sleep(1.5)  # a hidden page's timers still run about once a second
        self.assertEqual(self.ticks(), 0, "no tick before the window is first shown")
        chromium.uncover()
        wait_until(lambda: self.ticks() > 0, 5, "the first tick once shown")
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        self.assert_rain(chromium.screenshot())

    def test_nothing_bursts_when_a_hidden_page_returns(self):
        chromium = self.start(site=OPTIONS.probe)
        wait_until(lambda: self.ticks() > 0, 5, "the first tick")
        chromium.cover()
        time.sleep(2)
        chromium.uncover()
        returned = self.ticks()
        time.sleep(0.2)
        # Two seconds of missed deadlines make one tick, not 128 at once.
        self.assertLessEqual(self.ticks() - returned, 0.2 * 64 + 4)
        self.assert_running()


class Viewport(Session):
    def test_the_surface_follows_a_change_of_size_and_scale(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        for css_width, css_height, scale in ((900, 560, 1.0), (1500, 1000, 1.0), (1280, 720, 1.25)):
            with self.subTest(size=(css_width, css_height), scale=scale):
                chromium.metrics(css_width, css_height, scale)
                self.scale = scale
                width, height = round(css_width * scale), round(css_height * scale)
                # The drops keep their order as they fall, so a band the old
                # height left empty takes a while to pass: the frames together
                # show drops over the whole new height.
                seen = set()

                def whole_height():
                    shot = chromium.screenshot()
                    self.assertEqual((shot.width, shot.height), (width, height))
                    # The surface is built anew blank; the next tick draws the drops.
                    lit = drops(shot, scale)
                    if lit:
                        self.assert_rain(shot)
                    seen.update(y * 4 // height for _, y in lit)
                    return shot if seen == {0, 1, 2, 3} else None

                shot = wait_until(whole_height, 10, f"drops over the whole height of {width}x{height}")
                self.assert_pictures(shot, scale)
                canvas = chromium.evaluate(
                    "[...document.querySelectorAll('canvas')].reduce((a, c) => a + c.width * c.height, 0)")
                panels_area = sum(w * h for _, _, w, h in panel_places(scale))
                self.assertEqual(canvas, width * height + panels_area, "the surface covers the new viewport")
                self.assert_running()


class Unsupported(Session):
    def text_lines(self):
        return self.chromium.evaluate("document.body.innerText.trim().split('\\n')")

    def test_no_webassembly_one_line_on_black(self):
        self.start(before_load="delete self.WebAssembly;")
        lines = wait_until(lambda: self.text_lines() != [""] and self.text_lines(), 5, "the line")
        self.assertEqual(lines, ["This page needs a browser that runs WebAssembly."])
        self.assertEqual(self.chromium.evaluate("document.querySelectorAll('canvas').length"), 0)
        shot = self.chromium.screenshot()
        self.assertEqual(shot.pixel(shot.width - 1, shot.height - 1), BLACK)
        self.assertLessEqual(set(self.server.requests), SITE_FILES, "nothing but its own files asked for")

    def test_no_2d_canvas_one_line_on_black(self):
        self.start(before_load="HTMLCanvasElement.prototype.getContext = () => null;")
        lines = wait_until(lambda: self.text_lines() != [""] and self.text_lines(), 5, "the line")
        self.assertEqual(lines, ["This page needs a browser that draws on a 2D canvas."])
        shot = self.chromium.screenshot()
        self.assertEqual(shot.pixel(shot.width - 1, shot.height - 1), BLACK)


if __name__ == "__main__":
    main(site={"required": True}, probe={}, assets={})
