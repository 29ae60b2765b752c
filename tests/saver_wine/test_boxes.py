#!/usr/bin/python3
"""rosefall.scr's answers that are no scene, under Wine: the settings (/c, or no
argument) in one box saying there are none, status 0; a bad or missing window
number, or an argument the system never sends, in one error box and on stderr,
status 1; a password request (/a) refused with status 1 and nothing shown. No
case opens the saver's own window.

    test_boxes.py --exe rosefall.scr --prefix PREFIX --wine WINE
"""

import subprocess

import saver_run
from saver_run import harness
from harness import check

BOX_TITLE = "rosefall"
# The arguments, whether a box comes, the status, and what stderr must say ("" for nothing).
CASES = [
    ([], True, 0, ""),
    (["/c"], True, 0, ""),
    (["/c:77"], True, 0, ""),
    (["/p", "999999"], True, 1, "rosefall.scr: there is no window 999999 to draw the preview in"),
    (["/p"], True, 1, "rosefall.scr: /p needs the number of the window to draw the preview in"),
    (["/p:abc"], True, 1, "rosefall.scr: not a window number: \"abc\""),
    (["/x"], True, 1, "rosefall.scr: unknown argument \"/x\""),
    (["/a"], False, 1, ""),
]


def dismiss(screen, saver):
    """Presses Return in the box, as a person at the keyboard would; the status
    once the saver has ended, else None. Wine may map the box's X window anew
    while it settles, so it is looked up again for each try."""
    if saver.process.poll() is not None:
        return ("ended", saver.process.returncode)
    boxes = screen.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % BOX_TITLE]).split()
    for box in boxes[:1]:
        check(not screen.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"]).split(),
              "the saver's window is up beside the box")
        screen.run(["xdotool", "windowactivate", "--sync", box])
        screen.run(["xdotool", "key", "Return"])
    try:
        return ("ended", saver.process.wait(0.5))
    except subprocess.TimeoutExpired:
        return None


def one(screen, args, arguments, box, status, line):
    with saver_run.Saver(screen, args, arguments, title=BOX_TITLE if box else None) as saver:
        if box:
            ended = harness.wait_for("the box to be dismissed", lambda: dismiss(screen, saver), harness.EXIT_DEADLINE)[1]
        else:
            ended = saver.wait_exit()
        said = saver.stderr().strip()
        check(ended == status, "ended with status %d, not %d" % (ended, status))
        check(said == line, "stderr says %r, not %r" % (said, line))


def test():
    args = harness.options()
    with harness.Screen() as screen:
        for arguments, box, status, line in CASES:
            try:
                one(screen, args, arguments, box, status, line)
            except harness.Failure as failure:
                raise harness.Failure("%s: %s" % (arguments, failure))


if __name__ == "__main__":
    harness.main(test)
