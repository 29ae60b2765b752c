"""The program as a process among others: asked to stop by a signal, started
without its standard descriptors, and started twice on one screen."""
import signal
import time

from rosefall_testing.waiting import wait_until

from faultcase import FaultCase, click_point, main, slack

# A termination request must end the program as a close by the system does,
# within 100 ms; the check allows CI some slack and the measured figure is printed.
SIGNAL_DEADLINE = 1.0


class TerminationRequest(FaultCase):
    CASES = [
        ("SIGTERM", signal.SIGTERM, True),
        ("SIGINT", signal.SIGINT, True),
        ("SIGTERM, no window manager", signal.SIGTERM, False),
        ("SIGINT, no window manager", signal.SIGINT, False),
    ]

    def test_ends_with_status_0(self):
        self.run_cases(self.CASES, self.check_signal)

    def check_signal(self, sig, managed):
        desktop = self.desktop(window_manager=managed)
        program = self.started(desktop)
        sent = time.monotonic()
        program.process.send_signal(sig)
        status = program.ended_within(SIGNAL_DEADLINE + 4)
        latency = time.monotonic() - sent
        print(f"{sig.name}: ended after {latency * 1000:.0f} ms with status {status}")
        self.assertIsNotNone(status, f"the program still runs 5 s after {sig.name}")
        self.assertLess(latency, SIGNAL_DEADLINE, f"{sig.name} took too long to end the program")
        self.assert_exit(program, 0)
        self.assertEqual((program.stdout(), program.stderr()), (b"", b""))


class ClosedDescriptors(FaultCase):
    # The shell redirections the program is started with. With 1 and 2 closed,
    # the display connection itself may land on them.
    CASES = [
        ("stdout and stderr closed", ">&- 2>&-"),
        ("stdin, stdout and stderr closed", "<&- >&- 2>&-"),
        ("stderr closed", "2>&-"),
        ("stdout to a full device", ">/dev/full"),
    ]

    def test_runs_and_ends_on_a_click(self):
        self.run_cases(self.CASES, self.check_closed)

    def check_closed(self, redirect):
        desktop = self.desktop()
        program = self.started(desktop, shell_redirect=redirect)
        self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


class TwoAtOnce(FaultCase):
    def test_each_ends_on_its_own_click(self):
        desktop = self.desktop()
        first = self.started(desktop)
        second = self.started(desktop)
        self.assertNotEqual(first.window, second.window)
        for program in (first, second):
            self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, second)
        self.assertTrue(first.running() and second.running(), "both must run")

        # The later window is on top: the first click is its.
        self.click_to_end(desktop, second)
        self.assertTrue(first.running(), "a click on the top window ended the one beneath too")
        self.assert_raining(desktop, first)
        self.click_to_end(desktop, first)

    def test_started_at_the_same_moment(self):
        desktop = self.desktop()
        programs = [self.program(desktop), self.program(desktop)]
        windows = set()
        for program in programs:
            program.known_windows = set()  # the other's window is no older than its own
            windows.add(program.wait_window(slack(15), taken=windows))
        for program in programs:
            self.assert_covers_screen(desktop, program)
        self.raining_scene(desktop, programs[0])

        # Whichever is on top ends on the first click, the other on the second.
        x, y = click_point(desktop, self.pictures(desktop, programs[0]))
        desktop.click(x, y)
        wait_until(lambda: sum(not p.running() for p in programs) >= 1, slack(2),
                   "one of them to end on the first click")
        survivor = next(p for p in programs if p.running())
        # Which window was whose was a guess; the one still mapped is the survivor's.
        survivor.window = wait_until(lambda: next(iter(desktop.windows("Form1")), None), slack(5),
                                     "the surviving window", 0.1)
        # One click must end one program, not both: the other goes on drawing
        # frames, and so has handled the click too.
        self.wait_for_frames(desktop, survivor, self.pictures(desktop, survivor), timeout=slack(15))
        self.assertEqual(sum(p.running() for p in programs), 1, "one click must end one program, not both")
        self.assert_raining(desktop, survivor)
        desktop.click(x, y)
        self.assertIsNotNone(survivor.ended_within(slack(2)), "the second click did not end the other")
        for program in programs:
            self.assert_exit(program, 0)


if __name__ == "__main__":
    main()
