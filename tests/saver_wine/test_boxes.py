#!/usr/bin/python3
"""rosefall.scr's answers that are no scene, under Wine: the settings (/c, or no
argument) in one box saying there are none, status 0; a bad or missing window
number, or an argument the system never sends, in one error box and on stderr,
status 1; a password request (/a) refused with status 1 and nothing shown. No
case opens the saver's own window.

    test_boxes.py --exe rosefall.scr --prefix PREFIX --wine WINE
"""

from winecase import BOX_TITLE, EXIT, WineCase, main

# The arguments, whether a box comes, the status, and what stderr must say ("" for nothing).
CASES = [
    ("no argument", [], True, 0, ""),
    ("/c", ["/c"], True, 0, ""),
    ("/c:77", ["/c:77"], True, 0, ""),
    ("/p 999999", ["/p", "999999"], True, 1, "rosefall.scr: there is no window 999999 to draw the preview in"),
    ("/p", ["/p"], True, 1, "rosefall.scr: /p needs the number of the window to draw the preview in"),
    ("/p:abc", ["/p:abc"], True, 1, "rosefall.scr: not a window number: \"abc\""),
    ("/x", ["/x"], True, 1, "rosefall.scr: unknown argument \"/x\""),
    ("/a", ["/a"], False, 1, ""),
]


class Boxes(WineCase):
    def test_answers_without_the_scene(self):
        self.run_cases(CASES, self.check_answer)

    def check_answer(self, arguments, box, status, line):
        display = self.screen()
        if box:
            program = self.started(display, title=BOX_TITLE, args=arguments)

            def no_scene():
                self.assertFalse(display.windows("Form1"), "the saver's window is up beside the box")

            ended = self.dismiss_box(display, program, no_scene)
        else:
            program = self.wine_program(display, args=arguments)
            ended = program.wait_exit(EXIT)
        self.assertEqual(ended, status, "exit status")
        self.assertEqual(program.stderr().decode(errors="replace").strip(), line, "stderr")


if __name__ == "__main__":
    main()
