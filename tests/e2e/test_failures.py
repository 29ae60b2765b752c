"""When there is no display, or the display goes away: one line on stderr and
status 1, promptly, with no core dump and nothing left running."""

import os
import subprocess
import time
import unittest

import xsession
from xsession import Desktop

PROMPT = 1.0  # s


class NoDisplay(unittest.TestCase):
    def test_one_line_and_status_1(self):
        cases = [(None, "DISPLAY is not set"), (":nonexistent", '":nonexistent"'), (":9999", '":9999"')]
        for display, mention in cases:
            with self.subTest(display=display):
                env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
                if display is not None:
                    env["DISPLAY"] = display
                started = time.monotonic()
                done = subprocess.run([xsession.PATHS.rosefall], env=env, capture_output=True, text=True,
                                      timeout=10)
                self.assertLess(time.monotonic() - started, PROMPT)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertTrue(lines[0].startswith("rosefall: "), lines[0])
                self.assertIn(mention, lines[0])


class LostServer(unittest.TestCase):
    def test_the_server_dying_ends_it_with_one_line(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                desktop = Desktop(self, window_manager=window_manager)
                program = desktop.start_rosefall()
                desktop.server.kill()
                started = time.monotonic()
                out, err = desktop.expect_exit(program, 1, deadline=PROMPT + 1)
                self.assertLess(time.monotonic() - started, PROMPT)
                self.assertEqual(out, "")
                self.assertEqual(err, "rosefall: lost the connection to the display\n")


class WindowGone(unittest.TestCase):
    def test_the_window_destroyed_by_another_client_is_a_run_time_error(self):
        desktop = Desktop(self, window_manager=False)
        program = desktop.start_rosefall()
        desktop.destroy_window(desktop.window_id())
        out, err = desktop.expect_exit(program, 1, deadline=PROMPT + 1)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^rosefall: run-time error: \w+ failed with status -2147467259 \(0x80004005\)\n$")


if __name__ == "__main__":
    xsession.main()
