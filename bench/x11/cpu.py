#!/usr/bin/python3
"""What the program costs on X, against a classic screen hack on the same kind of
server: CPU of the program and the server together, the tick rate reached, the
program's wakeups, the time from start to the first frame and its peak memory.

    bench/x11/cpu.py [--rosefall build/default/scene/rosefall]
                     [--floor build/bench/bench/x11/rosefall-floor] [--seconds 10]

Beside them it measures the floor: a client that wakes at the same 64 Hz
deadlines and sends one empty request a tick (bench/x11/floor_client.cpp, built
by the bench preset). On a virtual machine a wakeup can cost more than the
drawing, and the floor shows how much of the program's figure is that price.

Each figure comes from a fresh Xvfb of the size measured, with no window
manager. CPU is the scheduler's run time from /proc/PID/schedstat (percent of
one core), which the goals are checked against; utime + stime from
/proc/PID/stat is shown beside it, though at this load its clock ticks (10 ms
each, rounded per process) are too coarse to judge by. Ticks are counted from the server's
Damage reports on the window in a separate interval, so that watching does not
weigh on what is measured.
"""

import argparse
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xproto  # noqa: E402

SIZES = [(1920, 1080), (3840, 2160)]
PEER = "/usr/libexec/xscreensaver/starfish"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")
TICK_GAP_MS = 4  # damage reports closer than this belong to one tick
PANEL_ROWS = (368, 577)  # the rows the panels take at 96 dpi, where white is no drop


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


class Server:
    def __init__(self, size):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "+extension", "RANDR", "-nolisten", "tcp", "-noreset", "-br"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.number = int(pipe.readline())
        self.size = size
        self.env = dict(os.environ, DISPLAY=f":{self.number}")
        self.x = xproto.Connection(self.number)

    def stop(self):
        self.x.close()
        self.process.kill()
        self.process.wait()

    def shows_drops(self):
        """Whether a white pixel shows above the panels (-br: the root is black).
        Fifty drops spread over the height all miss this band only by a fluke."""
        return white_pixel(self.x.get_image(0, 0, self.size[0], PANEL_ROWS[0]))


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


def measure_program(binary, size, seconds):
    server = Server(size)
    try:
        started = time.monotonic()
        program = subprocess.Popen([binary], env=server.env)
        while not server.shows_drops():
            if time.monotonic() - started > 10 or program.poll() is not None:
                raise RuntimeError("the program showed no drops")
        first_frame_ms = (time.monotonic() - started) * 1000
        time.sleep(1)  # past start-up
        switches = status(program.pid, "voluntary_ctxt_switches")
        t0 = time.monotonic()
        cpu = cpu_over(seconds, program.pid, server.process.pid)
        wakeups = (status(program.pid, "voluntary_ctxt_switches") - switches) / (time.monotonic() - t0)
        own = cpu_over(seconds / 2, program.pid)
        tick_rate = count_ticks(server, seconds)
        peak_kb = status(program.pid, "VmHWM")
        program.terminate()
        program.wait(5)
        return dict(cpu=cpu, own=own, ticks=tick_rate, wakeups=wakeups, first_ms=first_frame_ms, peak_kb=peak_kb)
    finally:
        server.stop()


def count_ticks(server, seconds):
    window = subprocess.run(["xdotool", "search", "--name", "^Form1$"], env=server.env,
                            capture_output=True, text=True, check=True).stdout.split()[0]
    server.x.watch_damage(int(window))
    times = server.x.damage_times(seconds)
    ticks = 1 + sum(1 for a, b in zip(times, times[1:]) if b - a >= TICK_GAP_MS) if times else 0
    span_s = (times[-1] - times[0]) / 1000 if len(times) > 1 else seconds
    return (ticks - 1) / span_s if ticks > 1 else 0.0


def measure_client(size, seconds, command=(PEER, "-root")):
    server = Server(size)
    try:
        peer = subprocess.Popen(list(command), env=server.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(2)
        switches = status(peer.pid, "voluntary_ctxt_switches")
        t0 = time.monotonic()
        cpu = cpu_over(seconds, peer.pid, server.process.pid)
        wakeups = (status(peer.pid, "voluntary_ctxt_switches") - switches) / (time.monotonic() - t0)
        peer.kill()
        peer.wait()
        return dict(cpu=cpu, wakeups=wakeups)
    finally:
        server.stop()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "default", "scene", "rosefall")
    floor = os.path.join(here, "..", "..", "build", "bench", "bench", "x11", "rosefall-floor")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rosefall", default=os.path.normpath(default))
    parser.add_argument("--floor", default=os.path.normpath(floor))
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    goals_met = True
    for size in SIZES:
        ours = measure_program(args.rosefall, size, args.seconds)
        peer = measure_client(size, args.seconds)
        label = f"{size[0]}x{size[1]}"
        least = measure_client(size, args.seconds, [args.floor]) if os.access(args.floor, os.X_OK) else None
        print(f"{label}: rosefall + Xvfb  {ours['cpu'][1]:5.2f} % of a core"
              f" (clock ticks: {ours['cpu'][0]:.2f} %; rosefall alone {ours['own'][1]:.2f} %)")
        print(f"{label}: starfish + Xvfb  {peer['cpu'][1]:5.2f} % of a core"
              f" (clock ticks: {peer['cpu'][0]:.2f} %), {peer['wakeups']:.0f} wakeups/s")
        if least:
            print(f"{label}: floor + Xvfb     {least['cpu'][1]:5.2f} % of a core"
                  f" (clock ticks: {least['cpu'][0]:.2f} %): 64 wakeups/s, an empty request each")
        else:
            print(f"{label}: floor not measured: {args.floor} is not built (cmake --preset bench)")
        print(f"{label}: ticks {ours['ticks']:.2f}/s, wakeups {ours['wakeups']:.1f}/s,"
              f" first frame {ours['first_ms']:.0f} ms, peak resident {ours['peak_kb'] / 1024:.1f} MB")
        checks = {
            "CPU at most 1.0 % of a core": ours["cpu"][1] <= 1.0,
            "CPU at most a quarter of the peer's": ours["cpu"][1] <= peer["cpu"][1] / 4,
            "64 ± 1 ticks a second": abs(ours["ticks"] - 64) <= 1,
            "at most 70 wakeups a second": ours["wakeups"] <= 70,
            "first frame within 100 ms": ours["first_ms"] < 100,
            "resident memory under 10 MB": ours["peak_kb"] < 10 * 1024,
        }
        for goal, met in checks.items():
            print(f"{label}:   {'met   ' if met else 'MISSED'} {goal}")
            goals_met = goals_met and met
        if least and least["cpu"][1] > 1.0:
            print(f"{label}:   the floor alone is {least['cpu'][1]:.2f} %: on this machine the CPU goal lies"
                  " under the price of 64 wakeups a second")
    return 0 if goals_met else 1


if __name__ == "__main__":
    sys.exit(main())
