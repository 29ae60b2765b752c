"""The hack under the real xscreensaver daemon: -activate shows both pictures
pixel-exact and moving drops on the whole screen within two seconds, and
-deactivate ends the hack, again and again; and the README's steps, followed to
the letter in a fresh home, give the hack and no other."""

import os
import re
import signal
import time

import saverdesk
from rosefall_testing.waiting import wait_until
from rosefall_testing.xscreensaver import LAUNCH_DEADLINE
from saverdesk import SaverCase

FULL = (0, 0, *saverdesk.SCREEN)
PREVIEW = (320, 240)
# The daemon's own settings, which a home's .xscreensaver overrides: among them
# the list of hacks the settings dialog starts from.
APP_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver"
# s: from -activate to the hack under the README's lines, which leave the
# daemon's fading on: the fade out (3 s) and, after a deactivation just before,
# what is left of the fade back in come first. How soon the hack shows is for the
# tests above, with fading off: this much only says it was the one started.
README_LAUNCH = 15.0
README_ACTIVATIONS = 3  # picked at random from Debian's list, another hack would show at once


def readme_saver_blocks():
    """The README's lines for ~/.xscreensaver: the whole file for a home that has
    none, and the one line to add to a file's list."""
    with open(saverdesk.OPTIONS.readme, encoding="utf-8") as readme:
        text = readme.read()
    section = text.split("## As a screen saver on Linux", 1)[1].split("\n## ", 1)[0]
    blocks = ["\n".join(line[4:] for line in block.group(0).rstrip("\n").split("\n"))
              for block in re.finditer(r"(?:^    .*\n)+", section, re.M)]
    whole = next(block for block in blocks if block.startswith("mode:"))
    added = next(block for block in blocks if "\n" not in block.strip("\n"))
    return whole + "\n", added


def settings_dialog_file():
    """A .xscreensaver as the settings dialog writes it before the hack is in it:
    Debian's whole list of hacks, one picked at random each time."""
    with open(APP_DEFAULTS, encoding="utf-8") as defaults:
        listed = defaults.read().split("\n*programs:", 1)[1]
    entries = listed[:re.search(r"[^\\]\n", listed).end()]  # up to the first line not continued
    return ("# XScreenSaver Preferences File\n\n"
            "timeout:\t0:10:00\n"
            "mode:\t\trandom\n"
            "selected:\t-1\n"
            f"programs:{entries}\n")


def follow_readme_into(existing, whole, added):
    """The file the README's steps make of an existing one: the added line first
    in its list, its mode: and selected: lines those of the README's whole file."""
    chosen = {line.split(":", 1)[0]: line for line in whole.splitlines()[:2]}
    lines = []
    for line in existing.splitlines():
        key = line.split(":", 1)[0]
        lines.append(chosen.get(key, line))
        if key == "programs":
            lines.append(added)
    return "\n".join(lines) + "\n"


class UnderTheDaemon(SaverCase):
    def assert_shows_the_scene(self, display, since, window=None, area=FULL):
        """The pictures pixel-exact as far as the area shows them, and drops that
        move, all within the deadline from the hack's start."""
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
        """Blanks the screen: (the hack's pid, when the hack started)."""
        pid = daemon.activate()
        return pid, daemon.started_at(pid)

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
        pid, started = self.activate(daemon)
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
            pid, started = self.activate(daemon)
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

        lines = wait_until(logged, LAUNCH_DEADLINE, f"the daemon's line about pid {pid}")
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
            pid, started = self.activate(daemon)
            self.assert_shows_the_scene(display, started, window, (0, 0, *PREVIEW))
            self.assert_ended_cleanly(daemon, pid, window_of_its_own=False)

    def assert_readme_gives_the_hack(self, settings):
        """Under the daemon with settings as its .xscreensaver, every activation
        shows the hack, and the daemon starts no other."""
        display = self.screen()
        daemon = self.daemon(display)
        daemon.start(settings=settings, verbose=True)
        for _ in range(README_ACTIVATIONS):
            pid = daemon.activate(README_LAUNCH)
            self.assert_shows_the_scene(display, daemon.started_at(pid))
            self.assert_ended_cleanly(daemon, pid)
        started = [command for command in re.findall(r'forked "(.*?)"', daemon.log())
                   if command != "xscreensaver-gl-visual"]
        self.assertEqual(started, ["rosefall-saver --root"] * README_ACTIVATIONS, "the hacks the daemon started")

    def test_the_readmes_lines_as_a_new_file(self):
        whole, _ = readme_saver_blocks()
        self.assert_readme_gives_the_hack(whole)

    def test_the_readmes_line_added_to_a_settings_dialogs_file(self):
        whole, added = readme_saver_blocks()
        existing = settings_dialog_file()
        self.assertGreater(existing.count("--root"), 100, "Debian's list of hacks")
        self.assert_readme_gives_the_hack(follow_readme_into(existing, whole, added))


if __name__ == "__main__":
    saverdesk.main()
