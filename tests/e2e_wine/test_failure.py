#!/usr/bin/python3
"""A run-time error in a routine: the host's one line on stderr and in an error
message box, and once the box is dismissed, exit status 1.

    test_failure.py --exe failing_program.exe --prefix PREFIX --wine WINE
"""

import subprocess

import harness
from harness import check

LINE = "rosefall: run-time error: Circle failed with status -2147467259 (0x80004005)"
BOX_TITLE = "rosefall"


def dismiss(screen, program):
    """Presses Return in the box; the status once the program has ended, else None.
    Wine may map the box's X window anew while it settles, so it is looked up
    again for each try."""
    if program.process.poll() is not None:
        return ("ended", program.process.returncode)
    box = program.find_window()
    if box:
        screen.run(["xdotool", "windowactivate", "--sync", box])
        screen.run(["xdotool", "key", "--window", box, "Return"])
    try:
        return ("ended", program.process.wait(0.5))
    except subprocess.TimeoutExpired:
        return None


def test():
    args = harness.options()
    with harness.Screen() as screen, harness.Program(screen, args, title=BOX_TITLE) as program:
        status = harness.wait_for("the box to be dismissed", lambda: dismiss(screen, program), harness.EXIT_DEADLINE)
        check(status[1] == 1, "ended with status %d, not 1" % status[1])
        stderr = program.process.stderr.read().decode(errors="replace")
        check(LINE in stderr, "stderr does not say %r: %r" % (LINE, stderr))


if __name__ == "__main__":
    harness.main(test)
