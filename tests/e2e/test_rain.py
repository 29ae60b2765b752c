"""What the screen shows: black, the panels, and at most 50 tiny white drops that
fall; and how it recovers when another client takes the focus or covers it."""

from rosefall_testing import panels
from rosefall_testing.case import DesktopCase, main
from rosefall_testing.images import WHITE, Rect, clusters
from rosefall_testing.waiting import wait_raining, wait_until

SCREEN = (1280, 800)
PANELS = panels.places()
MAX_DROPS = 50
# A drop is at most 3 pixels across, and two that touch span at most 6. Drops
# that wrapped in the same tick fall on in one row, so any number of them may
# touch side by side there, one drop high.
ONE_DROP = 3
MAX_DROP_BOX = 6
# Pixels lit in two frames a few ticks apart: only where two drops cross. A drop
# that was never erased would stay lit for good.
MAX_LEFT_LIT = 5
START = 15.0  # s


class Rain(DesktopCase):
    def assert_rain(self, image):
        lit = image.lit(PANELS)
        self.assertTrue(lit, "no drops at all")
        colours = {image.pixel(x, y) for x, y in lit}
        self.assertEqual(colours, {WHITE}, "the surface shows only black and white")
        boxes = clusters(lit)
        self.assertLessEqual(len(boxes), MAX_DROPS)
        for box in boxes:
            in_a_row = box.height <= ONE_DROP
            self.assertTrue(in_a_row or max(box.width, box.height) <= MAX_DROP_BOX, f"a drop too big: {box}")
        return lit

    def test_tiny_white_drops_fall_over_the_whole_height(self):
        display = self.display(SCREEN)
        program = self.started(display)
        first, _ = wait_raining(display.screenshot, lambda shot: shot.drops(PANELS), 15, program)
        lit = self.assert_rain(first)
        quarters = {y * 4 // SCREEN[1] for _, y in lit}
        self.assertEqual(quarters, {0, 1, 2, 3}, "drops are spread over the whole height from the start")
        # Nothing is left behind where a drop was: once the drops have fallen on,
        # a pixel still lit in both frames would be a drop that was never erased.
        moved_on = lambda a, b: len(a[1] & b[1]) <= MAX_LEFT_LIT  # noqa: E731
        second = self.wait_for_frames(display, program, PANELS, frames=2, accept=moved_on)[-1][0]
        self.assertNotEqual(lit, self.assert_rain(second), "the drops move")


class OtherClients(DesktopCase):
    def start_clock(self, display, geometry):
        clock = self.program(display, ["xclock", "-geometry", geometry, "-update", "1"], title="xclock")
        return clock, clock.wait_window(START)

    def test_focus_going_elsewhere_and_back_leaves_it_raining(self):
        display = self.display(SCREEN)
        program = self.started(display)
        _, clock_window = self.start_clock(display, "200x200+900+500")
        for target in (program.window, clock_window, program.window):
            display.xdotool("windowfocus", "--sync", target)
            self.wait_for_frames(display, program, PANELS)
        # The press that gives the window the focus back is a click too.
        display.xdotool("windowfocus", "--sync", clock_window)
        display.click(600, 200)
        self.assert_exit(program, 0, 2.0)

    def test_an_uncovered_area_is_black_then_rains_again(self):
        display = self.display(SCREEN)
        program = self.started(display)
        area = (600, 150, 300, 300)
        clock, clock_window = self.start_clock(display, "300x300+600+150")
        # Focus elsewhere takes the window out of the full-screen layer, so the
        # clock can come above it.
        display.xdotool("windowfocus", "--sync", clock_window)
        display.xdotool("windowraise", clock_window)
        wait_until(lambda: len(display.screenshot().crop(*area).lit()) > 1000, START, "the clock covering the area")
        clock.close()
        wait_until(lambda: not display.windows("xclock"), START, "xclock gone")
        inner = display.screenshot().crop(*area)
        left = inner.lit()
        self.assertLessEqual(len(left), 40, "what the clock showed is gone: black but for new drops")
        self.assertEqual({inner.pixel(x, y) for x, y in left} - {WHITE}, set())
        wait_raining(display.screenshot, lambda shot: any(Rect(*area).contains(x, y) for x, y in shot.lit(PANELS)),
                     START, program, what="drops in the uncovered area")
        self.assert_running(program)


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--short-wm")
