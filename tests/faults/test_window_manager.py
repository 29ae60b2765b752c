"""Other clients act on the running program: the window manager goes away and
another takes over, a client unmaps and maps its window, a client grabs the
server for a while. The program must not notice beyond being unmapped,
reparented, remapped or held up: it keeps raining, keeps covering the screen,
and a click still ends it."""
import signal
import subprocess
import sys

from faultcase import FaultCase, main
from rosefall_testing.program import end_process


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
                self.window_manager(desktop, replace=True)
            else:
                desktop.manager.stop(signal.SIGKILL if how.startswith("kill") else signal.SIGTERM)
                # With nobody managing it, it must still be there and raining.
                self.assertTrue(program.running(), "the program ended when its window manager went")
                self.assert_raining(desktop, program)
                self.window_manager(desktop)
            self.assertTrue(program.running(), "the program ended when a window manager took over")
            self.wait_covers_screen(desktop, program, "the window to cover the screen again")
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
        # Unmapped, it shows nothing: a quiet time is all there is to watch.
        self.assert_stays_running(program, 0.5)
        desktop.xdotool("windowmap", "--sync", program.window)
        self.wait_covers_screen(desktop, program, "the window to cover the screen again")
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


GRABBER = """
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x.XOpenDisplay(None))
x.XGrabServer(display)
x.XSync(display, 0)
print("grabbed", flush=True)
time.sleep(float(sys.argv[1]))
x.XUngrabServer(display)
x.XSync(display, 0)
"""


class ServerGrabbed(FaultCase):
    # (case, seconds the server is held)
    CASES = [
        ("briefly", 0.5),
        ("long enough for the program's output to back up", 6),
    ]

    def test_carries_on_after_a_grab(self):
        self.run_cases(self.CASES, self.check_grabbed)

    def check_grabbed(self, seconds):
        desktop = self.desktop()
        program = self.started(desktop)
        # Another client holds the server: nobody else's requests are handled meanwhile.
        grabber = subprocess.Popen([sys.executable, "-c", GRABBER, str(seconds)], env=desktop.env,
                                   stdout=subprocess.PIPE)
        self.addCleanup(end_process, grabber, 0)
        with grabber.stdout:
            self.assertEqual(grabber.stdout.readline().strip(), b"grabbed")
        grabber.wait(seconds + 10)
        self.assertTrue(program.running(), "the program ended while the server was grabbed")
        self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


if __name__ == "__main__":
    main()
