#!/usr/bin/python3
"""Runs a Windows test program under Wine on an X screen of its own, for tests
that make real windows, which Wine makes only on a display; its status is the
program's.

    on_display.py --wine WINE --prefix PREFIX PROGRAM.exe [ARGS...]
"""

import argparse
import os
import subprocess
import sys

from rosefall_testing.display import Display
from rosefall_testing.program import WineServer

SCREEN = (1024, 768)
DEADLINE = 120  # s


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    display = Display(SCREEN)
    try:
        server = WineServer(args.wine, args.prefix, display).start()
        try:
            env = dict(display.env, WINEPREFIX=os.path.abspath(args.prefix), WINEDEBUG="-all")
            return subprocess.run([args.wine, *args.program], env=env, stdin=subprocess.DEVNULL,
                                  timeout=DEADLINE).returncode
        finally:
            server.stop()
    finally:
        display.close()


if __name__ == "__main__":
    sys.exit(main())
