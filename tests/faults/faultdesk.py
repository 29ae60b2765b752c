"""The fault tests' additions to the end-to-end desktop (tests/e2e/xsession.py):
a server that can be killed or resized, a window manager that can be killed,
restarted or replaced, a root painted a colour the program never draws, and the
program started as a process group of its own, in a directory and with an
environment of the test's choosing, under a tracer if asked, with core dumps
allowed so that a crash leaves its evidence.

Standard library only; every external tool is one of Debian's x11 packages.
"""
from __future__ import annotations

import contextlib
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import xsession  # noqa: E402  the end-to-end desktop, shared

SANITIZED = False  # set by the runner for the sanitizer build: start-up is slower
# Options for the sanitizer runtime of the program, by variable (ASAN_OPTIONS,
# LSAN_OPTIONS), each a dict of option to value; used only when SANITIZED.
SANITIZER_OPTIONS: dict[str, dict[str, str]] = {}


def slack(seconds: float) -> float:
    """A start-up or settling allowance, longer where the program is instrumented."""
    return seconds * (4 if SANITIZED else 1)


def _lock_owner(lock: str):
    """The process id written in an X server's lock file, or None."""
    try:
        with open(lock, encoding="ascii") as f:
            return int(f.read().strip())
    except (FileNotFoundError, ValueError):
        return None


def wait_until(predicate, timeout: float, interval: float = 0.05, what: str = "condition"):
    return xsession.wait_until(predicate, timeout, what, interval)


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    def contains(self, px: int, py: int) -> bool:
        return self.x <= px < self.x + self.width and self.y <= py < self.y + self.height


# The root is painted this colour, which the program never draws: wherever it
# shows, the program's window does not cover the screen.
ROOT_COLOUR = (0x20, 0x30, 0x40)


class FaultDesktop(xsession.Desktop):
    """The end-to-end desktop, with the faults the tests inject into it. The
    screen's initial size is also the largest it can later grow to: Xvfb's."""

    def __init__(self, test, size=xsession.SCREEN, window_manager=True, depth=24, randr=True):
        self.window_manager_process = None
        self.depth, self.randr = depth, randr
        super().__init__(test, size=size, window_manager=window_manager)
        self.test.addCleanup(self._tidy_server)
        self.run(["xsetroot", "-solid", "#%02x%02x%02x" % ROOT_COLOUR])

    # -- the server -------------------------------------------------------

    def start_server(self, size):
        return super().start_server(size, self.depth, self.randr)

    def screenshot(self):
        if self.depth == 24:
            return super().screenshot()
        # The shared reader takes 32-bit pixels only; ImageMagick reads the rest.
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                              capture_output=True, timeout=30, check=True).stdout
        rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=dump, capture_output=True,
                             timeout=30, check=True).stdout
        return xsession.Image(*self.screen_size(), rgb)

    def kill_server(self):
        """Kills the server outright, as a crash would."""
        self.server.kill()
        self.server.wait()

    def _tidy_server(self):
        # Asked to stop, the server removes its socket and lock itself; killed, it
        # leaves them behind, and they go here, so that its display is free again.
        if self.server.poll() is None:
            self.server.terminate()
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.server.wait(5)
        # Another test's server may have taken the display over meanwhile (Xvfb
        # claims a lock whose owner is dead): then the files are its, not ours.
        number = self.display.lstrip(":")
        lock = f"/tmp/.X{number}-lock"
        if self.server.poll() is not None and _lock_owner(lock) == self.server.pid:
            for leftover in (f"/tmp/.X11-unix/X{number}", lock):
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(leftover)

    def screen_size(self) -> tuple[int, int]:
        out = self.run(["xwininfo", "-root"])
        return (int(re.search(r"Width: (\d+)", out).group(1)), int(re.search(r"Height: (\d+)", out).group(1)))

    def resize(self, width: int, height: int, method: str = "mode"):
        """Changes the screen's size: by switching the output to a mode of that
        size (what a monitor change does), or by setting only the framebuffer."""
        if method == "fb":
            # The output may refuse to shrink with it; the screen changes regardless.
            self.run(["xrandr", "--fb", f"{width}x{height}"], check=False)
            if self.screen_size() != (width, height):
                self.run(["xrandr", "--fb", f"{width}x{height}"])
        else:
            mode = f"{width}x{height}"
            if not re.search(rf"^\s+{mode}\s", self.run(["xrandr"]), re.M):
                timings = [str(v) for v in (60, width, width + 1, width + 2, width + 3,
                                            height, height + 1, height + 2, height + 3)]
                self.run(["xrandr", "--newmode", mode, *timings], check=False)
                self.run(["xrandr", "--addmode", "screen", mode])
            self.run(["xrandr", "--output", "screen", "--mode", mode])
        wait_until(lambda: self.screen_size() == (width, height), 5, what=f"the screen to be {width}x{height}")

    # -- the window manager -------------------------------------------------

    def start_window_manager(self):
        super().start_window_manager()
        self.window_manager_process = self.processes[-1]

    def stop_window_manager(self, sig=signal.SIGKILL):
        process = self.window_manager_process
        if process and process.poll() is None:
            process.send_signal(sig)
            process.wait(10)

    def restart_window_manager(self, replace=False):
        """A new openbox, with the settings of the first; with replace, it takes
        the screen over from the one running, which then leaves by itself."""
        ready = os.path.join(self.home, "openbox-ready")
        with contextlib.suppress(FileNotFoundError):
            os.unlink(ready)
        previous = self.window_manager_process
        self.window_manager_process = self.spawn(
            ["openbox", "--sm-disable", *(["--replace"] if replace else []), "--startup", f"touch {ready}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(ready), xsession.START_DEADLINE, what="openbox")
        if replace and previous is not None:
            previous.wait(10)


def _allow_core_dumps():
    # A crash must leave its evidence: the tests look for core files.
    with contextlib.suppress(ValueError, OSError):
        soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


class Program:
    """One run of the program, the leader of a process group of its own, with
    stdout and stderr kept in files."""

    def __init__(self, path: str, desktop: FaultDesktop, cwd: str | None = None, args: tuple = (),
                 env: dict | None = None, wrapper: tuple = (), preexec=None, shell_redirect: str = ""):
        self.desktop = desktop
        self.cwd = cwd or tempfile.mkdtemp(prefix="rosefall-cwd-")
        self.own_cwd = cwd is None
        self.output_dir = tempfile.mkdtemp(prefix="rosefall-out-")
        self.stdout_path = os.path.join(self.output_dir, "stdout")
        self.stderr_path = os.path.join(self.output_dir, "stderr")
        self.known_windows = set(program_windows(desktop))
        command = [*wrapper, path, *args]
        if shell_redirect:
            # The shell changes the descriptors the program starts with, then becomes it.
            command = ["/bin/sh", "-c", f'exec "$@" {shell_redirect}', "sh", *command]

        def prepare():
            _allow_core_dumps()
            if preexec:
                preexec()

        env = {**dict(desktop.env if env is None else env), "DISPLAY": desktop.display}
        env.pop("XAUTHORITY", None)
        if SANITIZED:
            for variable, options in SANITIZER_OPTIONS.items():
                given = [part for part in env.get(variable, "").split(":") if part]
                env[variable] = ":".join(given + [f"{k}={v}" for k, v in options.items()])
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(command, cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, start_new_session=True, preexec_fn=prepare)
        self.pid = self.process.pid
        self.window = None

    def wait_window(self, timeout: float | None = None) -> str:
        """The program's top-level window, once it is mapped and the program is painting."""
        timeout = timeout if timeout is not None else slack(15)

        def mapped_new_window():
            if self.process.poll() is not None:
                raise AssertionError(f"the program exited with {self.process.returncode} before showing its "
                                     f"window; stderr: {self.stderr()!r}")
            for window in program_windows(self.desktop):
                if window not in self.known_windows and window_geometry(self.desktop, window)[1]:
                    return window
            return None

        self.window = wait_until(mapped_new_window, timeout, 0.1, "the program's window")
        return self.window

    def running(self) -> bool:
        return self.process.poll() is None

    def ended_within(self, seconds: float) -> int | None:
        """The exit status if the program ended within the time, else None."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def stdout(self) -> bytes:
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stderr(self) -> bytes:
        with open(self.stderr_path, "rb") as f:
            return f.read()

    def group_alive(self) -> bool:
        """Whether anything of the program's process group is still running."""
        try:
            os.killpg(self.pid, 0)
        except ProcessLookupError:
            return False
        return True

    def core_files(self) -> list[str]:
        return [name for name in os.listdir(self.cwd) if name.startswith("core")]

    def close(self):
        if self.group_alive():
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.pid, signal.SIGKILL)
        with contextlib.suppress(subprocess.TimeoutExpired):
            self.process.wait(10)
        shutil.rmtree(self.output_dir, ignore_errors=True)
        if self.own_cwd:
            shutil.rmtree(self.cwd, ignore_errors=True)


def program_windows(desktop: FaultDesktop) -> list[str]:
    """The program's top-level windows, known by their class."""
    out = desktop.run(["xdotool", "search", "--classname", "^rosefall$"], check=False)
    return [f"0x{int(w):x}" for w in out.split()]


def window_geometry(desktop: FaultDesktop, window: str) -> tuple[Rect, bool]:
    """Where the window is on the screen, and whether it is viewable."""
    out = desktop.run(["xwininfo", "-id", window], check=False)
    if "Absolute upper-left X" not in out:
        return Rect(0, 0, 0, 0), False

    def value(key):
        return int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))

    rect = Rect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))
    return rect, "IsViewable" in out


def child_rects(desktop: FaultDesktop, window: str) -> list[Rect]:
    """The absolute places of the window's children: the two pictures."""
    out = desktop.run(["xwininfo", "-children", "-id", window])
    rects = []
    for line in out.splitlines():
        match = re.search(r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
        if match:
            w, h, x, y = (int(g) for g in match.groups())
            rects.append(Rect(x, y, w, h))
    return rects


@dataclass
class Scene:
    """What a screenshot says about the program's screen, outside its pictures."""
    drops: set  # white pixels: drops
    uncovered: int  # pixels of the root showing through
    stray: dict  # pixels of any other colour, by colour, outside the pictures

    def drop_count(self) -> int:
        """The drops as groups of white pixels that touch."""
        return len(xsession.clusters(self.drops))


def read_scene(image: xsession.Image, pictures: list[Rect]) -> Scene:
    drops, stray, uncovered = set(), {}, 0
    for x, y in xsession.lit_pixels(image, [(r.x, r.y, r.width, r.height) for r in pictures]):
        colour = image.pixel(x, y)
        if colour == xsession.WHITE:
            drops.add((x, y))
        elif colour == ROOT_COLOUR:
            uncovered += 1
        else:
            stray[colour] = stray.get(colour, 0) + 1
    return Scene(drops, uncovered, stray)


def click_point(desktop: FaultDesktop, pictures: list[Rect]) -> tuple[int, int]:
    """A point on the black surface, clear of the pictures and of the edges."""
    width, height = desktop.screen_size()
    for x, y in ((width - 20, 20), (width // 2, 20), (width - 20, height - 20), (20, 20)):
        if not any(r.contains(x, y) for r in pictures):
            return x, y
    raise AssertionError("no free point to click")
