"""The hack under the real xscreensaver daemon: -activate shows both pictures
pixel-exact and moving drops on the whole screen within two seconds, and
-deactivate ends the hack, again and again."""

import os
import signal
import time

import saverdesk
from rosefall_testing.waiting import wait_until
from saverdesk import SaverCase

FULL = (0, 0, *saverdesk.SCREEN)
PREVIEW = (320, 240)


class UnderTheDaemon(SaverCase):
    def assert_shows_the_scene(self, display, since, window=None, area=FULL):
        """The pictures pixel-exact as far as the area shows them, and drops that
        move, all within the deadline from the activation."""
        faces = saverdesk.panel_faces()
        seen = []

        def scene_moving():
            shot = display.screenshot(window)
            if saverdesk.scene_problems(shot, area, faces):
                seen.clear()
                return None
            seen.append(saverdesk.drops(shot, area))
            return len(seen) >= 2 and seen[-1] and seen[-2] and seen[-1] != seen[-2]

        wait_until(scene_moving, since + saverdesk.SHOW_DEADLINE - time.monotonic(),
                   "both pictures and moving drops")
        self.assertEqual(saverdesk.scene_problems(display.screenshot(window), area, faces), [])

    def activate(self, daemon):
        return daemon.activate(saverdesk.SHOW_DEADLINE)

    def assert_ended_cleanly(self, daemon, pid, window_of_its_own=True):
        status = daemon.deactivate(pid, saverdesk.GONE_DEADLINE + 1, saverdesk.GONE_DEADLINE, window_of_its_own)
        if status is not None:  # it came back to the test once the daemon's worker had gone
            # Stopped by a signal, it ends by that signal; its window destroyed, with status 0.
            by_sigterm = os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM
            self.assertTrue(by_sigterm or (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0),
                            f"wait status {status:#x}")
        self.assertEqual(daemon.hack_pids(), [])

    def showing(self):
        """A daemon on a fresh screen, activated, its hack showing the scene:
        (daemon, the hack's pid)."""
        display = self.screen()
        daemon = self.daemon(display)
        daemon.start(verbose=True)
        started = time.monotonic()
        pid = self.activate(daemon)
        self.assert_shows_the_scene(display, started)
        return daemon, pid

    def test_activate_shows_the_scene_and_deactivate_ends_the_hack(self):
        daemon, pid = self.showing()
        self.assert_ended_cleanly(daemon, pid)
        # The daemon passes on what its hacks print; this one prints nothing.
        said = [line for line in daemon.log().splitlines() if line.startswith("rosefall")]
        self.assertEqual(said, [])

    def test_five_activations_in_a_row(self):
        display = self.screen()
        daemon = self.daemon(display)
        daemon.start(verbose=True)
        pids = []
        for _ in range(5):
            started = time.monotonic()
            pid = self.activate(daemon)
            self.assertNotIn(pid, pids)
            pids.append(pid)
            self.assert_shows_the_scene(display, started)
            self.assert_ended_cleanly(daemon, pid)
        # Unblanked, the screen is the server's own again: none of the scene stays.
        shot = display.screenshot()
        _, place, face = saverdesk.panel_faces()[0]
        self.assertNotEqual(shot.crop(*place).rgb, face.rgb)

    def test_a_hack_it_stops_is_logged_as_a_normal_end(self):
        # Cycling to the next hack, the daemon's worker stays to collect the one
        # it stopped, and logs how it ended: by the SIGTERM it was sent.
        daemon, pid = self.showing()
        daemon.command("-cycle")
        ended = f"child pid {pid} (rosefall-saver) exited"

        def logged():
            return [line for line in daemon.log().splitlines() if ended in line]

        lines = wait_until(logged, saverdesk.SHOW_DEADLINE, f"the daemon's line about pid {pid}")
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].endswith(f"{ended} normally with SIGTERM"), lines[0])

    def test_five_activations_into_a_window_given_by_id(self):
        # The daemon's list may name any window: here a preview-sized one of the
        # test's, under the daemon's own while the screen is blanked, read back
        # from its backing store.
        display = self.screen()
        _, window = self.parent_window(display, *PREVIEW, backing=True)
        daemon = self.daemon(display)
        daemon.start(f"{os.path.basename(daemon.hack)} -window-id {window}", verbose=True)
        for _ in range(5):
            started = time.monotonic()
            pid = self.activate(daemon)
            self.assert_shows_the_scene(display, started, window, (0, 0, *PREVIEW))
            self.assert_ended_cleanly(daemon, pid, window_of_its_own=False)


if __name__ == "__main__":
    saverdesk.main()
