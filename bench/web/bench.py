#!/usr/bin/python3
"""What the page costs in headless Chromium (software compositing) at 1920x1080,
against probe pages that show what any 64 Hz page costs there: CPU of all the
browser's processes over the same interval, the bytes the page's folder takes
gzipped, and the time from navigation to the first frame with drops.

    bench/web/bench.py [--site build/web/site] [--seconds 10] [--repeat 1]
                       [--variant NAME=DIR ...]

The probe pages (bench/web/probes/) run the same 64 Hz deadline timer as the
program's host:
  idle   a timer that does nothing: the floor of waking 64 times a second;
  small  a timer that changes one pixel of a 64x64 canvas: the floor of any 64 Hz
         animation, since the browser composites a frame each time;
  full   a timer that changes one pixel of a canvas over the whole viewport: the
         naive page, whose every frame makes the compositor take the whole layer;
  spread a timer that changes a pixel near two opposite corners of a low-latency
         canvas over the whole viewport, as the page's surface is: what drops
         spread over the viewport cost with nothing else to do, since each frame
         then changes a rectangle as large as the viewport.
The goal for the page is at most 1.5 times the small-canvas floor. Each figure
comes from a fresh browser; CPU is the scheduler's run time of every thread of
every process of the browser (percent of one core), after two seconds to settle.
Other variants of the page (another build's folder) can be measured beside it.
"""

import argparse
import gzip
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [os.path.join(ROOT, "tests", "web"), os.path.join(ROOT, "tests", "support")]
import browser  # noqa: E402

SIZE = (1920, 1080)
SETTLE = 2.0  # s after the load event before measuring
GOAL_RATIO = 1.5
GOAL_GZIP = 150 * 1024
GOAL_FIRST_FRAME_MS = 100


def tree(root):
    """The process and every descendant of it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, stack = [], [root]
    while stack:
        pid = stack.pop()
        found.append(pid)
        stack.extend(children.get(pid, []))
    return found


def run_ns(root):
    """Scheduler run time of every thread of the process tree, in ns."""
    total = 0
    for pid in tree(root):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                    total += int(stat.read().split()[0])
            except OSError:
                pass
    return total


def measure(folder, page, seconds):
    """CPU percent of one core of the whole browser showing the page, and the
    page's first-frame timing where it marks one."""
    server = browser.Server(folder)
    chromium = browser.Browser(width=SIZE[0], height=SIZE[1])
    try:
        chromium.open(server.url + page)
        time.sleep(SETTLE)
        start_ns, start = run_ns(chromium.process.pid), time.monotonic()
        time.sleep(seconds)
        used_ns, elapsed = run_ns(chromium.process.pid) - start_ns, time.monotonic() - start
        timing = chromium.evaluate(
            "(() => { const m = performance.getEntriesByName('rosefall-first-frame')[0];"
            " const n = performance.getEntriesByType('navigation')[0];"
            " return m ? [m.startTime, n.loadEventEnd] : null; })()")
        return 100.0 * used_ns / (elapsed * 1e9), timing
    finally:
        chromium.stop()
        server.stop()


def gzipped_bytes(folder):
    total = 0
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            total += len(gzip.compress(file.read(), compresslevel=9))
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--variant", action="append", default=[], help="NAME=DIR: another build of the page")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        sys.exit(f"bench.py: no page in {args.site}: build it with cmake --build --preset web")

    probes = os.path.join(HERE, "probes")
    pages = [("page", args.site, "")] + [(name, dir_, "") for name, dir_ in
                                         (v.split("=", 1) for v in args.variant)]
    pages += [("idle timer", probes, "idle.html"), ("small canvas", probes, "small.html"),
              ("full-viewport canvas", probes, "full.html"), ("spread-out changes", probes, "spread.html")]
    results = {name: [] for name, _, _ in pages}
    timings = []
    for _ in range(args.repeat):
        for name, folder, page in pages:
            cpu, timing = measure(folder, page, args.seconds)
            results[name].append(cpu)
            if name == "page" and timing:
                timings.append(timing)

    print(f"CPU of all the browser's processes at {SIZE[0]}x{SIZE[1]}, {args.seconds:.0f} s each, "
          f"percent of one core:")
    for name, values in results.items():
        print(f"  {name:22s} " + "  ".join(f"{v:5.1f}" for v in values))
    floor = min(results["small canvas"])
    page = min(results["page"])
    verdict = "meets" if page <= GOAL_RATIO * floor else "misses"
    print(f"  page / small canvas: {page / floor:.2f} ({verdict} the goal of {GOAL_RATIO})")
    size = gzipped_bytes(args.site)
    print(f"folder gzipped: {size} bytes ({'meets' if size < GOAL_GZIP else 'misses'} the goal of "
          f"{GOAL_GZIP // 1024} KB)")
    for first, load in timings:
        print(f"first frame with drops: {first:.0f} ms after navigation, {first - load:.0f} ms after the load "
              f"event ({'meets' if first - load < GOAL_FIRST_FRAME_MS else 'misses'} the goal of "
              f"{GOAL_FIRST_FRAME_MS} ms)")


if __name__ == "__main__":
    main()
