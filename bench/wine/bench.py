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
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from rosefall_testing import panels  # noqa: E402  (the tests' X screen and Wine runner)
from rosefall_testing.display import Display, WindowManager  # noqa: E402
from rosefall_testing.images import picture  # noqa: E402
from rosefall_testing.program import WineProgram, wineserver  # noqa: E402
from rosefall_testing.waiting import wait_raining  # noqa: E402

SCREEN = (1024, 768)
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
STEP_PIXELS = 500 / 15  # every drop falls 500 twips a tick; 15 twips a pixel at 96 dpi
MAX_TICKS_BETWEEN_SHOTS = 12
START = 60.0  # s: Wine may start its desktop process first


def drop_points(display):
    """The drops' pixels, and the time of the screenshot they come from."""
    before = time.monotonic()
    shot = display.screenshot()
    after = time.monotonic()
    return (before + after) / 2, shot.drops(panels.places(96))


def ticks_between(a, b, height=SCREEN[1]):
    """Between two sets of drop pixels: the whole number of ticks that most pixels
    of a show as shifted down in b, and the share of those of a's pixels that
    could show so (not fallen off the bottom, to wrap at a new place) that do."""
    by_column = collections.defaultdict(list)
    for x, y in b:
        by_column[x].append(y)
    votes = collections.Counter()
    for x, y in a:
        for y2 in by_column.get(x, ()):
            n = round((y2 - y) / STEP_PIXELS)
            if 0 <= n <= MAX_TICKS_BETWEEN_SHOTS and abs((y2 - y) - n * STEP_PIXELS) <= 1.0:
                votes[n] += 1
    if not votes:
        return None, 0.0
    n, count = votes.most_common(1)[0]
    staying = sum(1 for _, y in a if y + n * STEP_PIXELS < height - 1)
    return n, min(1.0, count / max(staying, 1))


def tick_rate(display, seconds):
    shots = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        shots.append(drop_points(display))
    ticks = 0
    for (_, a), (_, b) in zip(shots, shots[1:]):
        n = ticks_between(a, b)[0]
        if n is None:
            raise AssertionError("could not follow the drops between two screenshots")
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


def first_frame(display, started, assets):
    """Seconds from start until both pictures and a drop are on the screen."""
    images = [picture(os.path.join(assets, panel.gif)) for panel in panels.PANELS]

    def shown(shot):
        pictures = all(picture_shown(shot, place, image) for place, image in zip(panels.places(96), images))
        return pictures and shot.drops(panels.places(96))

    wait_raining(display.screenshot, shown, START, what="the first frame", interval=0.01)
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
    subprocess.run([wineserver(wine), "-w"], env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix", help="an initialised prefix; default: a fresh one")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--assets", default=os.path.join(HERE, "..", "..", "assets"))
    parser.add_argument("--panels", help="the build's panel tool; default: tests/rosefall_panel_face.exe beside scene/")
    args = parser.parse_args()
    args.exe = os.path.abspath(args.exe)
    args.panels = args.panels or os.path.join(os.path.dirname(args.exe), "..", "tests", "rosefall_panel_face.exe")
    with tempfile.TemporaryDirectory() as scratch:
        if not args.prefix:
            args.prefix = os.path.join(scratch, "prefix")
            make_prefix(args.wine, args.prefix)
        args.prefix = os.path.abspath(args.prefix)
        panels.use_tool([args.wine, args.panels], env=dict(os.environ, WINEPREFIX=args.prefix, WINEDEBUG="-all"))
        print("exe size:            %d bytes (%.2f MB)" % (os.path.getsize(args.exe), os.path.getsize(args.exe) / 2**20))
        with Display(SCREEN) as display, WindowManager(display):
            started = time.monotonic()
            with WineProgram(display, args.wine, args.prefix, args.exe) as program:
                program.wait_window(START)
                print("start to first frame: %.2f s" % first_frame(display, started, args.assets))
                time.sleep(1.0)  # past start-up
                roles = wine_processes(args.prefix)
                groups = {"program": roles["program"] + roles["wineserver"], "wine helpers": roles["helpers"],
                          "X server": [display.server.pid]}
                usage = cpu_usage(groups, args.seconds)
                for name, percent in usage.items():
                    print("CPU %-16s %5.1f %% of one core over %g s" % (name + ":", percent, args.seconds))
                rate, shots = tick_rate(display, args.seconds)
                print("tick rate:           %.2f per second (%d screenshots)" % (rate, shots))


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        sys.exit("bench: %s" % failure)
