"""A run-time error in a routine: the host's one line on stderr and in an error
message box, and once the box is dismissed, exit status 1.

    test_failure.py --exe failing_program.exe --prefix PREFIX --wine WINE
"""

from winecase import EXIT, WineCase, main

from rosefall_testing.waiting import wait_until

LINE = "rosefall: run-time error: Circle failed with status -2147467259 (0x80004005)"
BOX_TITLE = "rosefall"


class Failure(WineCase):
    def test_one_line_a_box_and_status_1(self):
        display = self.screen()
        program = self.started(display, title=BOX_TITLE)

        def dismissed():
            """Presses Return in the box. Wine may map the box's X window anew
            while it settles, so it is looked up again for each try."""
            box = next(iter(program.new_windows()), None)
            if box:
                display.run(["xdotool", "windowactivate", "--sync", box], check=False)
                display.run(["xdotool", "key", "--window", box, "Return"], check=False)
            return program.ended_within(0.5) is not None

        wait_until(dismissed, EXIT, "the box to be dismissed", 0)
        self.assertEqual(program.process.returncode, 1)
        self.assertIn(LINE, program.stderr().decode(errors="replace"))


if __name__ == "__main__":
    main()
