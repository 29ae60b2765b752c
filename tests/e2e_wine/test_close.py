"""A close asked by the system (WM_CLOSE, as from the taskbar or Alt+F4) or the
end of the session (WM_ENDSESSION) ends the program with status 0.

    test_close.py --exe rosefall.exe --prefix PREFIX --wine WINE --helper poke.exe --how close|endsession
"""

import subprocess

from winecase import EXIT, WineCase, main

from rosefall_testing.case import OPTIONS
from rosefall_testing.program import end_process


class Close(WineCase):
    def test_ends_it_with_status_0(self):
        display = self.screen()
        program = self.started(display)
        poke = program.helper(OPTIONS.helper, OPTIONS.how, stdout=subprocess.PIPE, text=True)
        self.addCleanup(end_process, poke, 0)
        said, _ = poke.communicate(timeout=30)
        self.assertEqual(poke.returncode, 0, f"could not send the {OPTIONS.how}: {said.strip()}")
        self.assert_exit(program, 0, EXIT)


if __name__ == "__main__":
    main("--helper", "--how")
