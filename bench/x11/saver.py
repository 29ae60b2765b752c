#!/usr/bin/python3
"""What the screen-saver hack costs under the real xscreensaver daemon, beside
the program on the same server in the same run: CPU of each (and of the server
while it draws), and the time from `xscreensaver-command -activate` to the
hack's first frame.

    bench/x11/saver.py [--saver build/default/scene/rosefall-saver]
                       [--rosefall build/default/scene/rosefall] [--seconds 10] [--activations 5]

One Xvfb at 1920x1080 with no window manager. The daemon runs as the user
nobody (it launches no hack as root) in a private home whose .xscreensaver
lists only the hack, with a copy of the hack that nobody can run (see
tests/support/rosefall_testing/xscreensaver.py). CPU is the scheduler's run
time from /proc/PID/schedstat, in percent of one core. The first frame is the
first white pixel above the panels on the screen, looked at through the
server's own GetImage, from the moment the activation command is started.

The daemon asks for a backing store (Always) on the window it gives its hacks,
and the server keeps one by drawing the whole window's tree off screen and
copying what changed: the server's share beside the hack is larger than beside
the program for that alone (the hack given a plain window with a backing store,
no daemon, costs the server as much; without one, as little as the program).
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpu  # noqa: E402  which puts the tests' shared desktop, rosefall_testing, on the path

from rosefall_testing import panels  # noqa: E402
from rosefall_testing.program import Program  # noqa: E402
from rosefall_testing.waiting import wait_raining  # noqa: E402
from rosefall_testing.xscreensaver import Daemon  # noqa: E402

SIZE = (1920, 1080)
START = 10.0  # s: the hack launched, its first frame, the program's first frame
GONE = 3.0  # s: the hack ending once unblanked
AFTER_KILL = 10.0  # s: the hack ending once its hung worker has been ended
POLL = 0.005  # s: how often the first frame is looked for


def activation_ms(display, daemon):
    """Milliseconds from the activation command to the hack's first drop."""
    started = time.monotonic()
    daemon.command("-activate")
    wait_raining(lambda: cpu.drop_band(display), cpu.white_pixel, START, what="the hack's first frame",
                 interval=POLL)
    return (time.monotonic() - started) * 1000, daemon.launched(START)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.normpath(os.path.join(here, "..", "..", "build", "default", "scene"))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--saver", default=os.path.join(build, "rosefall-saver"))
    parser.add_argument("--rosefall", default=os.path.join(build, "rosefall"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--activations", type=int, default=5)
    parser.add_argument("--panels", default=os.path.join(build, "..", "tests", "rosefall_panel_face"),
                        help="the panel tool of the build")
    args = parser.parse_args()
    panels.use_tool([args.panels])

    with cpu.server(SIZE, open_access=True) as display:  # open to nobody's daemon
        daemon = Daemon(display, args.saver)
        try:
            daemon.start()
            firsts = []
            for _ in range(args.activations):
                first, pid = activation_ms(display, daemon)
                firsts.append(first)
                daemon.deactivate(pid, GONE, AFTER_KILL)
            _, hack = activation_ms(display, daemon)
            time.sleep(1)  # past start-up
            hack_cpu = cpu.cpu_over(args.seconds, hack)[1]
            hack_with_server = cpu.cpu_over(args.seconds, hack, display.server.pid)[1]
            daemon.deactivate(hack, GONE, AFTER_KILL)

            with Program(display, [args.rosefall]) as program:
                wait_raining(lambda: cpu.drop_band(display), cpu.white_pixel, START, program,
                             what="the program's drops", interval=POLL)
                time.sleep(1)  # past start-up
                program_cpu = cpu.cpu_over(args.seconds, program.pid)[1]
                program_with_server = cpu.cpu_over(args.seconds, program.pid, display.server.pid)[1]
        finally:
            daemon.close()

    label = f"{SIZE[0]}x{SIZE[1]}"
    print(f"{label}: rosefall-saver under xscreensaver {hack_cpu:5.2f} % of a core"
          f" ({hack_with_server:.2f} % with Xvfb)")
    print(f"{label}: rosefall, same server          {program_cpu:5.2f} % of a core"
          f" ({program_with_server:.2f} % with Xvfb)")
    print(f"{label}: -activate to the first frame: median {statistics.median(firsts):.0f} ms,"
          f" {min(firsts):.0f} to {max(firsts):.0f} ms over {len(firsts)} activations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
