"""What the screen shows: black, the panels, and at most 50 tiny white drops that
fall; and how it recovers when another client takes the focus or covers it."""

import time
import unittest

import xsession
from xsession import SCREEN, Desktop, clusters, inside, lit_pixels

PANELS = [(216, 432, 297, 129), (32, 368, 177, 209)]  # at 96 dpi
MAX_DROPS = 50
MAX_DROP_BOX = 6  # a drop is at most 3 pixels across; two side by side span 6


def drops(image):
    return lit_pixels(image, skip=PANELS)


class Rain(unittest.TestCase):
    def assert_rain(self, image):
        lit = drops(image)
        self.assertTrue(lit, "no drops at all")
        colours = {image.pixel(x, y) for x, y in lit}
        self.assertEqual(colours, {xsession.WHITE}, "the surface shows only black and white")
        boxes = clusters(lit)
        self.assertLessEqual(len(boxes), MAX_DROPS)
        for box in boxes:
            self.assertLessEqual(max(box[2], box[3]), MAX_DROP_BOX, f"a drop too big: {box}")
        return lit

    def test_tiny_white_drops_fall_over_the_whole_height(self):
        desktop = Desktop(self)
        desktop.start_rosefall()
        first = desktop.screenshot()
        lit = self.assert_rain(first)
        quarters = {y * 4 // SCREEN[1] for _, y in lit}
        self.assertEqual(quarters, {0, 1, 2, 3}, "drops are spread over the whole height from the start")
        time.sleep(0.1)
        second = self.assert_rain(desktop.screenshot())
        self.assertNotEqual(lit, second, "the drops move")
        # Nothing is left behind where a drop was: a pixel lit in both frames
        # would be a drop that was never erased.
        self.assertLessEqual(len(lit & second), 5)


class OtherClients(unittest.TestCase):
    def start_clock(self, desktop, geometry):
        clock = desktop.spawn(["xclock", "-geometry", geometry, "-update", "1"])
        xsession.wait_until(lambda: desktop.run(["xdotool", "search", "--onlyvisible", "--class", "XClock"],
                                                check=False).strip(), xsession.START_DEADLINE, "xclock")
        return clock

    def test_focus_going_elsewhere_and_back_leaves_it_raining(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        window = desktop.window_id()
        clock = self.start_clock(desktop, "200x200+900+500")
        clock_window = desktop.run(["xdotool", "search", "--onlyvisible", "--class", "XClock"]).split()[0]
        for target in (window, clock_window, window):
            desktop.xdotool("windowfocus", "--sync", target)
            desktop.expect_running(program, settle=0.2)
            before = drops(desktop.screenshot())
            time.sleep(0.1)
            self.assertNotEqual(before, drops(desktop.screenshot()), "still raining")
        # The press that gives the window the focus back is a click too.
        desktop.xdotool("windowfocus", "--sync", clock_window)
        desktop.click(600, 200)
        desktop.expect_exit(program, 0)
        clock.kill()

    def test_an_uncovered_area_is_black_then_rains_again(self):
        desktop = Desktop(self)
        program = desktop.start_rosefall()
        area = (600, 150, 300, 300)
        clock = self.start_clock(desktop, "300x300+600+150")
        clock_window = desktop.run(["xdotool", "search", "--onlyvisible", "--class", "XClock"]).split()[0]
        # Focus elsewhere takes the window out of the full-screen layer, so the
        # clock can come above it.
        desktop.xdotool("windowfocus", "--sync", clock_window)
        desktop.xdotool("windowraise", clock_window)
        xsession.wait_until(lambda: len(lit_pixels(desktop.screenshot().crop(*area))) > 1000,
                            xsession.START_DEADLINE, "the clock covering the area")
        clock.kill()
        clock.wait()
        xsession.wait_until(lambda: not desktop.run(["xdotool", "search", "--onlyvisible", "--class", "XClock"],
                                                    check=False).strip(), xsession.START_DEADLINE, "xclock gone")
        uncovered = desktop.screenshot()
        inner = uncovered.crop(*area)
        left = lit_pixels(inner)
        self.assertLessEqual(len(left), 40, "what the clock showed is gone: black but for new drops")
        self.assertEqual({inner.pixel(x, y) for x, y in left} - {xsession.WHITE}, set())
        seen = xsession.wait_until(
            lambda: any(inside(area, x, y) for x, y in drops(desktop.screenshot())),
            xsession.START_DEADLINE, "drops in the uncovered area")
        self.assertTrue(seen)
        desktop.expect_running(program, settle=0)


if __name__ == "__main__":
    xsession.main()
