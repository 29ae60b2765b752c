#!/usr/bin/python3
"""A close asked by the system (WM_CLOSE, as from the taskbar or Alt+F4) or the
end of the session (WM_ENDSESSION) ends the program with status 0.

    test_close.py --exe rosefall.exe --prefix PREFIX --wine WINE --helper poke.exe --how close|endsession
"""

import subprocess

import harness
from harness import check


def test():
    args = harness.options([("--helper", "poke.exe"), ("--how", "close or endsession")])
    with harness.Screen() as screen, harness.Program(screen, args) as program:
        env = screen.env(WINEPREFIX=args.prefix, WINEDEBUG="-all")
        poked = subprocess.run([args.wine, args.helper, args.how], env=env, capture_output=True, text=True,
                               timeout=30)
        check(poked.returncode == 0, "could not send the %s: %s" % (args.how, poked.stdout.strip()))
        status = program.wait_exit()
        check(status == 0, "ended with status %d" % status)


if __name__ == "__main__":
    harness.main(test)
