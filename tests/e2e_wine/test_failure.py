#!/usr/bin/python3
"""A run-time error in a routine: the host's one line on stderr and in an error
message box, and once the box is dismissed, exit status 1.

    test_failure.py --exe failing_program.exe --prefix PREFIX --wine WINE
"""

import harness
from harness import check

LINE = "rosefall: run-time error: Circle failed with status -2147467259 (0x80004005)"
BOX_TITLE = "rosefall"


def test():
    args = harness.options()
    with harness.Screen() as screen, harness.Program(screen, args, title=BOX_TITLE) as program:
        screen.run(["xdotool", "windowactivate", "--sync", program.window])
        program.keys("Return")
        status = program.wait_exit()
        check(status == 1, "ended with status %d, not 1" % status)
        stderr = program.process.stderr.read().decode(errors="replace")
        check(LINE in stderr, "stderr does not say %r: %r" % (LINE, stderr))


if __name__ == "__main__":
    harness.main(test)
