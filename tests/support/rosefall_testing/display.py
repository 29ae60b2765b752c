"""A private X server (Xvfb) and a window manager (openbox) for one test or
one measurement. Each is torn down by close(), also when it failed to come up."""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile

from . import xproto
from .images import Image, Rect
from .program import end_process
from .waiting import wait_until

START_DEADLINE = 20.0  # s: a server or a window manager coming up, an X tool answering

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


def _lock_owner(lock):
    """The process id written in an X server's lock file, or None."""
    try:
        with open(lock, encoding="ascii") as f:
            return int(f.read().strip())
    except (FileNotFoundError, ValueError):
        return None


class Display:
    """Xvfb on a display it picks itself (-displayfd), kept for the whole run
    (-noreset), of a chosen size, depth and logical dpi (Xft.dpi, when given).
    The screen's first size is also the largest it can later grow to. With
    open_access it takes any local client (-ac), also one run as another user."""

    def __init__(self, size=(1280, 800), depth=24, dpi=None, randr=True, black_root=False, open_access=False):
        self.size = tuple(size)
        self.server = None
        self.manager = None  # the window manager a test put on it, if any
        try:
            self._start(depth, randr, black_root, open_access)
            if dpi is not None:
                self.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n")
        except BaseException:
            self.close()
            raise

    def _start(self, depth, randr, black_root, open_access):
        read_end, write_end = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size[0]}x{self.size[1]}x{depth}",
                 "+extension" if randr else "-extension", "RANDR", "-nolisten", "tcp", "-noreset",
                 *(["-br"] if black_root else []), *(["-ac"] if open_access else [])],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise AssertionError(f"Xvfb did not start (status {self.server.wait()})")
        self.number = int(number)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("XAUTHORITY", None)
        # Run from a Wayland desktop, the program would open its window on the
        # desktop's compositor instead of this server.
        self.env.pop("WAYLAND_DISPLAY", None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Stops the server. Killed, a server leaves its socket and lock behind;
        they go here, unless another server has taken the display over since
        (Xvfb claims a lock whose owner is dead): then they are that one's."""
        if self.server is None:
            return
        end_process(self.server, 5)
        if hasattr(self, "number"):
            lock = f"/tmp/.X{self.number}-lock"
            if _lock_owner(lock) == self.server.pid:
                for leftover in (f"/tmp/.X11-unix/X{self.number}", lock):
                    with contextlib.suppress(FileNotFoundError):
                        os.unlink(leftover)

    def kill(self):
        """Kills the server outright, as a crash would."""
        self.server.kill()
        self.server.wait()

    # -- X tools ------------------------------------------------------------

    def run(self, argv, input=None, check=True):
        """Runs an X tool on this display; returns its output."""
        done = subprocess.run([str(a) for a in argv], env=self.env, input=input, capture_output=True, text=True,
                              timeout=START_DEADLINE)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv} failed: {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args):
        self.run(["xdotool", *args])

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y, "click", button)

    def connect(self):
        """A bare X connection to this display (see xproto)."""
        return xproto.Connection(self.number)

    def screenshot(self, window=None):
        """The screen, or what one window holds (its backing store where it is covered)."""
        where = ["-id", window] if window else ["-root"]
        dump = subprocess.run(["xwd", *where, "-silent", "-display", self.name], capture_output=True,
                              timeout=START_DEADLINE, check=True).stdout
        return Image.from_xwd(dump)

    def screen_size(self):
        out = self.run(["xwininfo", "-root"])
        return int(re.search(r"Width: (\d+)", out).group(1)), int(re.search(r"Height: (\d+)", out).group(1))

    def set_root(self, colour):
        self.run(["xsetroot", "-solid", "#%02x%02x%02x" % colour])

    def resize(self, width, height, method="mode"):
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
                timings = [60, width, width + 1, width + 2, width + 3, height, height + 1, height + 2, height + 3]
                self.run(["xrandr", "--newmode", mode, *timings], check=False)
                self.run(["xrandr", "--addmode", "screen", mode])
            self.run(["xrandr", "--output", "screen", "--mode", mode])
        wait_until(lambda: self.screen_size() == (width, height), 5, f"the screen to be {width}x{height}")

    # -- windows --------------------------------------------------------------

    def windows(self, title, visible=True):
        """The top-level windows titled title, as hex ids; only the viewable
        ones unless visible is false. This is how every test finds a window."""
        out = self.run(["xdotool", "search", *(["--onlyvisible"] if visible else []), "--name", f"^{title}$"],
                       check=False)
        return [f"0x{int(w):x}" for w in out.split()]

    def geometry(self, window):
        """Where the window is on the screen, and whether it is viewable."""
        out = self.run(["xwininfo", "-id", window], check=False)
        if "Absolute upper-left X" not in out:
            return Rect(0, 0, 0, 0), False

        def value(key):
            return int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))

        rect = Rect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))
        return rect, "IsViewable" in out

    def children(self, window):
        """The absolute places of the window's children: the two pictures."""
        out = self.run(["xwininfo", "-children", "-id", window])
        rects = []
        for line in out.splitlines():
            match = re.search(r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
            if match:
                w, h, x, y = (int(g) for g in match.groups())
                rects.append(Rect(x, y, w, h))
        return rects

    def active_window(self):
        words = self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).split()
        return int(words[-1], 16) if words and words[-1].startswith("0x") else None


class WindowManager:
    """openbox on a display, in a home of its own, so that runs at once share no
    configuration or cache. It is ready once it runs its startup command: it
    names itself on the root window before it manages new windows, and a window
    mapped in between would never be shown. With replace, it takes the screen
    over from the window manager running, which then leaves by itself."""

    def __init__(self, display, replace=False, home=None):
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="rosefall-openbox-")
        self.process = None
        try:
            self._start(display, replace)
        except BaseException:
            self.close()
            raise

    def _start(self, display, replace):
        config = os.path.join(self.home, ".config", "openbox")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "rc.xml"), "w") as rc:
            rc.write(OPENBOX_RC)
        ready = os.path.join(self.home, "ready")
        with contextlib.suppress(FileNotFoundError):
            os.unlink(ready)
        env = dict(display.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"))
        self.process = subprocess.Popen(
            ["openbox", "--sm-disable", *(["--replace"] if replace else []), "--startup", f"touch {ready}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(ready) or self.process.poll() is not None, START_DEADLINE, "openbox")
        if self.process.poll() is not None:
            raise AssertionError(f"openbox ended at start-up with status {self.process.returncode}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def replaced(self, display):
        """A new openbox with the same settings that takes over from this one."""
        successor = WindowManager(display, replace=True, home=self.home)
        self.process.wait(10)
        return successor

    def stop(self, sig=signal.SIGTERM):
        if self.process and self.process.poll() is None:
            self.process.send_signal(sig)
            self.process.wait(10)

    def close(self):
        if self.process:
            end_process(self.process, 5)
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)
