#!/usr/bin/python3
"""rosefall.scr /s under Wine: a window over the whole screen at its geometry,
the pointer hidden, the pictures pixel-exact and drops moving, ended with
status 0 by the user's first sign of life, and not by the jitter of a mouse
left alone; with --end displays, it first follows the screen to a new size.

    test_screen.py --exe rosefall.scr --prefix PREFIX --wine WINE --assets DIR
                   --end key|button1|button3|move|jitter|displays
"""

import time

import saver_run
from saver_run import harness
from harness import check

SETTLE = 2.0      # seconds for the first frames after the window appears
JITTER_WATCH = 2.0  # how long a jittering pointer must leave the saver running
JITTER = [(1, 0), (-1, 1), (0, -1), (1, 1), (-1, -1)]
SMALLER = (800, 600)  # a mode of Xvfb's screen, for --end displays


def moving_scene(screen, images):
    first = screen.shot()
    screen.save(first, "saver-screen")
    check(saver_run.panels_shown(first, images), "the pictures are not shown pixel-exact at their places")
    time.sleep(0.5)
    check(screen.shot().rgb != first.rgb, "the drops did not move")


def test():
    args = harness.options([("--end", "what the user does: key, button1, button3, move, jitter or displays")])
    images = saver_run.pictures(args.assets)
    with harness.Screen() as screen:
        # The pointer rests in the middle of the screen when the saver starts.
        screen.run(["xdotool", "mousemove", "--sync", "512", "384"], True)
        check(saver_run.pointer_shown(screen.display), "the pointer is hidden before the saver starts")
        with saver_run.Saver(screen, args, ["/s"]) as saver:
            info = screen.run(["xwininfo", "-id", saver.window])
            check("-geometry %dx%d+0+0" % screen.size in info, "not at the screen's geometry:\n" + info)
            # Windows gives the saver it starts the foreground; openbox keeps the
            # focus from a window that Wine maps without a user time, so the test
            # hands it over as the system would.
            screen.run(["xdotool", "windowactivate", "--sync", saver.window], True)
            time.sleep(SETTLE)
            check(not saver_run.pointer_shown(screen.display), "the pointer shows over the saver")
            moving_scene(screen, images)
            if args.end == "jitter":
                end = time.monotonic() + JITTER_WATCH
                while time.monotonic() < end:
                    for dx, dy in JITTER:
                        screen.run(["xdotool", "mousemove_relative", "--sync", "--", str(dx), str(dy)], True)
                        time.sleep(0.05)
                check(saver.running(), "a pointer jittering by a pixel ended the saver")
                moving_scene(screen, images)
                screen.run(["xdotool", "key", "space"], True)
            elif args.end == "displays":
                # The screen changes size under the saver, as when a monitor goes:
                # Xvfb's output is switched to a mode of that size, made for it.
                mode = "%dx%d" % SMALLER
                width, height = SMALLER
                timings = [str(v) for v in (60, width, width + 1, width + 2, width + 3,
                                            height, height + 1, height + 2, height + 3)]
                screen.run(["xrandr", "--newmode", mode] + timings, True)
                screen.run(["xrandr", "--addmode", "screen", mode], True)
                screen.run(["xrandr", "--output", "screen", "--mode", mode], True)
                screen.size = SMALLER
                harness.wait_for("the saver to cover the %dx%d screen" % SMALLER,
                                 lambda: "-geometry %dx%d+0+0" % SMALLER in screen.run(["xwininfo", "-id", saver.window]),
                                 harness.EXIT_DEADLINE)
                check(saver.running(), "the saver ended when the screen changed")
                moving_scene(screen, images)
                screen.run(["xdotool", "key", "space"], True)
            elif args.end == "key":
                screen.run(["xdotool", "key", "space"], True)
            elif args.end.startswith("button"):
                screen.run(["xdotool", "click", args.end[len("button"):]], True)
            else:
                screen.run(["xdotool", "mousemove_relative", "--sync", "40", "30"], True)
            status = saver.wait_exit()
            check(status == 0, "ended with status %d, not 0" % status)
            check(not saver.stderr(), "wrote to stderr")


if __name__ == "__main__":
    harness.main(test)
