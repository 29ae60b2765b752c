"""The hack under the real xscreensaver daemon: -activate shows both pictures
pixel-exact and moving drops on the whole screen within two seconds, and
-deactivate ends the hack, again and again."""

import os
import time
import unittest

import saverdesk
from saverdesk import Screen, wait_until

FULL = (0, 0, *saverdesk.SCREEN)
PREVIEW = (320, 240)


class UnderTheDaemon(unittest.TestCase):
    def assert_shows_the_scene(self, screen, since, window="-root", area=FULL):
        """The pictures pixel-exact as far as the area shows them, and drops that
        move, all within the deadline from the activation."""
        faces = saverdesk.panel_faces()
        seen = []

        def scene_moving():
            shot = screen.screenshot(window)
            if saverdesk.scene_problems(shot, area, faces):
                seen.clear()
                return None
            seen.append(saverdesk.drops(shot, area))
            return len(seen) >= 2 and seen[-1] and seen[-2] and seen[-1] != seen[-2]

        wait_until(scene_moving, since + saverdesk.SHOW_DEADLINE - time.monotonic(),
                   "both pictures and moving drops")
        self.assertEqual(saverdesk.scene_problems(screen.screenshot(window), area, faces), [])

    def assert_ended_cleanly(self, screen, pid):
        status = screen.deactivate(pid)
        if status is not None:  # it came back to the test once the daemon's worker had gone
            self.assertTrue(os.WIFEXITED(status), f"wait status {status:#x}")
            self.assertEqual(os.WEXITSTATUS(status), 0)
        self.assertEqual(screen.hack_pids(), [])

    def test_activate_shows_the_scene_and_deactivate_ends_the_hack(self):
        screen = Screen(self)
        screen.start_daemon()
        started = time.monotonic()
        pid = screen.activate()
        self.assert_shows_the_scene(screen, started)
        self.assert_ended_cleanly(screen, pid)
        # The daemon passes on what its hacks print; this one prints nothing.
        said = [line for line in screen.log().splitlines() if line.startswith("rosefall")]
        self.assertEqual(said, [])

    def test_five_activations_in_a_row(self):
        screen = Screen(self)
        screen.start_daemon()
        pids = []
        for _ in range(5):
            started = time.monotonic()
            pid = screen.activate()
            self.assertNotIn(pid, pids)
            pids.append(pid)
            self.assert_shows_the_scene(screen, started)
            self.assert_ended_cleanly(screen, pid)
        # Unblanked, the screen is the server's own again: none of the scene stays.
        shot = screen.screenshot()
        _, place, _ = saverdesk.panel_faces()[0]
        self.assertNotEqual(shot.crop(*place).rgb, saverdesk.panel_faces()[0][2].rgb)


    def test_five_activations_into_a_window_given_by_id(self):
        # The daemon's list may name any window: here a preview-sized one of the
        # test's, under the daemon's own while the screen is blanked, read back
        # from its backing store.
        screen = Screen(self)
        _, window = screen.parent_window(*PREVIEW, backing=True)
        screen.start_daemon(f"{os.path.basename(screen.hack)} -window-id {window}")
        for _ in range(5):
            started = time.monotonic()
            pid = screen.activate()
            self.assert_shows_the_scene(screen, started, window, (0, 0, *PREVIEW))
            self.assert_ended_cleanly(screen, pid)


if __name__ == "__main__":
    saverdesk.main()
