#!/usr/bin/python3
"""What the program costs on Wayland: CPU of the program and the compositor
together, under sway headless and under weston headless (desktop shell), against
the floor on the same compositor.

    bench/wayland/cpu.py [--rosefall build/default/scene/rosefall] [--before OTHER_BUILD]
                         [--floor build/bench/bench/wayland/rosefall-wayland-floor]
                         [--seconds 10] [--rounds 3]

The floor is a client of the project's own (bench/wayland/floor_client.cpp,
built by the bench preset) that shows a full-screen window of wl_shm buffers and
wakes at the same 64 Hz deadlines as the program, committing one changed pixel a
tick: what any client that shows a change each tick costs a compositor here.
The goal is the program and its compositor at most 1.5 times the floor and the
compositor, at 1920x1080.

Beside them the same client runs as `spread` (--spots 50): fifty spots of 3x3
pixels a tick at new places all over the window, each damaged as a rectangle
of its own. A tick of rain moves fifty drops, so this is the least a client
that damages only what changed pays for such a tick, whatever it draws: the
floor under the program's own figure, with no goal of its own.

Each figure comes from a fresh compositor of the size measured, with the
software renderer (pixman) and nothing else running on it; neither has a
pointer. The program, the build given with --before and the floor are
measured in turn on each compositor, in rounds (three by default), and each
figure is the median of its rounds, so that a change in the machine's load
weighs on all of them alike. CPU is the scheduler's run time from
/proc/PID/schedstat, in percent of one core, as bench/x11/cpu.py measures it.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "x11"))
from cpu import cpu_over, median, status  # noqa: E402  the X11 benchmark's readings
from rosefall_testing.program import Program  # noqa: E402
from rosefall_testing.wayland import Sway, Weston  # noqa: E402

SIZE = (1920, 1080)
GOAL = 1.5  # times the floor
SETTLE = 2.0  # s past start-up before the measurement
SPREAD_SPOTS = 50  # the drops a tick of rain moves


def compositor(kind):
    return Sway(SIZE) if kind == "sway" else Weston(SIZE)


def measure(kind, argv, seconds):
    """CPU of argv and its compositor, and argv's wakeups a second. No
    screenshot is taken: weston's makes it repaint the whole output."""
    with compositor(kind) as shown, Program(shown, argv) as client:
        time.sleep(SETTLE)
        client.assert_running()
        switches = status(client.pid, "voluntary_ctxt_switches")
        started = time.monotonic()
        cpu = cpu_over(seconds, client.pid, shown.process.pid)
        wakeups = (status(client.pid, "voluntary_ctxt_switches") - switches) / (time.monotonic() - started)
        own = cpu_over(seconds / 2, client.pid)
        client.assert_running()
        return dict(cpu=cpu[1], own=own[1], wakeups=wakeups)


def main():
    root = os.path.normpath(os.path.join(HERE, "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rosefall", default=os.path.join(root, "build", "default", "scene", "rosefall"))
    parser.add_argument("--floor", default=os.path.join(root, "build", "bench", "bench", "wayland",
                                                        "rosefall-wayland-floor"))
    parser.add_argument("--before", help="another build of the program, measured in the same rounds")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--compositors", default="sway,weston")
    args = parser.parse_args()
    for needed in (args.rosefall, args.floor):
        if not os.path.exists(needed):
            print(f"{needed} is not built (cmake --preset default and --preset bench)", file=sys.stderr)
            return 2
    print(f"{SIZE[0]}x{SIZE[1]}, software rendering; {args.rounds} interleaved rounds of {args.seconds:g} s, medians;"
          f" the machine's load average at the start: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
    subjects = {"rosefall": [args.rosefall]}
    if args.before:
        subjects["before"] = [args.before]
    subjects["floor"] = [args.floor]
    subjects["spread"] = [args.floor, "--spots", str(SPREAD_SPOTS)]
    goals_met = True
    rows = []
    for kind in args.compositors.split(","):
        runs = {name: [] for name in subjects}
        for _ in range(args.rounds):
            for name, argv in subjects.items():
                runs[name].append(measure(kind, argv, args.seconds))
        floor = median([r["cpu"] for r in runs["floor"]])
        for name in subjects:
            cpu = median([r["cpu"] for r in runs[name]])
            rows.append((kind, name, cpu, cpu / floor if floor else float("nan"),
                         median([r["own"] for r in runs[name]]), median([r["wakeups"] for r in runs[name]]),
                         ", ".join(f"{r['cpu']:.2f}" for r in runs[name])))
            if name == "rosefall":
                met = cpu <= GOAL * floor
                goals_met = goals_met and met
                print(f"{kind}: {'met   ' if met else 'MISSED'} the program and {kind} at most {GOAL:g}x the floor")
    print()
    print("| compositor | client | client + compositor, % of a core | x the floor | client alone, % | wakeups/s | rounds |")
    print("|---|---|---|---|---|---|---|")
    for kind, name, cpu, ratio, own, wakeups, spread in rows:
        print(f"| {kind} | {name} | {cpu:.2f} | {ratio:.2f} | {own:.2f} | {wakeups:.0f} | {spread} |")
    return 0 if goals_met else 1


if __name__ == "__main__":
    sys.exit(main())
