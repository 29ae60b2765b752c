"""The hack in a window another program made, as the daemon's settings dialog
shows a preview: named by -window-id or by XSCREENSAVER_WINDOW. The window is
filled whatever its size, the pictures are cut at its edges, a resize is
followed, no input is taken from it, and the hack ends promptly and quietly on
a signal or when the window goes, with status 1 only when the display does."""

import os
import signal
import time
import unittest

import saverdesk
from saverdesk import Screen, wait_until

PREVIEW = (320, 240)
CUTTING = (400, 450)  # both pictures cut: the first at its foot, the second at its foot and right


class InAGivenWindow(unittest.TestCase):
    def start(self, size, how="-window-id"):
        """A parent window of the size and the hack drawing in it, its drops showing."""
        screen = Screen(self)
        parent, window = screen.parent_window(*size)
        if how == "-window-id":
            hack = screen.start_hack(["-window-id", window])
        elif how == "decimal":
            hack = screen.start_hack(["--window-id", str(int(window, 16))])
        else:  # as the daemon and its dialog run hacks
            hack = screen.start_hack(["--root"], env_window=window)
        return screen, parent, window, hack

    def wait_for_scene(self, screen, hack, area, drops_in=None):
        """Waits until the area shows the scene and drops (inside drops_in if given)."""
        faces = saverdesk.panel_faces()

        def ready():
            if hack.poll() is not None:
                self.fail(f"the hack ended with {hack.returncode}: {hack.stderr.read()!r}")
            shot = screen.screenshot()
            if saverdesk.scene_problems(shot, area, faces):
                return None
            return shot if saverdesk.drops(shot, area, drops_in) else None

        shot = wait_until(ready, saverdesk.SHOW_DEADLINE, f"the scene in {area}")
        return shot

    def expect_exit(self, hack, status, deadline):
        started = time.monotonic()
        try:
            out, err = hack.communicate(timeout=deadline + 1)
        except Exception:
            raise AssertionError(f"the hack did not end within {deadline + 1} s") from None
        took = time.monotonic() - started
        self.assertEqual(hack.returncode, status, f"stderr: {err!r}")
        self.assertLess(took, deadline, f"took {took * 1000:.0f} ms")
        return out.decode(), err.decode()

    def test_fills_the_window_every_way_it_is_named(self):
        for how in ("-window-id", "decimal", "XSCREENSAVER_WINDOW"):
            with self.subTest(how=how):
                screen, parent, _, hack = self.start(PREVIEW, how)
                shot = self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))
                # No trace of the parent's own background: every pixel is the hack's.
                self.assertEqual(shot.crop(0, 0, *PREVIEW).rgb.count(bytes(saverdesk.BLUE)), 0)
                hack.send_signal(signal.SIGTERM)
                self.assertEqual(self.expect_exit(hack, 0, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_the_pictures_are_cut_at_the_windows_edges(self):
        screen, _, _, hack = self.start(CUTTING)
        area = (0, 0, *CUTTING)
        for _, _, place in saverdesk.PANELS:
            part = saverdesk.visible(place, area)
            self.assertTrue(part and part[2:] != place[2:], f"{place} is not cut by {area}")
        self.wait_for_scene(screen, hack, area)

    def test_follows_a_resize_both_ways(self):
        screen, parent, _, hack = self.start(PREVIEW)
        self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))
        self.assertEqual(Screen.tell(parent, "resize 640 480"), "done")
        # Drops reach the grown part, and the first picture shows its top rows.
        self.wait_for_scene(screen, hack, (0, 0, 640, 480), drops_in=(0, 240, 640, 240))
        self.assertEqual(Screen.tell(parent, "resize 200 100"), "done")
        self.wait_for_scene(screen, hack, (0, 0, 200, 100))
        self.assertEqual(Screen.tell(parent, "resize 1 1"), "done")
        time.sleep(0.3)
        self.assertIsNone(hack.poll(), "the hack ended at 1x1")
        self.assertEqual(Screen.tell(parent, "resize 320 240"), "done")
        self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))

    def test_runs_in_a_window_of_one_pixel(self):
        screen, _, _, hack = self.start((1, 1))
        time.sleep(0.5)
        self.assertIsNone(hack.poll(), "the hack ended")
        hack.send_signal(signal.SIGINT)
        self.assertEqual(self.expect_exit(hack, 0, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_takes_no_input_from_the_window(self):
        screen, parent, _, hack = self.start(PREVIEW)
        self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))
        # The window's events, as every client has selected them together.
        self.assertEqual(Screen.tell(parent, "masks"), "0x0")
        screen.run(["xdotool", "mousemove", "100", "100", "click", "1", "click", "3", "key", "Escape", "key", "q"])
        time.sleep(0.3)
        self.assertIsNone(hack.poll(), "a click or a key ended the hack")
        hack.send_signal(signal.SIGTERM)
        self.assertEqual(self.expect_exit(hack, 0, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_a_signal_ends_it_promptly_and_quietly(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                screen, _, _, hack = self.start(saverdesk.SCREEN)
                self.wait_for_scene(screen, hack, (0, 0, *saverdesk.SCREEN))
                hack.send_signal(sig)
                self.assertEqual(self.expect_exit(hack, 0, saverdesk.SIGNAL_DEADLINE), ("", ""))

    def test_the_window_destroyed_ends_it_with_status_0(self):
        screen, parent, _, hack = self.start(PREVIEW)
        self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))
        self.assertEqual(Screen.tell(parent, "destroy"), "done")
        self.assertEqual(self.expect_exit(hack, 0, saverdesk.GONE_DEADLINE), ("", ""))

    def test_the_display_lost_ends_it_with_status_1(self):
        screen, _, _, hack = self.start(PREVIEW)
        self.wait_for_scene(screen, hack, (0, 0, *PREVIEW))
        screen.server.kill()
        screen.server.wait()
        out, err = self.expect_exit(hack, 1, saverdesk.GONE_DEADLINE)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^rosefall[-a-z]*: lost the connection to the display\n$")

    def test_a_window_that_does_not_exist_is_one_line_and_status_1(self):
        screen = Screen(self)
        hack = screen.start_hack(["-window-id", "0x7654321"])
        out, err = self.expect_exit(hack, 1, saverdesk.GONE_DEADLINE)
        self.assertEqual(out, "")
        self.assertEqual(err, "rosefall-saver: no window 0x7654321 on the display\n")


class OnTheRoot(unittest.TestCase):
    def test_covers_the_screen_under_every_other_window(self):
        screen = Screen(self)
        # A window already there, which no window manager stacks, stays above the scene.
        screen.parent_window(300, 200)
        hack = screen.start_hack(["-root"])
        full = (0, 0, *saverdesk.SCREEN)
        below = (0, 200, saverdesk.SCREEN[0], saverdesk.SCREEN[1] - 200)

        def raining():
            shot = screen.screenshot()
            return shot if saverdesk.drops(shot, full, below) else None

        shot = wait_until(raining, saverdesk.SHOW_DEADLINE, "drops on the screen")
        self.assertTrue(shot.crop(0, 0, 300, 200).rgb == bytes(saverdesk.BLUE) * (300 * 200),
                        "the scene covers the window above it")
        for name, place, face in saverdesk.panel_faces():
            self.assertTrue(shot.crop(*place).rgb == face.rgb, f"{name} differs")
        self.assertIsNone(hack.poll(), "the hack ended")
        hack.send_signal(signal.SIGTERM)
        out, err = hack.communicate(timeout=5)
        self.assertEqual((hack.returncode, out, err), (0, b"", b""))


class Arguments(unittest.TestCase):
    def test_a_wrong_argument_is_one_line_and_status_1(self):
        screen = Screen(self)
        hack = screen.start_hack(["-fps"])
        out, err = hack.communicate(timeout=5)
        self.assertEqual((hack.returncode, out.decode()), (1, ""))
        self.assertEqual(err.decode(), "rosefall-saver: unknown argument \"-fps\" (see --help)\n")
        hack = screen.start_hack(["--help"])
        out, err = hack.communicate(timeout=5)
        self.assertEqual((hack.returncode, err.decode()), (0, ""))
        self.assertTrue(out.decode().startswith("usage: rosefall-saver "))


if __name__ == "__main__":
    saverdesk.main()
