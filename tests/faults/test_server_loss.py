"""The X server dies under the running program: the program must end at once
with status 1 and a single line on stderr, by its own exit rather than a signal
or an abort, leaving no core file and no process behind."""
import signal
import time

import faultdesk
from faultcase import FaultCase, main

# The program must be gone within 1 s; the check allows CI some slack and the
# measured figure is printed.
EXIT_DEADLINE = 2.0


class ServerKilled(FaultCase):
    # (case, with a window manager, what happens just before the kill)
    CASES = [
        ("managed", True, None),
        ("unmanaged", False, None),
        ("managed, pointer moving", True, "move"),
    ]

    def test_ends_with_status_1_and_one_line(self):
        self.run_cases(self.CASES, self.check_server_killed)

    def check_server_killed(self, managed, before):
        desktop = self.desktop(window_manager=managed)
        program = self.started(desktop)
        if before == "move":
            desktop.xdotool("mousemove", 100, 100, "mousemove", 200, 150)
        killed_at = time.monotonic()
        desktop.kill_server()
        status = program.ended_within(EXIT_DEADLINE + 3)
        latency = time.monotonic() - killed_at
        print(f"exit after the desktop was killed: {latency * 1000:.0f} ms, status {status}")
        self.assertIsNotNone(status, f"the program still runs {EXIT_DEADLINE + 3} s after its desktop was killed")
        self.assertLess(latency, EXIT_DEADLINE, "the program took too long to notice its desktop had gone")
        self.assert_exit(program, 1)
        lines = program.stderr().decode(errors="replace").splitlines()
        self.assertEqual(len(lines), 1, f"stderr should hold one line, not {lines!r}")
        self.assertTrue(lines[0].strip(), "the line on stderr is empty")
        self.assertEqual(program.stdout(), b"")


if __name__ == "__main__":
    main()
