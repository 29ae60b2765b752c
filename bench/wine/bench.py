#!/usr/bin/python3
"""rosefall.exe under Wine in Xvfb: what it costs and how it keeps time.

    bench/wine/bench.py --exe build/windows/scene/rosefall.exe [--prefix DIR] [--seconds 10]

Prints, for one run on a 1024x768 screen at 96 dpi:
  - the exe's size;
  - start to first frame: from launching Wine until the screen shows both
    pictures and a drop (with a fresh prefix, so Wine's own start-up is in it);
  - CPU over the measuring time, in per cent of one core: the program (the exe's
    processes and the prefix's wineserver), Wine's other helper processes, and
    the X server; nothing else runs meanwhile, not even screenshots;
  - the tick rate, counted from the drops: every tick moves every drop the same
    500 twips (33 1/3 pixels) down, so the ticks between two screenshots are
    the shift that most drop pixels show. Summed over consecutive screenshots
    the count telescopes, so the rate's error is that of the first and last
    screenshot's time only.
"""

import argparse
import collections
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e_wine"))
import harness  # noqa: E402  (the end-to-end tests' X screen and Wine runner)

PICTURES = [(32, 368, 177, 209), (216, 432, 297, 129)]  # at 96 dpi
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def tick_rate(screen, seconds):
    shots = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        shots.append(harness.drop_points(screen, PICTURES))
    ticks = 0
    for (_, a), (_, b) in zip(shots, shots[1:]):
        n = harness.ticks_between(a, b)[0]
        if n is None:
            raise harness.Failure("could not follow the drops between two screenshots")
        ticks += n
    return ticks / (shots[-1][0] - shots[0][0]), len(shots)


def picture_shown(shot, place, image):
    """The picture's rows, byte for byte, at the panel's place."""
    x, y, w, h = place
    width, height = min(w, image.width), min(h, image.height)
    for row in range(height):
        at = ((y + row) * shot.width + x) * 3
        if shot.rgb[at:at + width * 3] != image.rgb[row * image.width * 3:(row * image.width + width) * 3]:
            return False
    return True


def first_frame(screen, started, assets):
    """Seconds from start until both pictures and a drop are on the screen."""
    images = [harness.picture(os.path.join(assets, name)) for name in ("picture1.gif", "picture2.gif")]

    def shown():
        shot = screen.shot()
        if not all(picture_shown(shot, place, image) for place, image in zip(PICTURES, images)):
            return False
        return bool(harness.drop_points(screen, PICTURES)[1])
    harness.wait_for("the first frame", shown, harness.START_DEADLINE)
    return time.monotonic() - started


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    except OSError:
        return 0.0


def wine_processes(prefix):
    """The prefix's processes by role: the program, wineserver, Wine's helpers."""
    roles = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" not in f.read():
                    continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if "rosefall.exe" in command:
            roles["program"].append(int(entry))
        elif "wineserver" in command:
            roles["wineserver"].append(int(entry))
        else:
            roles["helpers"].append(int(entry))
    return roles


def cpu_usage(groups, seconds):
    start = {name: sum(cpu_seconds(p) for p in pids) for name, pids in groups.items()}
    time.sleep(seconds)
    return {name: 100.0 * (sum(cpu_seconds(p) for p in pids) - start[name]) / seconds
            for name, pids in groups.items()}


def make_prefix(wine, folder):
    env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    subprocess.run([wine, "wineboot", "-i"], env=env, capture_output=True)
    subprocess.run([harness.wineserver(wine), "-w"], env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix", help="an initialised prefix; default: a fresh one")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--assets", default=os.path.join(HERE, "..", "..", "assets"))
    args = parser.parse_args()
    args.exe = os.path.abspath(args.exe)
    with tempfile.TemporaryDirectory() as scratch:
        if not args.prefix:
            args.prefix = os.path.join(scratch, "prefix")
            make_prefix(args.wine, args.prefix)
        args.prefix = os.path.abspath(args.prefix)
        print("exe size:            %d bytes (%.2f MB)" % (os.path.getsize(args.exe), os.path.getsize(args.exe) / 2**20))
        with harness.Screen() as screen:
            started = time.monotonic()
            with harness.Program(screen, args):
                print("start to first frame: %.2f s" % first_frame(screen, started, args.assets))
                time.sleep(1.0)
                roles = wine_processes(args.prefix)
                groups = {"program": roles["program"] + roles["wineserver"], "wine helpers": roles["helpers"],
                          "X server": [screen.processes[0].pid]}
                usage = cpu_usage(groups, args.seconds)
                for name, percent in usage.items():
                    print("CPU %-16s %5.1f %% of one core over %g s" % (name + ":", percent, args.seconds))
                rate, shots = tick_rate(screen, args.seconds)
                print("tick rate:           %.2f per second (%d screenshots)" % (rate, shots))


if __name__ == "__main__":
    try:
        main()
    except harness.Failure as failure:
        sys.exit("bench: %s" % failure)
