"""What every fault test shares, on top of the shared desktop (rosefall_testing):
a root painted a colour the program never draws, the program under a tracer or
with the sanitizer's options if asked, and the checks that say the program is
alive and well (it covers the screen, it rains, a click ends it with status 0)
or that it ended cleanly (by its own exit, no core file, nothing left running).

Run a test file as: PYTHONPATH=tests/support python3 test_x.py
--program build/default/scene/rosefall [--sanitized] [unittest options].
"""
from __future__ import annotations

import os
import time
from dataclasses import dataclass

from rosefall_testing import case
from rosefall_testing.case import DesktopCase
from rosefall_testing.images import WHITE, Image, Rect, clusters
from rosefall_testing.waiting import wait_raining, wait_until

# Options for the sanitizer runtime of the program, by variable (ASAN_OPTIONS,
# LSAN_OPTIONS), each a dict of option to value; used only when sanitized().
SANITIZER_OPTIONS: dict[str, dict[str, str]] = {}


def sanitized() -> bool:
    """Whether the program is the sanitizer build (--sanitized): start-up is slower."""
    return case.OPTIONS.sanitized


# The root is painted this colour, which the program never draws: wherever it
# shows, the program's window does not cover the screen.
ROOT_COLOUR = (0x20, 0x30, 0x40)


def slack(seconds: float) -> float:
    """A start-up or settling allowance, longer where the program is instrumented."""
    return seconds * (4 if sanitized() else 1)


@dataclass
class Scene:
    """What a screenshot says about the program's screen, outside its pictures."""
    drops: set  # white pixels: drops
    uncovered: int  # pixels of the root showing through
    stray: dict  # pixels of any other colour, by colour, outside the pictures

    def drop_count(self) -> int:
        """The drops as groups of white pixels that touch."""
        return len(clusters(self.drops))


def read_scene(image: Image, pictures: list[Rect]) -> Scene:
    drops, stray, uncovered = set(), {}, 0
    for x, y in image.lit(pictures):
        colour = image.pixel(x, y)
        if colour == WHITE:
            drops.add((x, y))
        elif colour == ROOT_COLOUR:
            uncovered += 1
        else:
            stray[colour] = stray.get(colour, 0) + 1
    return Scene(drops, uncovered, stray)


def click_point(display, pictures: list[Rect]) -> tuple[int, int]:
    """A point on the black surface, clear of the pictures and of the edges."""
    width, height = display.screen_size()
    for x, y in ((width - 20, 20), (width // 2, 20), (width - 20, height - 20), (20, 20)):
        if not any(r.contains(x, y) for r in pictures):
            return x, y
    raise AssertionError("no free point to click")


class FaultCase(DesktopCase):
    """A test with its own desktops; everything it starts is ended after it."""

    def desktop(self, size=(1024, 768), window_manager=True, depth=24, randr=True):
        display = self.display(size, window_manager=False, depth=depth, randr=randr)
        display.set_root(ROOT_COLOUR)
        if window_manager:
            self.window_manager(display)
        return display

    def program(self, display, args: tuple = (), wrapper: tuple = (), env: dict | None = None, **options):
        """The program with args, under wrapper (a tracer, say), with the
        sanitizer's options added to its environment."""
        env = dict(display.env if env is None else env)
        if sanitized():
            for variable, given_options in SANITIZER_OPTIONS.items():
                given = [part for part in env.get(variable, "").split(":") if part]
                env[variable] = ":".join(given + [f"{k}={v}" for k, v in given_options.items()])
        return super().program(display, [*wrapper, case.OPTIONS.program, *args], env=env, **options)

    def started(self, display, **options):
        program = self.program(display, **options)
        program.wait_window(slack(15))
        self.raining_scene(display, program)
        return program

    # -- looking at the program -------------------------------------------

    def pictures(self, display, program):
        return display.children(program.window)

    def scene(self, display, program) -> Scene:
        return read_scene(display.screenshot(), self.pictures(display, program))

    def raining_scene(self, display, program, timeout: float | None = None) -> Scene:
        """The scene of the first screenshot with drops on it."""
        def rain(shot):
            scene = read_scene(shot, self.pictures(display, program))
            return scene if scene.drops else None

        def why_not(shot):
            stray = read_scene(shot, self.pictures(display, program)).stray
            colours = sorted(stray.items(), key=lambda item: -item[1])[:5]
            return (f"no white drops on the screen; the commonest other colours outside the pictures, "
                    f"as (r, g, b) and pixel count: {colours}")

        return wait_raining(display.screenshot, rain, timeout or slack(10), program, why_not, interval=0.2)[1]

    def covers_screen(self, display, program) -> bool:
        rect, viewable = display.geometry(program.window)
        return viewable and rect == (0, 0, *display.screen_size())

    def wait_covers_screen(self, display, program, what: str):
        wait_until(lambda: self.covers_screen(display, program), slack(5), what, 0.1)

    def assert_covers_screen(self, display, program):
        rect, viewable = display.geometry(program.window)
        self.assertTrue(viewable, "the program's window is not viewable")
        self.assertEqual(rect, (0, 0, *display.screen_size()), "the program's window does not cover the screen")

    def assert_raining(self, display, program, scene_check=None):
        """Drops on the screen, and they move: a later screenshot differs. The
        screen shows only black, white drops and the pictures."""
        first = self.raining_scene(display, program)
        second = wait_until(lambda: self._moved(display, program, first), slack(5),
                            "the drops to move: screenshots seconds apart are the same", 0.1)
        for scene in (first, second):
            self.assertEqual(scene.uncovered, 0, "the root shows through: the window does not cover the screen")
            self.assertEqual(scene.stray, {}, "colours other than black and white outside the pictures")
            if scene_check:
                scene_check(scene)
        self.assert_running(program)

    def _moved(self, display, program, first):
        self.assert_running(program)
        second = self.scene(display, program)
        return second if second.drops and second.drops != first.drops else None

    def click_to_end(self, display, program, deadline: float = 2.0) -> float:
        """Clicks the black surface; the program must end with status 0 and say nothing."""
        x, y = click_point(display, self.pictures(display, program))
        started = time.monotonic()
        display.click(x, y)
        status = program.ended_within(slack(deadline))
        self.assertIsNotNone(status, "a click on the black surface did not end the program")
        self.assert_exit(program, 0)
        return time.monotonic() - started


def main(**flags):
    """Reads --program, --sanitized and the file's own flags (name to argparse
    options), then runs the tests."""
    case.main(program=dict(required=True, type=os.path.abspath), sanitized=dict(action="store_true"), **flags)
