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

import select
import subprocess
import time

import saver_run
from saver_run import harness
from harness import check

BLUE = (0, 0, 255)  # the parent's own background, wherever the saver does not cover it
START_SIZE = (640, 480)
GROWN_SIZE = (800, 600)


class Parent:
    """preview_parent.exe, with its window made."""

    def __init__(self, screen, args, options):
        env = screen.env(WINEPREFIX=args.prefix, WINEDEBUG="-all")
        self.process = subprocess.Popen([args.wine, args.parent] + options, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def line(self, deadline=harness.START_DEADLINE):
        ready, _, _ = select.select([self.process.stdout], [], [], deadline)
        check(ready, "the parent said nothing")
        return self.process.stdout.readline().strip()

    def tell(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def child(self):
        self.tell("report")
        return self.line()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class SceneWatch:
    """Whether the parent's client area of a size is covered by the saver: no
    blue left, the pictures pixel-exact where they fall within it, and some
    drops. What was wrong the last time goes into the failure."""

    def __init__(self, screen, images, size):
        self.screen, self.images, self.size = screen, images, size
        self.wrong = "nothing looked at"

    def __call__(self):
        shot = self.screen.shot()
        width, height = self.size
        blue = white = 0
        for y in range(height):
            row = shot.rgb[y * shot.width * 3:(y * shot.width + width) * 3]
            blue += sum(1 for x in range(0, width * 3, 3) if row[x:x + 3] == bytes(BLUE))
            white += sum(1 for x in range(0, width * 3, 3) if row[x:x + 3] == bytes(harness.WHITE))
        wrong = saver_run.panel_mismatches(shot, self.images, within=self.size)
        self.wrong = "%d blue pixels, %d drop pixels, pictures wrong at %s" % (blue, white, wrong)
        return (not blue and white > 0 and not wrong) and shot

    def wait(self, deadline):
        try:
            return harness.wait_for("the scene in the parent's %dx%d" % self.size, self, deadline)
        except harness.Failure as failure:
            raise harness.Failure("%s: %s" % (failure, self.wrong))


def child_fills(parent, size):
    return parent.child() == "child RosefallSaver %d %d visible" % size


def apart(screen, args, parent):
    hwnd = parent.line()
    check(hwnd.isdigit(), "the parent said %r" % hwnd)
    with saver_run.Saver(screen, args, ["/p", hwnd], title=None) as saver:
        harness.wait_for("the saver's child filling the parent's %dx%d" % START_SIZE,
                         lambda: child_fills(parent, START_SIZE), harness.START_DEADLINE)
        parent.tell("size %d %d" % GROWN_SIZE)
        harness.wait_for("the child to follow the parent to %dx%d" % GROWN_SIZE,
                         lambda: child_fills(parent, GROWN_SIZE), harness.EXIT_DEADLINE)
        check(saver.running(), "the saver ended by itself")
        parent.tell("destroy")
        status = saver.wait_exit()
        check(status == 0, "ended with status %d, not 0, when the parent went" % status)
        check(not saver.stderr(), "wrote to stderr")


def inside(screen, args, parent):
    images = saver_run.pictures(args.assets)
    first = SceneWatch(screen, images, START_SIZE).wait(harness.START_DEADLINE)
    screen.save(first, "saver-preview")
    time.sleep(0.5)
    check(screen.shot().rgb != first.rgb, "the drops did not move")
    parent.tell("size %d %d" % GROWN_SIZE)
    grown = SceneWatch(screen, images, GROWN_SIZE).wait(harness.EXIT_DEADLINE)
    screen.save(grown, "saver-preview-grown")
    parent.tell("destroy")
    check(parent.line(harness.EXIT_DEADLINE) == "saver ended 0", "the saver did not end with status 0")


def test():
    args = harness.options([("--parent", "preview_parent.exe"), ("--where", "apart or inside")])
    with harness.Screen() as screen:
        parent = Parent(screen, args, ["--inside"] if args.where == "inside" else [])
        try:
            (inside if args.where == "inside" else apart)(screen, args, parent)
            check(parent.process.wait(harness.EXIT_DEADLINE) == 0, "the parent failed")
        finally:
            parent.close()
            env = screen.env(WINEPREFIX=args.prefix)
            subprocess.run([harness.wineserver(args.wine), "-k"], env=env, capture_output=True)
            subprocess.run([harness.wineserver(args.wine), "-w"], env=env, capture_output=True)


if __name__ == "__main__":
    harness.main(test)
