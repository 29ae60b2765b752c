"""On a slow machine every step of the program's loop takes longer, and the
server's events can arrive while the program is busy writing rather than
waiting. A click must end the program however late in a tick it arrives.

slow_poll.so, preloaded, makes every poll() wait 10 ms before it looks, which
holds libxcb's own poll (made when it writes) open over most of each tick."""
import time

import faultcase
from faultcase import FaultCase, click_point, main, slack
from rosefall_testing.case import OPTIONS

RUNS = 8


class SlowMachine(FaultCase):
    def test_a_click_late_in_a_tick_still_ends_it(self):
        lost = []
        for run in range(RUNS):
            with self.subTest(run=run):
                try:
                    self.check_click(run, lost)
                finally:
                    self.doCleanups()
        print(f"clicks lost: {len(lost)} of {RUNS}")

    def check_click(self, run, lost):
        desktop = self.desktop(window_manager=False)
        env = dict(desktop.env, LD_PRELOAD=OPTIONS.slow_poll)
        if faultcase.sanitized():
            env["ASAN_OPTIONS"] = "verify_asan_link_order=0"  # the shim is preloaded before the runtime
        program = self.program(desktop, env=env)
        program.wait_window(slack(15))
        self.raining_scene(desktop, program)
        time.sleep(0.2 + 0.013 * run)  # at different moments of a tick
        x, y = click_point(desktop, self.pictures(desktop, program))
        desktop.click(x, y)
        if program.ended_within(slack(3)) is None:
            lost.append(run)
            # Any event at all wakes it; if it then ends, it had read the click and left it unhandled.
            desktop.xdotool("windowunmap", program.window)
            woken = program.ended_within(3)
            self.fail("a click did not end the program within 3 s; after an unmap that followed, "
                      + (f"it ended with status {woken}: the click had been read from the connection "
                         "and left in a queue the loop does not look at" if woken is not None
                         else "it still runs"))
        self.assert_exit(program, 0)


if __name__ == "__main__":
    main(slow_poll=dict(required=True))
