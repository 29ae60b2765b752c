#!/usr/bin/python3
"""rosefall.scr /s under Wine in Xvfb: how it keeps time, beside rosefall.exe in
the same run.

    bench/wine/saver.py --scr build/windows/scene/rosefall.scr --exe build/windows/scene/rosefall.exe
                        [--prefix DIR] [--seconds 10]

Prints the tick rate of each, counted from the drops as bench.py counts it, and
the saver's CPU (its processes and the prefix's wineserver) in per cent of one
core. The saver should tick 64 times a second, as the program does.
"""

import argparse
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
import bench  # noqa: E402  (the program's benchmark: its prefix, its clock of the drops)
from rosefall_testing.display import Display, WindowManager  # noqa: E402  (the tests' X screen and Wine runner)
from rosefall_testing.program import WineProgram  # noqa: E402


def measure(display, args, seconds, program):
    """The tick rate over seconds and the CPU before it, once the first frame is on the screen."""
    started = time.monotonic()
    bench.first_frame(display, started, args.assets)
    time.sleep(1.0)  # past start-up
    roles = bench.wine_processes(args.prefix)
    ours = [pid for pid in roles["program"] + roles["helpers"] if program in open("/proc/%d/cmdline" % pid).read()]
    usage = bench.cpu_usage({"program": ours + roles["wineserver"]}, seconds)["program"]
    rate, shots = bench.tick_rate(display, seconds)
    return rate, shots, usage


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix", help="an initialised prefix; default: a fresh one")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--assets", default=os.path.join(HERE, "..", "..", "assets"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        if not args.prefix:
            args.prefix = os.path.join(scratch, "prefix")
            bench.make_prefix(args.wine, args.prefix)
        args.prefix = os.path.abspath(args.prefix)
        with Display(bench.SCREEN) as display, WindowManager(display):
            for name, path, arguments in (("rosefall.scr /s", args.scr, ["/s"]), ("rosefall.exe", args.exe, [])):
                with WineProgram(display, args.wine, args.prefix, path, arguments) as program:
                    program.wait_window(bench.START)
                    rate, shots, usage = measure(display, args, args.seconds, os.path.basename(path))
                print("%-16s tick rate %.2f per second (%d screenshots), CPU %.1f %% of one core" %
                      (name + ":", rate, shots, usage))


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        sys.exit("bench: %s" % failure)
