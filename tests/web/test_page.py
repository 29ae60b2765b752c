"""The page in headless Chromium: black over the whole viewport, the two
pictures pixel-exact at their places at any device scale, emulated or the
display's own, at most 50 tiny white drops that fall over
the whole height, 64 ticks a second, a click on the surface that ends it and
nothing else that does, a viewport that changes size, and one line of text on
a browser that cannot run it."""

import functools
import json
import math
import os
import re
import time

from browser import PageTest
from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, main
from rosefall_testing.images import BLACK, WHITE, clusters, keep, picture
from rosefall_testing.waiting import wait_raining, wait_until

MAX_DROPS = 50
FIRST_DROPS = 5.0  # s: from the page's load to its first drops
MAX_RADIUS_TWIPS = 16
# The page's own files: the page, the program, and what installs it and keeps it
# for a start with no network.
SITE_FILES = {"/", "/rosefall.js", "/rosefall.wasm", "/manifest.webmanifest", "/rosefall.svg", "/worker.js"}
# What the worker keeps: all of them but itself, which the browser fetches anew.
KEPT_FILES = SITE_FILES - {"/worker.js"}
SERVE_LINE = "This page must be served: scripts/serve-web serves it on http://127.0.0.1:8000/."
CAPTION = re.compile(r'\.caption = "(?P<caption>[^"]*)"')
DESCRIPTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scene", "description.cpp")


def dpi(scale):
    """The logical dpi of a device scale: a CSS pixel is 1/96 inch, and the page
    counts 1440 / round(96 * devicePixelRatio) twips to a device pixel."""
    return 96 * scale


def caption():
    """The window's Caption, as the description gives it."""
    with open(DESCRIPTION, encoding="utf-8") as source:
        return CAPTION.search(source.read())["caption"]


def max_drop_box(scale):
    """The most device pixels two touching drops span at a scale. A drop's
    radius is at most 16 twips, drawn as that many pixels to the nearest whole
    one (a half going up) about its centre pixel: 2r + 1 across. Drops that
    wrapped in the same tick fall on in one row, so any number of them may touch
    side by side there, one drop high."""
    radius = math.floor(MAX_RADIUS_TWIPS * round(dpi(scale)) / 1440 + 0.5)
    return 2 * (2 * radius + 1)


@functools.cache
def page_colours():
    """The only colours the page may show: the pictures' own (the figure's five
    flat colours, black among them, and the dedication's reds) and the drops'
    white. A blend of two of them is a resampled picture."""
    colours = {WHITE}
    for panel in panels.PANELS:
        colours |= set(picture(os.path.join(OPTIONS.assets, panel.gif)).colours())
    return colours


def panel_places(scale):
    """Each panel's place in device pixels, Picture1's first."""
    return panels.places(dpi(scale))


def face(panel, width, height):
    """What a panel of this size shows: its picture 1:1 from its top-left corner,
    its BackColor where the picture does not reach."""
    return picture(os.path.join(OPTIONS.assets, panel.gif)).cut(width, height, panel.back)


def drops(image, scale):
    return image.lit(panel_places(scale))


def console_entries(chromium):
    """What the page wrote to the console, threw, or the browser logged for it."""
    kinds = ("Runtime.consoleAPICalled", "Runtime.exceptionThrown", "Log.entryAdded")
    return [event["params"] for event in chromium.drain() if event.get("method") in kinds]


class Session(PageTest):
    """One browser on the page, at a size and a device scale."""

    def start(self, site=None, width=1280, height=720, scale=1.0, flags=(), before_load=None, real_scale=False):
        self.server = self.serve(site or OPTIONS.site)
        self.chromium = self.browser(extra_flags=flags, width=width, height=height, scale=scale,
                                     real_scale=real_scale)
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
        most = max_drop_box(self.scale)
        for box in boxes:
            in_a_row = box.height <= most // 2
            self.assertTrue(in_a_row or max(box.width, box.height) <= most, f"a drop too big: {box}")
        return lit

    def assert_only_page_colours(self, image):
        stray = set(image.colours()) - page_colours()
        self.assertFalse(stray, f"{len(stray)} colours that are neither a picture's nor a drop's, "
                                f"such as {sorted(stray)[:5]}")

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
    def test_black_viewport_titled_with_the_caption_its_own_files_and_nothing_else_stored(self):
        chromium = self.start()
        chromium.call("Log.enable")
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        self.assertEqual(chromium.evaluate("document.title"), caption())
        with open(os.path.join(OPTIONS.site, "index.html"), encoding="utf-8") as page:
            self.assertNotIn("<title", page.read(), "the title comes from the description alone")
        layout = chromium.evaluate(
            "(() => { const s = getComputedStyle(document.body); return [s.marginTop, s.marginLeft,"
            " getComputedStyle(document.documentElement).backgroundColor,"
            " document.documentElement.scrollWidth, document.documentElement.scrollHeight,"
            " innerWidth, innerHeight]; })()")
        self.assertEqual(layout[:3], ["0px", "0px", "rgb(0, 0, 0)"])
        self.assertEqual(layout[3:5], layout[5:7], "nothing to scroll")
        # The worker takes its copies after the page's own requests: all of the
        # site's files are asked for, and nothing else.
        kept = chromium.evaluate(
            "navigator.serviceWorker.ready.then(() => caches.keys()).then(names => names.length == 1 ?"
            " caches.open(names[0]).then(c => c.keys()).then(k => k.map(r => new URL(r.url).pathname)) : names)")
        self.assertEqual(sorted(kept), sorted(KEPT_FILES), "the worker keeps the site's files, one copy each")
        self.assertEqual(set(self.server.requests), SITE_FILES)
        self.assertEqual(chromium.evaluate("document.cookie"), "")
        self.assertEqual(chromium.evaluate("indexedDB.databases().then(d => localStorage.length +"
                                           " sessionStorage.length + d.length)"), 0)
        loaded = chromium.evaluate("performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)")
        self.assertLessEqual(set(loaded), SITE_FILES)
        self.assertTrue({"/rosefall.js", "/rosefall.wasm"} <= set(loaded), loaded)
        self.assertEqual(console_entries(chromium), [], "nothing in the console")
        policy = chromium.evaluate(
            "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("default-src 'none'", policy)
        self.assertIn("connect-src 'self'", policy)
        # Every source the policy names is the site itself (its scripts, its
        # worker, its manifest and icon), the program's compilation or the one
        # inline style: nothing from elsewhere, not even data.
        sources = {word for directive in policy.split(";") for word in directive.split()[1:]}
        self.assertLessEqual({word for word in sources if not word.startswith("'sha256-")},
                             {"'self'", "'none'", "'wasm-unsafe-eval'"}, policy)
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
        self.assert_only_page_colours(first)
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


class RealScale(Session):
    """The display's own device scale, as on a scaled laptop or phone screen:
    the path the emulated scale does not take, where a canvas that is not laid
    on whole device pixels is resampled by the compositor."""

    def check_at(self, scale):
        chromium = self.start(scale=scale, real_scale=True)
        self.assertEqual(chromium.evaluate("devicePixelRatio"), scale)
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        shot = chromium.screenshot()
        canvases = chromium.evaluate("[...document.querySelectorAll('canvas')].map(c => [c.width, c.height])")
        self.assertEqual(canvases[0], [shot.width, shot.height], "the surface is the viewport in device pixels")
        self.assertEqual(sorted(canvases[1:]), sorted([w, h] for _, _, w, h in panel_places(scale)))
        keep(shot, f"web-real-scale-{scale}")
        self.assert_pictures(shot, scale)
        self.assert_rain(shot)
        self.assert_only_page_colours(shot)

    def test_1(self):
        self.check_at(1.0)

    def test_1_25(self):
        self.check_at(1.25)

    def test_1_5(self):
        self.check_at(1.5)

    def test_2(self):
        self.check_at(2.0)

    def test_3(self):
        self.check_at(3.0)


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
        # Two seconds of missed deadlines make one tick, not 128 at once: between
        # two readings the page ticks no faster than 64 a second. The time is
        # taken around both readings, since a loaded machine stretches a sleep.
        since = time.monotonic()
        returned = self.ticks()
        time.sleep(0.2)
        later = self.ticks()
        elapsed = time.monotonic() - since
        self.assertLessEqual(later - returned, elapsed * 64 + 4)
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


class InstalledApp(Session):
    """What makes the page an app the browser installs to run full screen, and
    that starts again with no network."""

    def test_the_manifest_parses_and_nothing_stands_in_the_way_of_installing_it(self):
        chromium = self.start()
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        manifest = chromium.call("Page.getAppManifest")
        self.assertEqual(manifest["url"], self.server.url + "manifest.webmanifest")
        self.assertEqual(manifest["errors"], [])
        app = manifest["manifest"]
        self.assertEqual((app["name"], json.loads(manifest["data"])["short_name"]), ("Rosefall", "Rosefall"))
        self.assertEqual(app["display"], "kFullscreen")
        self.assertEqual((app["backgroundColor"], app["themeColor"]), ("rgba(0,0,0,1)", "rgba(0,0,0,1)"))
        self.assertEqual((app["startUrl"], app["scope"]), (self.server.url, self.server.url))
        self.assertEqual([icon["url"] for icon in app["icons"]], [self.server.url + "rosefall.svg"])
        with open(os.path.join(OPTIONS.site, "rosefall.svg"), "rb") as served, \
                open(os.path.join(os.path.dirname(DESCRIPTION), "..", "packaging", "linux", "rosefall.svg"),
                     "rb") as project:
            self.assertEqual(served.read(), project.read(), "the project's own icon")
        self.assertEqual(chromium.call("Page.getInstallabilityErrors")["installabilityErrors"], [])
        self.assertEqual(chromium.evaluate("self.violations"), [], "the page keeps to its own policy")

    def test_after_one_visit_it_starts_and_rains_with_the_server_stopped(self):
        chromium = self.start()
        chromium.call("Log.enable")
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        chromium.evaluate("navigator.serviceWorker.ready")
        wait_until(lambda: chromium.evaluate("caches.open('rosefall').then(c => c.keys()).then(k => k.length)")
                   == len(KEPT_FILES), 5, "the worker to keep the site's files")
        self.server.stop()
        chromium.open(self.server.url)
        # The program titles the page once it runs, from the worker's copies.
        wait_raining(self.chromium.screenshot, self.rain, FIRST_DROPS)
        self.assertEqual(chromium.evaluate("document.title"), caption())
        shot = chromium.screenshot()
        self.assert_pictures(shot, 1.0)
        self.assert_rain(shot)
        self.assert_running()
        stray = [entry for entry in console_entries(chromium)
                 if "ERR_CONNECTION_REFUSED" not in json.dumps(entry)]
        self.assertEqual(stray, [], "nothing in the console but the server that is gone")


class FromAFile(Session):
    def test_chromium_says_in_one_line_that_it_must_be_served(self):
        # Chromium reads no file beside a page opened from one: the program
        # cannot load, and the page says how to serve it.
        self.chromium = self.browser()
        self.scale = 1.0
        self.chromium.open("file://" + os.path.abspath(os.path.join(OPTIONS.site, "index.html")))
        lines = wait_until(lambda: self.text_lines() != [""] and self.text_lines(), 5, "the line")
        self.assertEqual(lines, [SERVE_LINE])
        self.assertEqual(self.chromium.evaluate("document.querySelectorAll('canvas').length"), 0)
        shot = self.chromium.screenshot()
        self.assertEqual(shot.pixel(shot.width - 1, shot.height - 1), BLACK)

    def text_lines(self):
        return self.chromium.evaluate("document.body.innerText.trim().split('\\n')")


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
