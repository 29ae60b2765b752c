"""The display goes away under the running program: the server dies, another
client has the program's connection killed, or destroys its window. The program
must end at once with status 1 and a single line on stderr, by its own exit
rather than a signal or an abort, leaving no core file and no process behind."""
import time

from faultcase import FaultCase, main

# The program must be gone within 1 s; the check allows CI some slack and the
# measured figure is printed.
EXIT_DEADLINE = 2.0


class ServerKilled(FaultCase):
    # (case, with a window manager, what happens just before the kill, how the
    # program's standard descriptors are changed)
    CASES = [
        ("managed", True, None, ""),
        ("unmanaged", False, None, ""),
        ("managed, pointer moving", True, "move", ""),
        # The connection itself may then be descriptor 1 or 2.
        ("stdout and stderr closed", True, None, ">&- 2>&-"),
    ]

    def test_ends_with_status_1_and_one_line(self):
        self.run_cases(self.CASES, self.check_server_killed)

    def check_server_killed(self, managed, before, redirect):
        desktop = self.desktop(window_manager=managed)
        program = self.started(desktop, shell_redirect=redirect)
        if before == "move":
            desktop.xdotool("mousemove", 100, 100, "mousemove", 200, 150)
        killed_at = time.monotonic()
        desktop.kill()
        status = program.ended_within(EXIT_DEADLINE + 3)
        latency = time.monotonic() - killed_at
        print(f"exit after the server was killed: {latency * 1000:.0f} ms, status {status}")
        self.assertIsNotNone(status, f"the program still runs {EXIT_DEADLINE + 3} s after its server was killed")
        self.assertLess(latency, EXIT_DEADLINE, "the program took too long to notice its server had gone")
        self.assert_exit(program, 1)
        if not redirect:
            assert_one_line(self, program)


def assert_one_line(test, program):
    lines = program.stderr().decode(errors="replace").splitlines()
    test.assertEqual(len(lines), 1, f"stderr should hold one line, not {lines!r}")
    test.assertTrue(lines[0].startswith("rosefall: "), f"the line names the program: {lines[0]!r}")
    test.assertEqual(program.stdout(), b"")


class WindowTakenAway(FaultCase):
    # (case, the xdotool command another client runs on the program's window)
    CASES = [
        ("its connection killed (XKillClient)", "windowkill"),
        ("its window destroyed (XDestroyWindow)", "windowclose"),
    ]

    def test_ends_with_status_1_and_one_line(self):
        self.run_cases(self.CASES, self.check_taken_away)

    def check_taken_away(self, command):
        desktop = self.desktop()
        program = self.started(desktop)
        done_at = time.monotonic()
        desktop.xdotool(command, program.window)
        status = program.ended_within(EXIT_DEADLINE + 3)
        latency = time.monotonic() - done_at
        print(f"{command}: ended after {latency * 1000:.0f} ms with status {status}")
        self.assertIsNotNone(status, f"the program still runs {EXIT_DEADLINE + 3} s after {command}")
        self.assertLess(latency, EXIT_DEADLINE)
        self.assert_exit(program, 1)
        assert_one_line(self, program)
        self.assertTrue(desktop.server.poll() is None, "the server went down with it")


if __name__ == "__main__":
    main()
