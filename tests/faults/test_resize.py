"""The screen changes size under the running program, by a mode switch (as a
monitor change does) or by the framebuffer alone, with and without a window
manager. The window must follow the screen; the drops must fall to the new
bottom and wrap there, and land only inside the new bounds; the program must
survive growing and shrinking and still end on a click."""
import statistics
import time

from faultcase import FaultCase, main, slack

from rosefall_testing.waiting import WaitTimeout, wait_until

LARGEST = (1280, 1024)  # Xvfb cannot grow past the size it started with
# Below this many pixels the pictures and the edges hide too many drops to count.
SMALLEST_COUNTED = 320 * 240


class ScreenResized(FaultCase):
    # (case, window manager, how, sizes the screen goes through; the first is
    # the one the program starts on)
    CASES = [
        ("grow, managed", True, "mode", [(800, 600), (1280, 1024)]),
        ("shrink, managed", True, "mode", [(1280, 1024), (640, 480)]),
        ("shrink then grow, managed", True, "mode", [(1024, 768), (640, 480), (1280, 1024)]),
        ("grow, unmanaged", False, "mode", [(800, 600), (1280, 1024)]),
        ("shrink, unmanaged", False, "mode", [(1280, 1024), (640, 480)]),
        ("framebuffer shrink then grow, managed", True, "fb", [(1280, 1024), (800, 600), (1280, 1024)]),
        ("framebuffer shrink then grow, unmanaged", False, "fb", [(1280, 1024), (800, 600), (1280, 1024)]),
        # Far smaller than the pictures, then back.
        ("down to 8x8 and back, managed", True, "mode", [(1024, 768), (8, 8), (1024, 768)]),
        ("down to 8x8 and back, unmanaged", False, "mode", [(1024, 768), (8, 8), (1024, 768)]),
    ]

    def test_follows_the_screen(self):
        self.run_cases(self.CASES, self.check_resized)

    def check_resized(self, managed, how, sizes):
        desktop = self.desktop(LARGEST, window_manager=False)
        if sizes[0] != LARGEST:
            desktop.resize(*sizes[0], method=how)
        if managed:
            self.window_manager(desktop)
        program = self.started(desktop)
        self.assert_covers_screen(desktop, program)
        before = self.drop_count(desktop, program)

        previous = sizes[0]
        for size in sizes[1:]:
            desktop.resize(*size, method=how)
            self.wait_covers_screen(desktop, program, f"the window to follow the screen to {size[0]}x{size[1]}")
            self.assertTrue(program.running(), f"the program ended when the screen became {size}")
            self.assert_covers_screen(desktop, program)
            self.assert_raining(desktop, program, lambda scene: self.assert_inside(scene, size))
            if size[0] > previous[0] or size[1] > previous[1]:
                self.wait_drops_in_new_area(desktop, program, previous)
            elif size[0] * size[1] >= SMALLEST_COUNTED:
                self.assert_all_drops_visible(desktop, program, before, size)
            previous = size
        self.click_to_end(desktop, program)

    def assert_inside(self, scene, size):
        outside = [(x, y) for x, y in scene.drops if x >= size[0] or y >= size[1]]
        self.assertEqual(outside, [], f"drops outside the {size[0]}x{size[1]} screen")

    def drop_count(self, desktop, program, shots=5):
        counts = []
        for _ in range(shots):
            counts.append(self.scene(desktop, program).drop_count())
            time.sleep(0.2)
        return statistics.median(counts)

    def wait_drops_in_new_area(self, desktop, program, old):
        """Drops that fall past the old bottom, and drops wrapped to x past the old
        right edge: the program uses the new height and width."""
        found = {"below": False, "right": False}

        def both():
            for x, y in self.scene(desktop, program).drops:
                found["below"] |= y >= old[1]
                found["right"] |= x >= old[0]
            return all(found.values())

        try:
            wait_until(both, slack(15), "drops in the screen's new area", 0.3)
        except WaitTimeout:
            self.fail(f"after the screen grew from {old[0]}x{old[1]}, drops never reached the new area "
                      f"(below the old bottom: {found['below']}, right of the old edge: {found['right']}): "
                      "the drops still wrap at the old size")

    def assert_all_drops_visible(self, desktop, program, before, size):
        """After a shrink every drop falls inside the new screen: a drop below the
        new bottom wraps at once, to an x inside the new width. Drops still moving
        in the old, larger field would be off screen most of the time, for good;
        so the count is taken until it is back, for as long as a loaded machine
        may need, not once at a guess."""
        counts = []

        def enough():
            counts.append(self.drop_count(desktop, program))
            return counts[-1] >= 0.6 * before

        try:
            wait_until(enough, slack(13), "the drops to fall inside the new screen", 0.3)
        except WaitTimeout:
            self.fail(f"after the shrink to {size[0]}x{size[1]} at most {max(counts)} drops are visible, "
                      f"{before} before it: the drops still fall in the old, larger field")
        print(f"drops visible before the shrink: {before}, after it to {size[0]}x{size[1]}: {counts}")


if __name__ == "__main__":
    main()
