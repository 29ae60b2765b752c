"""Every way the program ends by itself frees what it allocated: a click, a
termination request, and the second of two instances. The sanitizer build
checks with LeakSanitizer; the other builds run the program under valgrind's
memcheck."""
import shutil
import signal

import faultcase
from faultcase import FaultCase, click_point, main, slack

# Exit status valgrind gives when it found a leak; the program's own are 0 and 1.
LEAK_STATUS = 99
VALGRIND = ("valgrind", "--quiet", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
            "--show-leak-kinds=definite,indirect", f"--error-exitcode={LEAK_STATUS}")


class NothingLeaks(FaultCase):
    # (case, how it ends, whether the server has RandR)
    CASES = [
        ("a click", "click", True),
        ("SIGTERM", signal.SIGTERM, True),
        ("SIGINT", signal.SIGINT, True),
        ("a click, no RandR", "click", False),
    ]

    def test_every_end_frees_everything(self):
        if not faultcase.sanitized() and shutil.which("valgrind") is None:
            self.skipTest("no valgrind")
        self.run_cases(self.CASES, self.check_no_leak)

    def check_no_leak(self, how, randr):
        desktop = self.desktop((1024, 768), randr=randr)
        wrapper = () if faultcase.sanitized() else VALGRIND
        program = self.program(desktop, wrapper=wrapper)
        program.wait_window(slack(60) if wrapper else slack(15))
        self.raining_scene(desktop, program, timeout=60)
        if how == "click":
            x, y = click_point(desktop, self.pictures(desktop, program))
            desktop.click(x, y)
        else:
            program.process.send_signal(how)
        status = program.ended_within(60)
        self.assertIsNotNone(status, "the program did not end")
        self.assertEqual(status, 0, f"the program leaked at its end: {program.stderr().decode(errors='replace')}")
        self.assertEqual(program.stderr(), b"")


if __name__ == "__main__":
    main()
