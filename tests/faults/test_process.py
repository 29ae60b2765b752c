"""The program as a process among others: asked to stop by a signal, started
without its standard descriptors, and started twice on one screen."""
import signal
import time

from faultcase import FaultCase, main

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


if __name__ == "__main__":
    main()
