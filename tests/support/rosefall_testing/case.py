"""The tests' frame: unittest cases whose displays, window managers and
programs all end with the case, and the command line every test file takes."""

import argparse
import sys
import unittest

from .display import Display, WindowManager
from .program import Program, WineProgram, WineServer
from .waiting import wait_raining, wait_until

# The paths a test file was given on its command line; set by main().
OPTIONS = argparse.Namespace()


class DesktopCase(unittest.TestCase):
    """A test with desktops of its own; everything it starts is ended after it."""

    wine_server = None  # the server of the test's Windows programs, while one runs

    def display(self, size=(1280, 800), window_manager=True, **options):
        """A fresh Xvfb, by default with openbox managing it (as display.manager)."""
        display = Display(size, **options)
        self.addCleanup(display.close)
        display.manager = self.window_manager(display) if window_manager else None
        return display

    def window_manager(self, display, replace=False):
        current = display.manager
        manager = current.replaced(display) if replace and current else WindowManager(display)
        self.addCleanup(manager.close)
        display.manager = manager
        return manager

    def program(self, display, argv=None, **options):
        """The program under test (or argv) on display, ended after the test."""
        program = Program(display, argv or [OPTIONS.rosefall], **options)
        self.addCleanup(program.close)
        return program

    def wine_program(self, display, exe=None, title="Form1", **options):
        """The Windows build (or exe) under Wine on display, ended after the test.
        All the test's Windows programs share one server, up before the first and
        ended (with whatever Wine still runs) after the last."""
        if self.wine_server is None:
            self.wine_server = WineServer(OPTIONS.wine, OPTIONS.prefix, display).start()
            self.addCleanup(self.end_wine_server)
        program = WineProgram(display, OPTIONS.wine, OPTIONS.prefix, exe or OPTIONS.exe, title=title,
                              server=self.wine_server, **options)
        self.addCleanup(program.close)
        return program

    def end_wine_server(self):
        self.wine_server.stop()
        self.wine_server = None

    def run_cases(self, cases, check):
        """One check per row of a table, each a subtest with desktops of its own."""
        for name, *arguments in cases:
            with self.subTest(name):
                try:
                    check(*arguments)
                finally:
                    self.doCleanups()

    def started(self, display, args=(), timeout=15.0, **options):
        """The program, once its window is viewable and shows drops."""
        program = self.program(display, [OPTIONS.rosefall, *args], **options)
        program.wait_window(timeout)
        pictures = display.children(program.window)
        wait_raining(display.screenshot, lambda shot: shot.drops(pictures), timeout, program)
        return program

    def assert_running(self, program):
        program.assert_running()

    def wait_for_frames(self, display, program, skip, frames=3, timeout=15.0, accept=None):
        """Screenshots until the drops outside skip have changed frames times in a
        row, the program running all along; returns every frame seen, as
        (screenshot, drop pixels), the first one too. The
        program reads what the server sent it before it draws its next frame, so
        after a few frames whatever was sent before the first has been handled.
        With accept, the last must also satisfy accept(first, last)."""
        first = wait_raining(display.screenshot, lambda shot: shot.drops(skip), timeout, program)
        seen = [first]

        def changed():
            program.assert_running()
            shot = display.screenshot()
            white = shot.drops(skip)
            if white and white != seen[-1][1]:
                seen.append((shot, white))
            return len(seen) > frames and (accept is None or accept(first, seen[-1]))

        wait_until(changed, timeout, f"{frames} new frames of drops")
        return seen

    def assert_stays_running(self, program, quiet):
        """The program is still running after a quiet time: for what it cannot
        show on the screen, such as while its window is unmapped."""
        self.assertIsNone(program.ended_within(quiet), f"the program ended; stderr: {program.stderr()!r}")

    def assert_exit(self, program, status, within=0.0):
        """The program ends within the time (by default it has already) with
        status, by its own exit, leaving no core file and, where its process
        group is its own, nothing of that group running; returns what it wrote to
        stdout and stderr."""
        code = program.wait_exit(within)
        self.assertGreaterEqual(code, 0, f"the program was killed by signal {-code}; stderr: {program.stderr()!r}")
        self.assertEqual(code, status, f"exit status; stderr: {program.stderr()!r}")
        self.assertEqual(program.core_files(), [], "the program left a core file")
        if program.owns_its_group:
            self.assertFalse(program.group_alive(), "a process of the program's group is still running")
        return program.stdout().decode(errors="replace"), program.stderr().decode(errors="replace")


def main(*flags, **parsed):
    """Reads the test file's own flags (name and help), keeps them in OPTIONS,
    and runs the named tests, or all, with unittest."""
    parser = argparse.ArgumentParser(add_help=False)
    for flag in flags:
        parser.add_argument(flag)
    for flag, options in parsed.items():
        parser.add_argument("--" + flag.replace("_", "-"), **options)
    known, rest = parser.parse_known_args()
    vars(OPTIONS).update(vars(known))
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)

