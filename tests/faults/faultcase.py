"""What every fault test shares: the program under test, a private desktop per
test, and the checks that say the program is alive and well (it covers the
screen, it rains, a click ends it with status 0) or that it ended cleanly.

Run a test file as: python3 test_x.py --program build/default/scene/rosefall
[--sanitized] [unittest options].
"""
from __future__ import annotations

import argparse
import os
import sys
import time
import unittest

import faultdesk
from faultdesk import FaultDesktop, Program

PROGRAM = None


class FaultCase(unittest.TestCase):
    """A test with its own desktop; everything it starts is ended after it."""

    def run_cases(self, cases, check):
        """One check per row of a table, each a subtest with a desktop of its own."""
        for name, *arguments in cases:
            with self.subTest(name):
                try:
                    check(*arguments)
                finally:
                    self.doCleanups()

    def desktop(self, size=(1024, 768), window_manager=True) -> FaultDesktop:
        return FaultDesktop(self, size=size, window_manager=window_manager)

    def program(self, desktop: FaultDesktop, **options) -> Program:
        program = Program(PROGRAM, desktop, **options)
        self.addCleanup(program.close)
        return program

    def started(self, desktop: FaultDesktop, **options) -> Program:
        program = self.program(desktop, **options)
        program.wait_window()
        self.wait_raining(desktop, program)
        return program

    # -- looking at the program -------------------------------------------

    def pictures(self, desktop: FaultDesktop, program: Program):
        return faultdesk.child_rects(desktop, program.window)

    def scene(self, desktop: FaultDesktop, program: Program) -> faultdesk.Scene:
        return faultdesk.read_scene(desktop.screenshot(), self.pictures(desktop, program))

    def wait_raining(self, desktop: FaultDesktop, program: Program, timeout: float | None = None):
        """The first screenshot with drops on it."""
        last = []

        def drops():
            self.assertTrue(program.running(), f"the program ended: {program.process.returncode}")
            last[:] = [self.scene(desktop, program)]
            return last[0] if last[0].drops else None

        try:
            return faultdesk.wait_until(drops, timeout or faultdesk.slack(10), 0.2, "drops on the screen")
        except TimeoutError:
            colours = sorted(last[0].stray.items(), key=lambda item: -item[1])[:5] if last else []
            self.fail(f"no white drops on the screen; the commonest other colours outside the pictures, "
                      f"as (r, g, b) and pixel count: {colours}")

    def covers_screen(self, desktop: FaultDesktop, program: Program) -> bool:
        rect, viewable = faultdesk.window_geometry(desktop, program.window)
        return viewable and (rect.x, rect.y, rect.width, rect.height) == (0, 0, *desktop.screen_size())

    def assert_covers_screen(self, desktop: FaultDesktop, program: Program):
        rect, viewable = faultdesk.window_geometry(desktop, program.window)
        width, height = desktop.screen_size()
        self.assertTrue(viewable, "the program's window is not viewable")
        self.assertEqual((rect.x, rect.y, rect.width, rect.height), (0, 0, width, height),
                         "the program's window does not cover the screen")

    def assert_raining(self, desktop: FaultDesktop, program: Program, scene_check=None):
        """Drops on the screen, and they move: two screenshots a moment apart differ.
        The screen shows only black, white drops and the pictures."""
        first = self.wait_raining(desktop, program)
        deadline = time.monotonic() + faultdesk.slack(5)
        while True:
            time.sleep(0.3)
            second = self.scene(desktop, program)
            if second.drops and second.drops != first.drops:
                break
            if time.monotonic() > deadline:
                self.fail("the drops do not move: two screenshots seconds apart are the same")
        for scene in (first, second):
            self.assertEqual(scene.uncovered, 0, "the root shows through: the window does not cover the screen")
            self.assertEqual(scene.stray, {}, "colours other than black and white outside the pictures")
            if scene_check:
                scene_check(scene)
        self.assertTrue(program.running())

    def click_to_end(self, desktop: FaultDesktop, program: Program, deadline: float = 2.0) -> float:
        """Clicks the black surface; the program must end with status 0 and say nothing."""
        x, y = faultdesk.click_point(desktop, self.pictures(desktop, program))
        started = time.monotonic()
        desktop.click(x, y)
        status = program.ended_within(faultdesk.slack(deadline))
        self.assertIsNotNone(status, "a click on the black surface did not end the program")
        self.assert_exit(program, 0)
        return time.monotonic() - started

    def assert_exit(self, program: Program, status: int):
        code = program.process.returncode
        self.assertGreaterEqual(code, 0, f"the program was killed by signal {-code}; stderr: {program.stderr()!r}")
        self.assertEqual(code, status, f"exit status; stderr: {program.stderr()!r}")
        self.assertEqual(program.core_files(), [], "the program left a core file")
        self.assertFalse(program.group_alive(), "a process of the program's group is still running")


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", required=True)
    parser.add_argument("--sanitized", action="store_true")
    known, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(known.program)
    faultdesk.SANITIZED = known.sanitized
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
