#!/usr/bin/python3
"""The real program's long run on Xvfb with openbox: resident memory (VmRSS)
sampled at a fixed interval must not grow by more than a limit from the first
sample after it has settled to the end. It must keep raining all along and end
on a click with status 0.

  x11_memory.py --program build/default/scene/rosefall [--minutes 10]
                [--interval 10] [--settle 60] [--limit-kb 100]

Prints every sample and the growth; exits 1 when the growth is over the limit
or the program misbehaves.
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "tests", "support"), os.path.join(HERE, "..", "..", "tests", "faults")]

import faultcase  # noqa: E402  the fault tests' desktop and checks


def vm_rss_kb(pid: int) -> int:
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--interval", type=float, default=10, help="seconds between samples")
    parser.add_argument("--settle", type=float, default=60, help="seconds before the baseline sample")
    parser.add_argument("--limit-kb", type=int, default=100)
    parser.add_argument("--sanitized", action="store_true", help="the program is the sanitizer build")
    options = parser.parse_args()
    faultcase.case.OPTIONS.sanitized = options.sanitized
    faultcase.case.OPTIONS.program = os.path.abspath(options.program)
    # The sanitizer holds freed blocks back on purpose, which would read as growth.
    faultcase.SANITIZER_OPTIONS.update(
        ASAN_OPTIONS={"quarantine_size_mb": "0", "thread_local_quarantine_size_kb": "0"})

    # The desktop tidies up after a test; this run is one.
    run = faultcase.FaultCase("run")
    try:
        desktop = run.desktop((1024, 768))
        program = run.program(desktop)
        program.wait_window(faultcase.slack(15))
        pictures = desktop.children(program.window)
        start = time.monotonic()
        duration = options.minutes * 60
        times = [i * options.interval for i in range(int(duration // options.interval) + 1)]
        if times[-1] < duration:
            times.append(duration)
        baseline = None
        samples = []
        for number, at in enumerate(times):
            time.sleep(max(0.0, start + at - time.monotonic()))
            if not program.running():
                print(f"FAIL: the program ended by itself with {program.process.returncode}: "
                      f"{program.stderr()!r}")
                return 1
            rss = vm_rss_kb(program.pid)
            samples.append((at, rss))
            marker = ""
            if baseline is None and at >= options.settle:
                baseline, marker = rss, " (baseline)"
            print(f"{at:7.1f} s  VmRSS {rss} kB{marker}", flush=True)
            # Now and then, that it is still raining.
            if number % 6 == 0 and not faultcase.read_scene(desktop.screenshot(), pictures).drops:
                print("FAIL: no drops on the screen")
                return 1

        final = samples[-1][1]
        if baseline is None:
            print("FAIL: the run ended before the baseline sample")
            return 1
        growth = final - baseline
        peak = max(rss for elapsed, rss in samples if elapsed >= options.settle)
        print(f"growth from {options.settle:.0f} s to the end ({samples[-1][0]:.0f} s): {growth} kB "
              f"(baseline {baseline} kB, peak {peak} kB, final {final} kB, limit {options.limit_kb} kB)")

        x, y = faultcase.click_point(desktop, pictures)
        desktop.click(x, y)
        status = program.ended_within(faultcase.slack(5))
        if status != 0:
            print(f"FAIL: a click did not end the program with status 0 (status {status}): {program.stderr()!r}")
            return 1
        if growth >= options.limit_kb:
            print(f"FAIL: resident memory grew by {growth} kB")
            return 1
        print("PASS")
        return 0
    finally:
        run.doCleanups()


if __name__ == "__main__":
    sys.exit(main())
