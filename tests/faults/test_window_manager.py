"""The window manager goes away and another takes over while the program runs:
the program must not notice beyond being unmapped, reparented and remapped. It
keeps raining, keeps covering the screen, and a click still ends it."""
import signal
import time

import faultdesk
from faultcase import FaultCase, main


class WindowManagerReplaced(FaultCase):
    # (case, how the first window manager goes)
    CASES = [
        ("killed, then restarted", "kill"),
        ("terminated, then restarted", "term"),
        ("replaced while running", "replace"),
        ("killed and restarted three times", "kill3"),
    ]

    def test_keeps_raining_and_ends_on_a_click(self):
        self.run_cases(self.CASES, self.check_replaced)

    def check_replaced(self, how):
        desktop = self.desktop()
        program = self.started(desktop)
        self.assert_covers_screen(desktop, program)

        for _ in range(3 if how == "kill3" else 1):
            if how == "replace":
                desktop.restart_window_manager(replace=True)
            else:
                desktop.stop_window_manager(signal.SIGKILL if how.startswith("kill") else signal.SIGTERM)
                # With nobody managing it, it must still be there and raining.
                self.assertTrue(program.running(), "the program ended when its window manager went")
                self.assert_raining(desktop, program)
                desktop.restart_window_manager()
            self.assertTrue(program.running(), "the program ended when a window manager took over")
            faultdesk.wait_until(lambda: self.covers_screen(desktop, program), faultdesk.slack(5), 0.1,
                                 "the window to cover the screen again")
            self.assert_covers_screen(desktop, program)
            self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


class HiddenByAnotherClient(FaultCase):
    # (case, window manager)
    CASES = [
        ("managed", True),
        ("unmanaged", False),
    ]

    def test_unmapped_and_mapped_again_keeps_raining(self):
        self.run_cases(self.CASES, self.check_unmapped)

    def check_unmapped(self, managed):
        desktop = self.desktop(window_manager=managed)
        program = self.started(desktop)
        desktop.xdotool("windowunmap", "--sync", program.window)
        time.sleep(0.5)
        self.assertTrue(program.running(), "the program ended when its window was unmapped")
        desktop.xdotool("windowmap", "--sync", program.window)
        faultdesk.wait_until(lambda: self.covers_screen(desktop, program), faultdesk.slack(5), 0.1,
                             "the window to cover the screen again")
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


if __name__ == "__main__":
    main()
