#!/usr/bin/python3
"""The saver's preview under Wine, in a parent window made by preview_parent.exe
(the settings dialog's part): a child window filling the parent's client area
and following its size, ended with status 0 when the parent is destroyed.

--where apart: rosefall.scr /p HWND in a process of its own, as Windows runs it.
  Wine (8.0) shows nothing that a process draws in another process's window, so
  the parent reports the child it holds: the saver's, visible, at its size.
--where inside: the same preview in the parent's own process, where Wine shows
  it: the pictures pixel-exact where they fall in the parent, drops moving, and
  no blue of the parent left.

    test_preview.py --exe rosefall.scr --prefix PREFIX --wine WINE --assets DIR
                    --parent preview_parent.exe --where apart|inside
"""

import subprocess

from winecase import EXIT, START, WineCase, main

from rosefall_testing.case import OPTIONS
from rosefall_testing.images import WHITE
from rosefall_testing.waiting import wait_raining, wait_until

BLUE = (0, 0, 255)  # the parent's own background, wherever the saver does not cover it
START_SIZE = (640, 480)  # the parent's client area at first, at the screen's top-left corner
GROWN_SIZE = (800, 600)
MOVE = 0.5  # s: within which the drops move


class Parent:
    """preview_parent.exe under Wine, told what to do a line at a time; its
    answers are the lines it writes, read in turn."""

    def __init__(self, program):
        self.program = program
        self.read = 0

    def line(self, timeout=START):
        def written():
            lines = self.program.stdout().decode(errors="replace").split("\n")[:-1]
            if len(lines) <= self.read and not self.program.running():
                raise AssertionError(f"the parent ended with status {self.program.process.returncode} "
                                     f"without a line more; stderr: {self.program.stderr()!r}")
            return lines[self.read:self.read + 1]

        said, = wait_until(written, timeout, "a line from the parent")
        self.read += 1
        return said.strip()

    def tell(self, line):
        self.program.write_line(line)

    def child(self):
        self.tell("report")
        return self.line()


class Preview(WineCase):
    def test_fills_the_parent_and_ends_with_it(self):
        display = self.screen()
        inside = OPTIONS.where == "inside"
        parent = Parent(self.wine_program(display, OPTIONS.parent, args=["--inside"] if inside else [],
                                          stdin=subprocess.PIPE))
        (self.inside if inside else self.apart)(display, parent)
        self.assert_exit(parent.program, 0, EXIT)

    def apart(self, display, parent):
        hwnd = parent.line()
        self.assertTrue(hwnd.isdigit(), f"the parent said {hwnd!r}")
        saver = self.wine_program(display, args=["/p", hwnd])

        def child_fills(size):
            return parent.child() == "child RosefallForm %d %d visible" % size  # the scene window's class

        wait_until(lambda: child_fills(START_SIZE), START, "the saver's child filling the parent's %dx%d" % START_SIZE)
        parent.tell("size %d %d" % GROWN_SIZE)
        wait_until(lambda: child_fills(GROWN_SIZE), EXIT, "the child to follow the parent to %dx%d" % GROWN_SIZE)
        self.assert_running(saver)
        parent.tell("destroy")
        _, stderr = self.assert_exit(saver, 0, EXIT)
        self.assertEqual(stderr, "", "wrote to stderr")

    def inside(self, display, parent):
        first = self.covering_scene(display, parent.program, START_SIZE, START)
        self.keep(first, "saver-preview")
        wait_until(lambda: display.screenshot().rgb != first.rgb, MOVE, "the drops to move")
        parent.tell("size %d %d" % GROWN_SIZE)
        grown = self.covering_scene(display, parent.program, GROWN_SIZE, EXIT)
        self.keep(grown, "saver-preview-grown")
        parent.tell("destroy")
        self.assertEqual(parent.line(EXIT), "saver ended 0", "the saver's status")

    def covering_scene(self, display, program, size, timeout):
        """The first screenshot where the saver covers the parent's client area of
        a size: no blue left, the pictures pixel-exact where they fall within it,
        and some drops. What was wrong the last time goes into the failure, and
        its screenshot is kept."""
        def seen(shot):
            colours = shot.crop(0, 0, *size).colours()
            return colours.get(BLUE, 0), colours.get(WHITE, 0), self.panel_mismatches(shot, within=size)

        def covered(shot):
            blue, white, mismatches = seen(shot)
            return not blue and white and not mismatches

        def why_not(shot):
            self.keep(shot, "saver-preview-%dx%d-wrong" % size)
            blue, white, mismatches = seen(shot)
            return f"{blue} blue pixels, {white} drop pixels, pictures wrong: {mismatches}"

        return wait_raining(display.screenshot, covered, timeout, program, why_not,
                            "the scene in the parent's %dx%d" % size)[0]


if __name__ == "__main__":
    main("--parent", "--where")
