"""The hack under the real xscreensaver daemon: -activate shows both pictures
pixel-exact and moving drops on the whole screen within two seconds, and
-deactivate ends the hack, again and again."""

import os
import time
import unittest

import saverdesk
from saverdesk import Screen, wait_until

FULL = (0, 0, *saverdesk.SCREEN)


class UnderTheDaemon(unittest.TestCase):
    def assert_shows_the_scene(self, screen, since):
        """Both pictures pixel-exact and drops that move, all within the deadline
        from the activation; returns the last screenshot."""
        faces = saverdesk.panel_faces()
        seen = []

        def scene_moving():
            shot = screen.screenshot()
            if saverdesk.scene_problems(shot, FULL, faces):
                seen.clear()
                return None
            seen.append(saverdesk.drops(shot, FULL))
            return len(seen) >= 2 and seen[-1] and seen[-2] and seen[-1] != seen[-2]

        wait_until(scene_moving, since + saverdesk.SHOW_DEADLINE - time.monotonic(),
                   "both pictures and moving drops")
        shot = screen.screenshot()
        self.assertEqual(saverdesk.scene_problems(shot, FULL, faces), [])
        return shot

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


if __name__ == "__main__":
    saverdesk.main()
