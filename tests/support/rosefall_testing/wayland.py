"""A headless Wayland compositor for one test or one measurement: sway (a
wlroots compositor, with a virtual pointer and wtype for input) or weston with
its desktop shell (no seat, so no input: see Weston). Each is
torn down by close(), also when it failed to come up, with its private runtime
folder. A Program takes one where it takes an X Display: clients find the
compositor through env, which names no X display.

Coordinates are the screenshots' pixels; the input helpers are told logical
units, the pixels divided by the output's scale."""

import contextlib
import glob
import json
import os
import re
import shutil
import subprocess
import tempfile

from .display import Display
from .images import Image, Rect
from .program import end_process
from .waiting import wait_until

START_DEADLINE = 20.0  # s: a compositor coming up, a tool answering, an output changing
NOBODY = 65534

def _client_env(runtime, socket_name):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "XAUTHORITY")}
    env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket_name)
    return env


class Compositor:
    """What the two compositors share: a runtime folder, the client
    environment, and the clicks made of presses and releases."""

    name = None  # no X display: a Program run on it sets no DISPLAY
    kind = None

    def __init__(self, size=(1280, 800), scale=1):
        self.size = tuple(size)
        self.scale = scale
        self.process = None
        self.input = None
        self.runtime = tempfile.mkdtemp(prefix=f"rosefall-{self.kind}-")
        os.chmod(self.runtime, 0o700)
        self.env = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def dpi(self):
        """The logical dpi the program's panels are placed at: 96 a unit of scale."""
        return 96 * self.scale

    def windows(self, title, visible=True):
        """No X windows here: a Program finds its window another way."""
        return []

    # A Wayland tool runs on it as an X tool runs on a Display: in its environment.
    run = Display.run

    # -- the pointer --------------------------------------------------------

    def pointer(self, line):
        """One command to the input helper; returns once the compositor has handled it."""
        self.input.send(line)

    def move(self, x, y):
        width, height = self.logical_size()
        self.pointer(f"move {x // self.scale} {y // self.scale} {width} {height}")

    def press(self, button=1):
        self.pointer(f"press {button}")

    def release(self, button=1):
        self.pointer(f"release {button}")

    def click(self, x, y, button=1):
        self.move(x, y)
        self.press(button)
        self.release(button)

    def wheel(self, steps):
        self.pointer(f"wheel {steps}")

    def logical_size(self):
        return self.size[0] // self.scale, self.size[1] // self.scale

    # -- the end ------------------------------------------------------------

    def kill(self):
        """Kills the compositor outright, as a crash would."""
        self.process.kill()
        self.process.wait()

    def close(self):
        if self.input is not None:
            self.input.close()
        if self.process is not None:
            end_process(self.process, 5)
        shutil.rmtree(self.runtime, ignore_errors=True)


class _LineHelper:
    """A helper process that answers each line with "ok"."""

    def __init__(self, argv, env):
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        said = self.process.stdout.readline().strip()
        if said != "ready":
            raise AssertionError(f"{argv[0]} did not start: {said!r}, status {self.process.poll()}")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        said = self.process.stdout.readline().strip()
        if said != "ok":
            raise AssertionError(f"the pointer helper answered {line!r} with {said!r}")

    def close(self):
        for pipe in (self.process.stdin, self.process.stdout):
            with contextlib.suppress(OSError):
                pipe.close()
        end_process(self.process, 2)


class Sway(Compositor):
    """sway headless with its software renderer, one output HEADLESS-1 of the
    size and scale given, no XWayland and no borders. sway refuses to run as
    root, so under root it runs as nobody in a runtime folder that nobody owns;
    root's clients reach its socket all the same, anyone else's run as the
    same user as sway."""

    kind = "sway"
    OUTPUT = "HEADLESS-1"

    def __init__(self, size=(1280, 800), scale=1, pointer_helper=None):
        self.pointer_helper = pointer_helper
        super().__init__(size, scale)

    def _start(self):
        config = os.path.join(self.runtime, "config")
        with open(config, "w", encoding="ascii") as out:
            out.write("xwayland disable\n"
                      f"output {self.OUTPUT} mode {self.size[0]}x{self.size[1]} scale {self.scale}\n"
                      "default_border none\n"
                      "default_floating_border none\n")
        demote = []
        if os.geteuid() == 0:
            os.chown(self.runtime, NOBODY, NOBODY)
            os.chown(config, NOBODY, NOBODY)
            demote = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
        env = _client_env(self.runtime, "")
        env.pop("WAYLAND_DISPLAY")
        env.update(HOME=self.runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([*demote, "sway", "-c", config], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log)
        sockets = wait_until(self._sockets, START_DEADLINE, "sway's sockets")
        self.env = dict(_client_env(self.runtime, sockets[0]), SWAYSOCK=sockets[1])
        wait_until(lambda: self._output_is(self.size, self.scale), START_DEADLINE, f"sway's output {self.size}")
        if self.pointer_helper:
            self.input = _LineHelper([self.pointer_helper], self.env)

    def _sockets(self):
        """The Wayland socket's name and the IPC socket's path, once both are there."""
        if self.process.poll() is not None:
            self.log.seek(0)
            raise AssertionError(f"sway ended at start-up with status {self.process.returncode}: "
                                 f"{self.log.read().decode(errors='replace')[-2000:]}")
        wayland = [n for n in os.listdir(self.runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        return (wayland[0], ipc[0]) if wayland and ipc else None

    def swaymsg(self, *args):
        return self.run(["swaymsg", *args])

    def outputs(self):
        return json.loads(self.swaymsg("-r", "-t", "get_outputs"))

    def _output_is(self, size, scale):
        for output in self.outputs():
            mode = output.get("current_mode") or {}
            if output.get("active") and (mode.get("width"), mode.get("height")) == tuple(size) \
                    and output.get("scale") == scale:
                return True
        return False

    def tree(self):
        return json.loads(self.swaymsg("-r", "-t", "get_tree"))

    def views(self, pid=None):
        """The windows sway shows (the application views of its tree), or only pid's."""
        found = []

        def walk(node):
            if node.get("pid") is not None and (pid is None or node["pid"] == pid):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.tree())
        return found

    def screenshot(self):
        done = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, capture_output=True, timeout=START_DEADLINE)
        if done.returncode != 0:
            raise AssertionError(f"grim failed: {done.stderr.decode(errors='replace').strip()}")
        return Image.from_ppm(done.stdout)

    def key(self, name):
        """A key pressed and released, with ctrl+ for the control key held."""
        if name.startswith("ctrl+"):
            self.run(["wtype", "-M", "ctrl", "-k", name[5:], "-m", "ctrl"])
        else:
            self.run(["wtype", "-k", name])

    def set_scale(self, scale):
        self.swaymsg("output", self.OUTPUT, "scale", str(scale))
        wait_until(lambda: self._output_is(self.size, scale), START_DEADLINE, f"sway's output at scale {scale}")
        self.scale = scale

    def resize(self, width, height):
        self.swaymsg("output", self.OUTPUT, "mode", f"{width}x{height}")
        wait_until(lambda: self._output_is((width, height), self.scale), START_DEADLINE,
                   f"sway's output at {width}x{height}")
        self.size = (width, height)


class Weston(Compositor):
    """weston headless with the pixman renderer (without it the headless
    backend renders nothing) and the desktop shell, which shows a full-screen
    window full screen, with the debug protocols for screenshots, taken by
    shot_tool (weston's own tool writes a PNG that turns the XRGB8888 clients'
    pixels black). The headless backend has no seat, and libweston gives a
    seat only through its backend interface, whose header it does not install:
    so there is no input under weston, and the input cases run under sway."""

    kind = "weston"
    SOCKET = "wayland-1"

    def __init__(self, size=(1280, 800), scale=1, shot_tool=None):
        self.shot_tool = shot_tool
        super().__init__(size, scale)

    def _start(self):
        env = _client_env(self.runtime, self.SOCKET)
        env.pop("WAYLAND_DISPLAY")
        self.log_path = os.path.join(self.runtime, "weston.log")
        # The headless output's width and height are in logical units: its
        # pixels are those times the scale.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={self.size[0] // self.scale}",
             f"--height={self.size[1] // self.scale}", f"--scale={self.scale}", "--shell=desktop-shell.so", "--no-config",
             "--idle-time=0", "--debug", f"--socket={self.SOCKET}", f"--log={self.log_path}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = _client_env(self.runtime, self.SOCKET)
        # The socket is there once weston has loaded its shell, and the output
        # is made before it.
        wait_until(self._listening, START_DEADLINE, "weston's socket")

    def pointer(self, line):
        raise AssertionError("weston headless has no seat: input is tested under sway")

    def _listening(self):
        if self.process.poll() is not None:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                said = log.read()[-2000:]
            raise AssertionError(f"weston ended at start-up with status {self.process.returncode}: {said}")
        return os.path.exists(os.path.join(self.runtime, self.SOCKET + ".lock")) and \
            os.path.exists(os.path.join(self.runtime, self.SOCKET))

    def screenshot(self):
        """The output through the tests' screenshot tool (tests/wayland/weston_shot.c)."""
        done = subprocess.run([self.shot_tool], env=self.env, capture_output=True, timeout=START_DEADLINE)
        if done.returncode != 0:
            raise AssertionError(f"weston_shot failed: {done.stderr.decode(errors='replace').strip()}")
        return Image.from_ppm(done.stdout)

    def views(self, pid=None):
        """The windows weston shows, or only pid's, from its scene graph
        (weston-debug): each one's title and where it is, as a Rect."""
        graph = self.run(["weston-debug", "scene-graph"])
        found = []
        for match in re.finditer(r"View \d+ \(role xdg_toplevel, PID (\d+), .*?top-level window '(.*?)'.*?\n"
                                 r"\s+position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", graph):
            owner, title = int(match[1]), match[2]
            x0, y0, x1, y1 = (int(v) for v in match.groups()[2:])
            if pid is None or owner == pid:
                found.append({"pid": owner, "name": title, "rect": Rect(x0, y0, x1 - x0, y1 - y0)})
        return found
