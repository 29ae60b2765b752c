"""When there is no display, or the display goes away: one line on stderr and
status 1, promptly, with no core dump and nothing left running."""

import os
import subprocess
import time

from rosefall_testing.case import OPTIONS, DesktopCase, main

PROMPT = 1.0  # s


class NoDisplay(DesktopCase):
    def test_one_line_and_status_1(self):
        cases = [(None, "DISPLAY is not set"), (":nonexistent", '":nonexistent"'), (":9999", '":9999"')]
        for display, mention in cases:
            with self.subTest(display=display):
                env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
                if display is not None:
                    env["DISPLAY"] = display
                started = time.monotonic()
                done = subprocess.run([OPTIONS.rosefall], env=env, capture_output=True, text=True, timeout=10)
                self.assertLess(time.monotonic() - started, PROMPT)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertTrue(lines[0].startswith("rosefall: "), lines[0])
                self.assertIn(mention, lines[0])


class LostServer(DesktopCase):
    def test_the_server_dying_ends_it_with_one_line(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                display = self.display(window_manager=window_manager)
                program = self.started(display)
                display.kill()
                started = time.monotonic()
                out, err = self.assert_exit(program, 1, PROMPT + 1)
                self.assertLess(time.monotonic() - started, PROMPT)
                self.assertEqual(out, "")
                self.assertEqual(err, "rosefall: lost the connection to the display\n")


class WindowGone(DesktopCase):
    def test_the_window_destroyed_by_another_client_is_a_run_time_error(self):
        display = self.display(window_manager=False)
        program = self.started(display)
        with display.connect() as other:
            other.destroy_window(int(program.window, 16))
        out, err = self.assert_exit(program, 1, PROMPT + 1)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^rosefall: run-time error: \w+ failed with status -2147467259 \(0x80004005\)\n$")


if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--short-wm")
