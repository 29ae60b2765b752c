"""A run-time error in a routine: the host's one line on stderr and in an error
message box, and once the box is dismissed, exit status 1.

    test_failure.py --exe failing_program.exe --prefix PREFIX --wine WINE
"""

from winecase import BOX_TITLE, WineCase, main

LINE = "rosefall: run-time error: Circle failed with status -2147467259 (0x80004005)"


class Failure(WineCase):
    def test_one_line_a_box_and_status_1(self):
        display = self.screen()
        program = self.started(display, title=BOX_TITLE)
        self.assertEqual(self.dismiss_box(display, program), 1)
        self.assertIn(LINE, program.stderr().decode(errors="replace"))


if __name__ == "__main__":
    main()
