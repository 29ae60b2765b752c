"""What the screen-saver hack's end-to-end tests share, on top of the shared
desktop (rosefall_testing): a private Xvfb that takes any local client, and
either the real xscreensaver daemon (rosefall_testing.xscreensaver) or a window
of the test's own making (parent_window) that stands for the daemon's or a
settings preview's; and what the hack must show in a window: both pictures
pixel-exact as far as the window shows them, and only black and white drops
around them.

The test files are run by ctest as
    PYTHONPATH=tests/support python3 test_x.py --saver BIN --parent BIN --face BIN --assets DIR --rosefall BIN
        --readme README.md TestCase.test_name
"""

import time

from rosefall_testing import case, panels
from rosefall_testing.case import OPTIONS, DesktopCase
from rosefall_testing.images import WHITE, Rect
from rosefall_testing.xscreensaver import Daemon

SCREEN = (1280, 800)
SHOW_DEADLINE = 2.0  # s: from activation to both pictures and moving drops
GONE_DEADLINE = 1.0  # s: the hack ending once its window or display has gone
SIGNAL_DEADLINE = 0.1  # s: the hack ending on SIGTERM or SIGINT

BLUE = (0, 0, 64)  # parent_window's own background, wherever the hack has not drawn


class SaverCase(DesktopCase):
    """A test of the hack with displays, daemons, windows and hacks of its own."""

    def screen(self, size=SCREEN):
        """A fresh Xvfb with no window manager, open to nobody's daemon."""
        return self.display(size, window_manager=False, open_access=True)

    def daemon(self, display):
        """A home for the daemon with the hack's copy in it; start() starts it."""
        daemon = Daemon(display, OPTIONS.saver)
        self.addCleanup(daemon.close)
        return daemon

    def parent_window(self, display, width, height, backing=False):
        """A window made by another program; returns (that program, the window's id)."""
        parent = self.program(display, [OPTIONS.parent, width, height, *(["backing"] if backing else [])], talk=True)
        window = parent.read_line()
        self.assertTrue(window.startswith("0x"), f"parent_window said {window!r}; stderr: {parent.stderr()!r}")
        return parent, window

    def hack(self, display, args, env_window=None):
        """The hack run straight, as a settings dialog's preview runs it."""
        env = dict(display.env)
        env.pop("XSCREENSAVER_WINDOW", None)
        if env_window:
            env["XSCREENSAVER_WINDOW"] = env_window
        return self.program(display, [OPTIONS.saver, *args], env=env)

    def expect_exit(self, hack, status, deadline):
        """The hack ends with status within the deadline; returns its stdout and stderr."""
        started = time.monotonic()
        out, err = self.assert_exit(hack, status, deadline + 1)
        took = time.monotonic() - started
        self.assertLess(took, deadline, f"took {took * 1000:.0f} ms")
        return out, err

    def expect_end_by(self, hack, sig, deadline):
        """The hack ends by the signal within the deadline, as a daemon expects
        of a hack it stops (cleaned up, then the signal's default action);
        returns its stdout and stderr."""
        started = time.monotonic()
        code = hack.wait_exit(deadline + 1)
        took = time.monotonic() - started
        self.assertEqual(code, -sig, f"ended by status or signal {code}; stderr: {hack.stderr()!r}")
        self.assertLess(took, deadline, f"took {took * 1000:.0f} ms")
        return hack.stdout().decode(errors="replace"), hack.stderr().decode(errors="replace")


def panel_faces():
    """What each panel shows at 96 dpi: (name, place, image)."""
    faces = []
    for panel in panels.PANELS:
        place = panel.place(96)
        faces.append((panel.name, place, panel.face(OPTIONS.face, OPTIONS.assets, place.width, place.height)))
    return faces


def visible(place, area):
    """The part of a panel's place inside the area, as a Rect, or None."""
    x0, y0 = max(place[0], area[0]), max(place[1], area[1])
    x1 = min(place[0] + place[2], area[0] + area[2])
    y1 = min(place[1] + place[3], area[1] + area[3])
    return Rect(x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None


def shown_parts(size):
    """Each panel's part inside a window of the size, in the window's pixels."""
    return [part for place in panels.places(96) if (part := visible(place, (0, 0, *size)))]


def scene_problems(shot, area, faces):
    """What is wrong with the scene drawn into the area of the screen (the
    window's place): a panel not shown pixel-exact where it is inside the
    window, and any pixel outside the panels that is neither the black surface
    nor a white drop."""
    problems = []
    surface = shot.crop(*area)
    for name, place, expected in faces:
        part = visible(place, (0, 0, area[2], area[3]))
        if part is None:
            continue
        x, y, width, height = part
        wanted = expected.crop(x - place[0], y - place[1], width, height)
        if surface.crop(x, y, width, height).rgb != wanted.rgb:
            problems.append(f"{name} differs in {part}")
    for px, py in surface.lit(shown_parts(area[2:])):
        if surface.pixel(px, py) != WHITE:
            problems.append(f"{surface.pixel(px, py)} at {(px, py)} in the window")
            break
    return problems


def drops(shot, area, within=None):
    """The white pixels of the window outside the panels, in the window's pixels,
    only those inside `within` if it is given."""
    lit = shot.crop(*area).lit(shown_parts(area[2:]))
    if within:
        lit = {p for p in lit if Rect(*within).contains(*p)}
    return lit


def main():
    case.main("--saver", "--parent", "--face", "--assets", "--rosefall", "--readme")
