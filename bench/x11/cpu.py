#!/usr/bin/python3
"""What the program costs on X, against a classic screen hack on the same kind of
server: CPU of the program and the server together, the tick rate reached, the
program's wakeups, the time from start to the first frame and its peak memory.

    bench/x11/cpu.py [--rosefall build/default/scene/rosefall] [--before OTHER_BUILD]
                     [--floor build/bench/bench/x11/rosefall-floor] [--seconds 10] [--rounds 3]

Beside them it measures the floor: a client that wakes at the same 64 Hz
deadlines and sends one empty request a tick (bench/x11/floor_client.cpp, built
by the bench preset). On a virtual machine a wakeup can cost more than the
drawing, and the floor shows how much of the program's figure is that price.

Everything is measured with the pointer hidden through XFixes by another
client that stays connected meanwhile (the hidden pointer is the server's,
whoever draws): Xvfb draws the pointer in software, and every drawing under it
makes the server take the pointer off and put it back, which no real display
does. At each size the program, the build given with --before (another build
of it, to compare), the floor and the peer are measured in turn, in rounds
(three by default), and each figure is the median of its rounds, so that a
change in the machine's load weighs on all of them alike. The goal is the
program and Xvfb at most 1.25 times the floor and Xvfb.

Each figure comes from a fresh Xvfb of the size measured, with no window
manager. CPU is the scheduler's run time from /proc/PID/schedstat (percent of
one core), which the goals are checked against; utime + stime from
/proc/PID/stat is shown beside it, though at this load its clock ticks (10 ms
each, rounded per process) are too coarse to judge by. Ticks are counted from the server's
Damage reports on the window in a separate interval, so that watching does not
weigh on what is measured.
"""

import argparse
import contextlib
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from rosefall_testing import panels  # noqa: E402  the tests' display, program and bare X client
from rosefall_testing.display import Display  # noqa: E402
from rosefall_testing.program import Program  # noqa: E402
from rosefall_testing.waiting import wait_raining  # noqa: E402

SIZES = [(1920, 1080), (3840, 2160)]
PEER = "/usr/libexec/xscreensaver/starfish"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")
TICK_GAP_MS = 4  # damage reports closer than this belong to one tick


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def run_ns(pid):
    with open(f"/proc/{pid}/schedstat") as stat:
        return int(stat.read().split()[0])


def status(pid, name):
    with open(f"/proc/{pid}/status") as lines:
        for line in lines:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise KeyError(name)


@contextlib.contextmanager
def server(size, **options):
    """A fresh Xvfb with a black root and a bare connection to it for watching;
    options as Display takes them."""
    with Display(size, black_root=True, **options) as display, display.connect() as x:
        display.x = x
        yield display


def drop_band(display):
    """The screen's rows above the panels (the root is black), where any white
    pixel is a drop. Fifty drops spread over the height all miss this band only
    by a fluke."""
    return display.x.get_image(0, 0, display.size[0], min(place.y for place in panels.places(96)))


def white_pixel(rows):
    at = rows.find(b"\xff\xff\xff")
    while at >= 0:
        if at % 4 == 0:
            return True
        at = rows.find(b"\xff\xff\xff", at + 1)
    return False


def cpu_over(seconds, *pids):
    """Percent of one core used by the processes together: by clock ticks, by the scheduler."""
    ticks = [cpu_ticks(p) for p in pids]
    ns = [run_ns(p) for p in pids]
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    by_ticks = sum(cpu_ticks(p) - t for p, t in zip(pids, ticks)) / CLOCK_TICK / elapsed * 100
    by_ns = sum(run_ns(p) - n for p, n in zip(pids, ns)) / 1e9 / elapsed * 100
    return by_ticks, by_ns


def measure_program(binary, size, seconds, hide_pointer=False):
    with server(size) as display, contextlib.ExitStack() as hidden:
        if hide_pointer:
            hidden.enter_context(display.connect()).hide_cursor()
        with Program(display, [binary]) as program:
            wait_raining(lambda: drop_band(display), white_pixel, 10, program, interval=0)
            first_frame_ms = (time.monotonic() - program.started_at) * 1000
            window = program.wait_window(10)
            time.sleep(1)  # past start-up
            switches = status(program.pid, "voluntary_ctxt_switches")
            t0 = time.monotonic()
            cpu = cpu_over(seconds, program.pid, display.server.pid)
            wakeups = (status(program.pid, "voluntary_ctxt_switches") - switches) / (time.monotonic() - t0)
            own = cpu_over(seconds / 2, program.pid)
            tick_rate = count_ticks(display, window, seconds)
            peak_kb = status(program.pid, "VmHWM")
        return dict(cpu=cpu, own=own, ticks=tick_rate, wakeups=wakeups, first_ms=first_frame_ms, peak_kb=peak_kb)


def count_ticks(display, window, seconds):
    display.x.watch_damage(int(window, 16))
    times = display.x.damage_times(seconds)
    ticks = 1 + sum(1 for a, b in zip(times, times[1:]) if b - a >= TICK_GAP_MS) if times else 0
    span_s = (times[-1] - times[0]) / 1000 if len(times) > 1 else seconds
    return (ticks - 1) / span_s if ticks > 1 else 0.0


def measure_client(size, seconds, command=(PEER, "-root")):
    with server(size) as display, display.connect() as hidden, Program(display, command) as peer:
        hidden.hide_cursor()
        time.sleep(2)  # past start-up
        switches = status(peer.pid, "voluntary_ctxt_switches")
        t0 = time.monotonic()
        cpu = cpu_over(seconds, peer.pid, display.server.pid)
        wakeups = (status(peer.pid, "voluntary_ctxt_switches") - switches) / (time.monotonic() - t0)
        return dict(cpu=cpu, wakeups=wakeups)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def medians(runs):
    """Each figure's median over the rounds; a pair (clock ticks, scheduler) per pair."""
    out = {}
    for key in runs[0]:
        if isinstance(runs[0][key], tuple):
            out[key] = tuple(median([r[key][i] for r in runs]) for i in range(len(runs[0][key])))
        else:
            out[key] = median([r[key] for r in runs])
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "default", "scene", "rosefall")
    floor = os.path.join(here, "..", "..", "build", "bench", "bench", "x11", "rosefall-floor")
    panel_tool = os.path.join(here, "..", "..", "build", "default", "tests", "rosefall_panel_face")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rosefall", default=os.path.normpath(default))
    parser.add_argument("--floor", default=os.path.normpath(floor))
    parser.add_argument("--panels", default=os.path.normpath(panel_tool), help="the panel tool of the build")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--before", help="another build of the program, measured in the same rounds")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    panels.use_tool([args.panels])
    floor_built = os.access(args.floor, os.X_OK)
    if not floor_built:
        print(f"floor not measured: {args.floor} is not built (cmake --preset bench)")
    goals_met = True
    print(f"pointer hidden; {args.rounds} interleaved rounds of {args.seconds:g} s, medians;"
          f" the machine's load average at the start: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
    for size in SIZES:
        label = f"{size[0]}x{size[1]}"
        subjects = {"rosefall": lambda: measure_program(args.rosefall, size, args.seconds, hide_pointer=True)}
        if args.before:
            subjects["before"] = lambda: measure_program(args.before, size, args.seconds, hide_pointer=True)
        if floor_built:
            subjects["floor"] = lambda: measure_client(size, args.seconds, [args.floor])
        subjects["starfish"] = lambda: measure_client(size, args.seconds)
        runs = {name: [] for name in subjects}
        for _ in range(args.rounds):
            for name, measure in subjects.items():
                runs[name].append(measure())
        got = {name: medians(r) for name, r in runs.items()}
        floor = got.get("floor")
        for name in subjects:
            cpu = got[name]["cpu"]
            spread = ", ".join(f"{r['cpu'][1]:.2f}" for r in runs[name])
            versus = f", {cpu[1] / floor['cpu'][1]:.2f}x the floor" if floor and name != "floor" else ""
            print(f"{label}: {name:9} + Xvfb {cpu[1]:5.2f} % of a core{versus}"
                  f" (rounds: {spread}; clock ticks: {cpu[0]:.2f} %; {got[name]['wakeups']:.0f} wakeups/s)")
        for name in [n for n in ("rosefall", "before") if n in got]:
            ours = got[name]
            print(f"{label}, {name}: {name} alone {ours['own'][1]:.2f} %, ticks {ours['ticks']:.2f}/s,"
                  f" first frame {ours['first_ms']:.0f} ms, peak resident {ours['peak_kb'] / 1024:.1f} MB")
        ours = got["rosefall"]
        checks = {
            "CPU at most 1.0 % of a core": ours["cpu"][1] <= 1.0,
            "CPU at most 1.25x the floor's": floor is not None and ours["cpu"][1] <= 1.25 * floor["cpu"][1],
            "CPU at most a quarter of the peer's": ours["cpu"][1] <= got["starfish"]["cpu"][1] / 4,
            "64 ± 1 ticks a second": abs(ours["ticks"] - 64) <= 1,
            "at most 70 wakeups a second": ours["wakeups"] <= 70,
            "first frame within 100 ms": ours["first_ms"] < 100,
            "resident memory under 10 MB": ours["peak_kb"] < 10 * 1024,
        }
        for goal, met in checks.items():
            print(f"{label}:   {'met   ' if met else 'MISSED'} {goal}")
            goals_met = goals_met and met
        if floor and floor["cpu"][1] > 1.0:
            print(f"{label}:   the floor alone is {floor['cpu'][1]:.2f} %: on this machine the 1 % goal lies"
                  " under the price of 64 wakeups a second")
    return 0 if goals_met else 1


if __name__ == "__main__":
    sys.exit(main())
