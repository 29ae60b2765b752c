"""What the end-to-end tests share: a virtual X screen with a window manager,
rosefall.exe under Wine on it, screenshots as raw pixels, and the pictures the
panels must show.

Only Python's standard library and the X and ImageMagick command-line tools are
used, so the tests run wherever the build's Debian packages are installed.
"""

import argparse
import collections
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = (1024, 768)
START_DEADLINE = 60.0    # Wine may start its desktop process first
EXIT_DEADLINE = 10.0
POLL = 0.1
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
STEP_PIXELS = 500 / 15        # every drop falls 500 twips a tick; 15 twips a pixel at 96 dpi
MAX_TICKS_BETWEEN_SHOTS = 12
WHITE_XWD = re.compile(b"(?=\xff\xff\xff)")  # every place, overlapping too


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def options(extra=()):
    """The command line every test takes; extra adds (flag, help) pairs."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True, help="rosefall.exe")
    parser.add_argument("--prefix", required=True, help="an initialised WINEPREFIX")
    parser.add_argument("--wine", required=True, help="the Wine loader")
    parser.add_argument("--assets", help="the folder with picture1.gif and picture2.gif")
    for flag, text in extra:
        parser.add_argument(flag, help=text)
    args = parser.parse_args()
    # Wine takes only an absolute prefix.
    args.prefix = os.path.abspath(args.prefix)
    args.exe = os.path.abspath(args.exe)
    return args


def wait_for(what, predicate, deadline):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(POLL)
    raise Failure("timed out waiting for " + what)


class Screen:
    """Xvfb on a display of its own, with openbox managing its windows."""

    def __init__(self, size=SCREEN):
        self.size = size
        self.processes = []
        self.display = None
        self.home = None

    def __enter__(self):
        # A screen that fails to come up is taken down again: with is never
        # told of a failure inside __enter__.
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)

    def _start(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as announced:
            self.display = ":" + announced.readline().strip()
        check(self.display != ":", "Xvfb did not start")
        self._start_window_manager()

    def _start_window_manager(self):
        # Openbox gets a home of its own, so that the tests that run at once do
        # not share its configuration and cache. It runs its startup command once
        # it manages windows; one mapped before would never be shown.
        self.home = tempfile.mkdtemp(prefix="rosefall-e2e-wine-")
        ready = os.path.join(self.home, "openbox-ready")
        env = self.env(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                       XDG_CACHE_HOME=os.path.join(self.home, ".cache"))
        openbox = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        wait_for("openbox", lambda: os.path.exists(ready) or openbox.poll() is not None, 20)
        check(openbox.poll() is None, "openbox ended at start-up with status %s" % openbox.returncode)

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        env.update(extra)
        return env

    def run(self, command, check_status=False):
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True)
        if check_status:
            check(result.returncode == 0, "%s failed: %s" % (command[0], result.stderr.strip()))
        return result.stdout

    def shot(self):
        """The whole screen as (width, height, RGB bytes)."""
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env(), capture_output=True, check=True).stdout
        rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd, capture_output=True,
                             check=True).stdout
        check(len(rgb) == self.size[0] * self.size[1] * 3, "unexpected screenshot size")
        return Image(self.size[0], self.size[1], rgb)

    def save(self, image, name):
        """Keeps a screenshot for a person to look at, beside the test's output."""
        folder = os.environ.get("ROSEFALL_E2E_SHOTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["convert", "-size", "%dx%d" % (image.width, image.height), "-depth", "8", "rgb:-",
                        os.path.join(folder, name + ".png")], input=image.rgb, check=True)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def drop_points(screen, excluded):
    """The white pixels outside the excluded rectangles (x, y, w, h), from a raw
    xwd capture (quicker than through ImageMagick), and the capture's time."""
    before = time.monotonic()
    data = subprocess.run(["xwd", "-root", "-silent"], env=screen.env(), capture_output=True, check=True).stdout
    after = time.monotonic()
    header_size, = struct.unpack_from(">I", data, 0)
    width, = struct.unpack_from(">I", data, 16)
    bits_per_pixel, bytes_per_line = struct.unpack_from(">II", data, 44)
    ncolours, = struct.unpack_from(">I", data, 76)
    # The server may hand the pixels over in 3 bytes or in 4 (it changes to 3
    # once a window of another visual is mapped).
    size = bits_per_pixel // 8
    check(size in (3, 4) and bytes_per_line >= width * size, "unexpected xwd layout: %d bits a pixel" % bits_per_pixel)
    pixels = data[header_size + 12 * ncolours:]
    points = set()
    for match in WHITE_XWD.finditer(pixels):
        y, x = divmod(match.start(), bytes_per_line)
        if x % size or x >= width * size:
            continue
        x //= size
        if not any(px <= x < px + w and py <= y < py + h for px, py, w, h in excluded):
            points.add((x, y))
    return (before + after) / 2, points


def ticks_between(a, b, height=SCREEN[1]):
    """Between two sets of drop pixels: the whole number of ticks that most pixels
    of a show as shifted down in b, and the share of those of a's pixels that
    could show so (not fallen off the bottom, to wrap at a new place) that do."""
    by_column = collections.defaultdict(list)
    for x, y in b:
        by_column[x].append(y)
    votes = collections.Counter()
    for x, y in a:
        for y2 in by_column.get(x, ()):
            n = round((y2 - y) / STEP_PIXELS)
            if 0 <= n <= MAX_TICKS_BETWEEN_SHOTS and abs((y2 - y) - n * STEP_PIXELS) <= 1.0:
                votes[n] += 1
    if not votes:
        return None, 0.0
    n, count = votes.most_common(1)[0]
    staying = sum(1 for _, y in a if y + n * STEP_PIXELS < height - 1)
    return n, min(1.0, count / max(staying, 1))


def picture(path):
    """A GIF as an Image, decoded by ImageMagick: an independent reading of it."""
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], capture_output=True, text=True,
                          check=True).stdout.split()
    rgb = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return Image(int(size[0]), int(size[1]), rgb)


def panel_mismatches(shot, place, image, back):
    """Pixels of the panel at place (x, y, w, h) that are not its picture 1:1 from
    the top-left corner, or its BackColor beyond the picture."""
    x0, y0, w, h = place
    bad = []
    for dy in range(h):
        for dx in range(w):
            want = image.at(dx, dy) if dx < image.width and dy < image.height else back
            if shot.at(x0 + dx, y0 + dy) != want:
                bad.append((x0 + dx, y0 + dy))
    return bad


def surface_pixels(shot, panels):
    """The colours of the surface outside the panels, with their counts."""
    inside = set()
    for x0, y0, w, h in panels:
        for y in range(y0, y0 + h):
            inside.update((x, y) for x in range(x0, x0 + w))
    counts = {}
    for y in range(shot.height):
        for x in range(shot.width):
            if (x, y) not in inside:
                colour = shot.at(x, y)
                counts[colour] = counts.get(colour, 0) + 1
    return counts


class Program:
    """rosefall.exe (or another program) under Wine on a Screen, once its window titled
    title is on the screen."""

    def __init__(self, screen, args, title="Form1"):
        self.screen = screen
        self.args = args
        self.title = title
        self.process = None
        self.window = None

    def __enter__(self):
        env = self.screen.env(WINEPREFIX=self.args.prefix, WINEDEBUG="-all")
        self.process = subprocess.Popen([self.args.wine, self.args.exe], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.window = wait_for("the program's window", self.find_window, START_DEADLINE)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
        env = self.screen.env(WINEPREFIX=self.args.prefix)
        subprocess.run([wineserver(self.args.wine), "-k"], env=env, capture_output=True)
        subprocess.run([wineserver(self.args.wine), "-w"], env=env, capture_output=True)

    def find_window(self):
        check(self.process.poll() is None, "the program ended at start with status %s" % self.process.poll())
        for wid in self.screen.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % self.title]).split():
            if "IsViewable" in self.screen.run(["xwininfo", "-id", wid]):
                return wid
        return None

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, deadline=EXIT_DEADLINE):
        try:
            return self.process.wait(deadline)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %g s" % deadline)

    def click(self, x, y, button=1):
        self.screen.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)], True)

    def keys(self, *names):
        self.screen.run(["xdotool", "key", "--window", self.window] + list(names), True)


def wineserver(wine):
    """The wineserver beside the loader, else the one on PATH."""
    beside = os.path.join(os.path.dirname(wine), "wineserver")
    return beside if os.path.exists(beside) else shutil.which("wineserver") or "wineserver"


def main(test):
    """Runs test(), printing the failure and exiting 1 if it fails."""
    try:
        test()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
    print("ok")
