"""The program on a Wayland desktop, under sway headless or weston
(--compositor; weston headless, and for input weston on a private X server,
whose seat xdotool drives): one full-screen window covering the output, the
two pictures pixel for pixel at scale 1 and 2, tiny white drops falling at 64
ticks a second, a click on the black surface that ends it, nothing else that
does, the compositor going away ending it with one line, and the output's size
and scale followed while it runs."""

import math
import re

from rosefall_testing import panels
from rosefall_testing.case import OPTIONS, DesktopCase, main
from rosefall_testing.images import BLACK, WHITE, Rect, keep
from rosefall_testing.wayland import Sway, Weston, WestonOnX
from rosefall_testing.waiting import wait_raining, wait_until

SCREEN = (1280, 800)
# At scale 2 the panels' places double: an output of this size holds them.
SCALED = (1920, 1200)
START = 20.0  # s: the window showing drops on a loaded machine
QUICK_EXIT = 1.0  # s from the release the compositor has handled
LOST = 2.0  # s from the compositor's death
# The pointer rests in the output's bottom-right corner, where the compositor
# draws the arrow's tip over the surface; the tests look past that corner.
CURSOR = 24  # px a side, at scale 2 too
TICKS = 64  # a second
FEWEST_TICKS = 48  # commits a second: at most one tick in four taken with the next
ON_THE_GRID = 0.5  # of the commits within PHASE of one phase of the 64 Hz deadlines
PHASE = 2.0  # ms
# Pixels lit in two frames a few ticks apart: only where two drops cross.
MAX_LEFT_LIT = 5
# A line of the protocol trace (WAYLAND_DEBUG) on the program's standard error.
TRACE_LINE = re.compile(r"^\[\s*\d+\.\d+\]\s")
TICK_SPAN = 4.0  # s of the program's own commits the rate is taken over
STEADY = 1.0  # s after the first commit, past start-up
WRAP_MS = 2**32 / 1000
MOST_DAMAGE = 0.05  # of the buffer, in one steady tick: the drops' rectangles, never the whole


def cursor_corner(size):
    return Rect(size[0] - CURSOR, size[1] - CURSOR, CURSOR, CURSOR)


class WaylandCase(DesktopCase):
    # Whether the cases need a seat: weston has one only on an X server.
    seat = False

    def compositor(self, size=SCREEN, scale=1):
        """A fresh compositor of the kind the run is for, its pointer (if any) parked in the corner."""
        if OPTIONS.compositor == "sway":
            compositor = Sway(size, scale, pointer_helper=OPTIONS.pointer)
        elif self.seat:
            compositor = WestonOnX(size, scale, shot_tool=OPTIONS.shot)
        else:
            compositor = Weston(size, scale, shot_tool=OPTIONS.shot)
        self.addCleanup(compositor.close)
        self.park(compositor)
        return compositor

    def park(self, compositor):
        """The pointer in the corner, where a compositor with a seat has one."""
        if compositor.has_pointer():
            compositor.move(compositor.size[0] - 1, compositor.size[1] - 1)

    def skip(self, compositor):
        """What is not the black surface's: the panels and the pointer's corner."""
        return [*panels.places(compositor.dpi), cursor_corner(compositor.size)]

    def started(self, compositor, debug=False):
        """The program, once the output shows its drops; with debug, or where
        the compositor confirms input by it, its protocol traffic
        (WAYLAND_DEBUG) goes to its standard error."""
        debug = debug or compositor.traced
        env = dict(compositor.env, **({"WAYLAND_DEBUG": "1"} if debug else {}))
        program = self.program(compositor, [OPTIONS.rosefall], env=env)
        compositor.follow(program)
        wait_raining(compositor.screenshot, lambda shot: shot.drops(self.skip(compositor)), START, program)
        return program

    def said(self, text):
        """What the program said itself on its standard error: the text
        without the lines of its protocol trace."""
        return "".join(line for line in text.splitlines(keepends=True) if not TRACE_LINE.match(line))

    def assert_surface(self, shot, compositor, spread=True):
        """Black and white only outside the panels; with spread, drops over the
        whole height, as from the start (after a change of size they fall to
        the new bottom first)."""
        skip = self.skip(compositor)
        colours = set(shot.colours(skip))
        self.assertLessEqual(colours, {BLACK, WHITE}, "the surface shows only black and drops")
        if spread:
            quarters = {y * 4 // shot.height for _, y in shot.drops(skip)}
            self.assertEqual(quarters, {0, 1, 2, 3}, "drops over the whole height")

    def covered(self, compositor):
        """Whether a screenshot of the output's size has drops in its last
        quarter across and down: the surface covers all of the output."""
        def covers(shot):
            drops = shot.drops(self.skip(compositor))
            return (shot.width, shot.height) == compositor.size and bool(drops) \
                and max(x for x, _ in drops) >= shot.width * 3 // 4 and max(y for _, y in drops) >= shot.height * 3 // 4
        return covers

    def assert_panels(self, shot, compositor):
        for panel in panels.PANELS:
            x, y, width, height = place = panel.place(compositor.dpi)
            expected = panel.face(OPTIONS.face, OPTIONS.assets, width, height)
            shown = shot.crop(x, y, width, height)
            if shown.rgb != expected.rgb:
                wrong = shown.differences(expected)
                self.fail(f"{panel.name} at {place}, scale {compositor.scale}: {len(wrong)} pixels differ, "
                          f"first at {wrong[0]}")

    def panels_shown(self, compositor):
        """Whether a screenshot shows both panels pixel for pixel at the output's scale."""
        def shown(shot):
            try:
                self.assert_panels(shot, compositor)
            except AssertionError:
                return False
            return True
        return shown


def commits(log):
    """The program's window's commits in its WAYLAND_DEBUG traffic: for each,
    its time in ms and the damage rectangles sent with it. The log is read
    while the program writes it, a line in several pieces: only whole lines
    count."""
    log = log[:log.rfind("\n") + 1]
    surface = re.search(r"get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)", log)
    if not surface:
        return []
    request = re.compile(rf"^\[\s*([\d.]+)\]\s+->\s+wl_surface@{surface[1]}\.(commit|damage_buffer)\(([-\d, ]*)\)$", re.M)
    found, damage = [], []
    wraps = 0  # libwayland stamps each line with a 32-bit count of microseconds
    for match in request.finditer(log):
        if match[2] == "damage_buffer":
            damage.append(tuple(int(v) for v in match[3].split(", ")))
            continue
        at = float(match[1]) + wraps * WRAP_MS
        if found and at < found[-1][0]:
            wraps += 1
            at += WRAP_MS
        found.append((at, damage))
        damage = []
    return found


def grid_phase(times, period):
    """The phase (ms after times[0]) of the grid of the period that most times
    lie within PHASE of, and their share: near 1 for a client that wakes at its
    deadlines, and still most of them when the machine makes some late (a late
    one is only ever later); about 2 * PHASE / period for a client of another
    rate."""
    phases = [(at - times[0]) % period for at in times]
    best, best_centre = 0, 0.0
    for centre in (step * PHASE / 4 for step in range(int(4 * period / PHASE))):
        near = sum(1 for phase in phases if min(abs(phase - centre), period - abs(phase - centre)) <= PHASE)
        if near > best:
            best, best_centre = near, centre
    return best_centre, best / len(times)


def on_the_grid(times, period):
    return grid_phase(times, period)[1]


def ticks_carried(times, period):
    """For each commit after the first, how many ticks it may carry: every
    deadline since the one the commit before went out at. That one went out
    with every tick run until then; one made late went out after its deadline,
    and a tick due in the meantime may have waited too."""
    centre, _ = grid_phase(times, period)
    line = times[0] + centre - PHASE  # a commit on time comes just after its deadline
    deadline = lambda at: math.floor((at - line) / period)  # noqa: E731
    late = lambda at: (at - line) % period > 2 * PHASE  # noqa: E731
    return [max(1, deadline(at) - deadline(before) + late(before)) for before, at in zip(times, times[1:])]


class Window(WaylandCase):
    def test_full_screen_covering_the_output(self):
        compositor = self.compositor()
        program = self.started(compositor, debug=True)
        self.assert_surface(compositor.screenshot(), compositor)
        log = program.stderr().decode(errors="replace")
        configures = re.findall(r"xdg_toplevel@\d+\.configure\((\d+), (\d+),", log)
        if OPTIONS.compositor == "sway":
            # sway asks for 0x0 first, not yet full screen; the size comes after the first buffer.
            self.assertEqual(configures[0], ("0", "0"), "sway's first configure leaves the size to the program")
            views = compositor.views(program.pid)
            self.assertEqual(len(views), 1, "one window")
            view = views[0]
            self.assertEqual(view["fullscreen_mode"], 1, "full screen")
            self.assertEqual((view["rect"]["width"], view["rect"]["height"]), SCREEN)
            self.assertEqual(view["name"], "Form1", "the caption as the title")
            self.assertEqual(view["app_id"], "rosefall", "the desktop file's name as the app id")
        else:
            views = compositor.views(program.pid)
            self.assertEqual(len(views), 1, "one window")
            self.assertEqual(views[0]["rect"], Rect(0, 0, *SCREEN), "the window covers the output")
            self.assertEqual(views[0]["name"], "Form1", "the caption as the title")
        self.assertIn((str(SCREEN[0]), str(SCREEN[1])), configures, "full screen at the output's size")


class Panels(WaylandCase):
    def check_panels(self, size, scale):
        compositor = self.compositor(size, scale)
        program = self.started(compositor)
        skip = self.skip(compositor)
        # Two frames apart: drops have fallen past the panels in between.
        for shot, _ in self.wait_for_frames(compositor, program, skip, frames=2):
            keep(shot, f"wayland-{OPTIONS.compositor}-scale-{scale}")
            self.assert_panels(shot, compositor)
            self.assert_surface(shot, compositor)

    def test_pixel_exact_at_scale_1_and_2(self):
        self.run_cases([("scale 1", SCREEN, 1), ("scale 2", SCALED, 2)], self.check_panels)


class Rain(WaylandCase):
    def steady_ticks(self, program):
        """The program's window's commits over TICK_SPAN s of its own clock, past start-up."""
        def steady():
            program.assert_running()
            seen = commits(program.stderr().decode(errors="replace"))
            later = [c for c in seen if c[0] >= seen[0][0] + STEADY * 1000] if seen else []
            return later if later and later[-1][0] - later[0][0] >= TICK_SPAN * 1000 else None

        return wait_until(steady, START, f"{TICK_SPAN:g} s of the program's commits")

    def test_drops_move_on_at_64_ticks_a_second(self):
        compositor = self.compositor()
        program = self.started(compositor, debug=True)
        # Nothing is left behind where a drop was: once the drops have fallen on,
        # a pixel still lit in both frames would be a drop that was never erased.
        moved_on = lambda a, b: a[1] != b[1] and len(a[1] & b[1]) <= MAX_LEFT_LIT  # noqa: E731
        self.wait_for_frames(compositor, program, self.skip(compositor), frames=2, accept=moved_on)
        ticks = self.steady_ticks(program)
        times = [at for at, _ in ticks]
        # A late tick on a loaded machine is taken with the next one, so fewer
        # commits than deadlines are no fault; more would be, and so would
        # commits off the 64 Hz deadlines: most of them fall at one phase of
        # that grid, where a client at 60 or 65 Hz has about a third there.
        rate = (len(times) - 1) / ((times[-1] - times[0]) / 1000)
        self.assertLessEqual(rate, TICKS + 1, "commits a second")
        self.assertGreaterEqual(rate, FEWEST_TICKS, "commits a second")
        self.assertGreaterEqual(on_the_grid(times, 1000 / TICKS), ON_THE_GRID,
                                f"commits at the 64 Hz deadlines (at {rate:.1f} a second)")
        for at, damage in ticks:
            self.assertTrue(damage, f"a commit with no damage at {at} ms")

    def test_each_tick_damages_only_the_drops(self):
        compositor = self.compositor()
        program = self.started(compositor, debug=True)
        screen = SCREEN[0] * SCREEN[1]
        ticks = [(at, damage) for at, damage in self.steady_ticks(program) if damage]
        # A commit that waited for the compositor to give a buffer back carries
        # every tick since the last one, and so the tracks of the drops over
        # them: each tick it carries may damage its share.
        carried_by = ticks_carried([at for at, _ in ticks], 1000 / TICKS)
        for carried, (at, damage) in zip(carried_by, ticks[1:]):
            self.assertLessEqual(sum(w * h for _, _, w, h in damage), MOST_DAMAGE * screen * carried,
                                 f"the damage of {carried} tick(s) at {at} ms: {damage}")


class Input(WaylandCase):
    seat = True

    def test_a_left_or_right_click_on_the_surface_ends_it(self):
        def check(button, where):
            compositor = self.compositor()
            program = self.started(compositor)
            compositor.click(*where, button)
            out, err = self.assert_exit(program, 0, QUICK_EXIT)
            self.assertEqual((out, self.said(err)), ("", ""))

        self.run_cases([("left at the top", 1, (640, 100)), ("right near the corner", 3, (1100, 700)),
                        ("left between the panels", 1, panels.between())], check)

    def test_keys_other_buttons_the_wheel_moves_and_panel_clicks_do_nothing(self):
        compositor = self.compositor()
        program = self.started(compositor)
        skip = self.skip(compositor)
        compositor.move(700, 300)
        for key in ("Escape", "Return", "space", "a", "q", "x", "F1", "ctrl+c"):
            compositor.key(key)
        compositor.click(700, 300, 2)
        compositor.wheel(1)
        compositor.wheel(-1)
        for x, y in ((10, 10), (1270, 790), (640, 400)):
            compositor.move(x, y)
        first, second = panels.places()
        for x, y, button in [(first.x, first.y, 1), (first.x + first.width - 1, first.y + first.height - 1, 3),
                             (second.x + second.width // 2, second.y + second.height // 2, 1)]:
            compositor.click(x, y, button)
        # Pressed on the surface, released over a panel: no click either.
        gap = panels.between()
        compositor.move(*gap)
        compositor.press(1)
        compositor.move(second.x + 10, second.y + 10)
        compositor.release(1)
        self.park(compositor)
        # Still raining once it has handled all of that.
        self.wait_for_frames(compositor, program, skip)
        self.assertEqual(self.said(program.stderr().decode(errors="replace")), "")
        compositor.click(*gap)
        self.assert_exit(program, 0, QUICK_EXIT)


class Failures(WaylandCase):
    def test_the_compositor_going_away_ends_it_with_one_line_and_status_1(self):
        compositor = self.compositor()
        program = self.started(compositor)
        compositor.kill()
        out, err = self.assert_exit(program, 1, LOST)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^rosefall: [^\n]+\n$")


class Changes(WaylandCase):
    """What only sway can change at run time: the headless output's size and scale."""

    def test_a_scale_change_is_followed(self):
        compositor = self.compositor(SCALED, 1)
        program = self.started(compositor)
        for scale in (2, 1):
            compositor.set_scale(scale)
            self.park(compositor)
            wait_raining(compositor.screenshot, self.panels_shown(compositor), START, program,
                         what=f"the panels at scale {scale}")
            shot, _ = wait_raining(compositor.screenshot, self.covered(compositor), START, program,
                                   what=f"drops over all of the output at scale {scale}")
            keep(shot, f"wayland-{OPTIONS.compositor}-rescaled-to-{scale}")
            self.assert_panels(shot, compositor)
            self.assert_surface(shot, compositor, spread=False)

    def test_a_resize_is_followed(self):
        compositor = self.compositor()
        program = self.started(compositor)
        for size in ((1024, 768), (1600, 1000)):
            compositor.resize(*size)
            self.park(compositor)
            shot, _ = wait_raining(compositor.screenshot, self.covered(compositor), START, program,
                                   what=f"drops over all of {size[0]}x{size[1]}")
            self.assert_surface(shot, compositor, spread=False)
            self.assert_panels(shot, compositor)
            view = compositor.views(program.pid)[0]
            self.assertEqual((view["rect"]["width"], view["rect"]["height"]), size)

if __name__ == "__main__":
    main("--rosefall", "--face", "--assets", "--pointer", "--shot",
         compositor=dict(choices=("sway", "weston"), required=True))
