"""A Wayland compositor for one test or one measurement: sway headless (a
wlroots compositor, with a virtual pointer and wtype for input), weston
headless with its desktop shell (no seat, so no input: see Weston), or weston
on a private X server, whose seat xdotool drives (WestonOnX). Each is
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

    # Whether each input is confirmed by the program's own protocol trace
    # (WAYLAND_DEBUG), which a program run on it must then write: see follow.
    traced = False

    def has_pointer(self):
        return self.input is not None

    def follow(self, program):
        """The program whose trace confirms input, where it is traced."""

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
    so there is no input here; WestonOnX has a seat."""

    kind = "weston"
    SOCKET = "wayland-1"

    def __init__(self, size=(1280, 800), scale=1, shot_tool=None):
        self.shot_tool = shot_tool
        super().__init__(size, scale)

    def _start(self):
        # The headless output's width and height are in logical units: its
        # pixels are those times the scale.
        self._launch(["--backend=headless-backend.so"], {})

    def _launch(self, backend, server_env):
        """weston with the backend's flags, the output's size and scale, and
        server_env added to what it runs in; returns once it listens."""
        env = dict(_client_env(self.runtime, self.SOCKET), **server_env)
        env.pop("WAYLAND_DISPLAY")
        self.log_path = os.path.join(self.runtime, "weston.log")
        self.process = subprocess.Popen(
            ["weston", *backend, "--use-pixman", f"--width={self.size[0] // self.scale}",
             f"--height={self.size[1] // self.scale}", f"--scale={self.scale}", "--shell=desktop-shell.so", "--no-config",
             "--idle-time=0", "--debug", f"--socket={self.SOCKET}", f"--log={self.log_path}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = _client_env(self.runtime, self.SOCKET)
        # The socket is there once weston has loaded its shell, and the output
        # is made before it.
        wait_until(self._listening, START_DEADLINE, "weston's socket")

    def pointer(self, line):
        raise AssertionError("weston headless has no seat: input is tested under WestonOnX")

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


# The pointer events a client is sent, as libwayland traces them (WAYLAND_DEBUG).
_POINTER_EVENT = re.compile(rb"^\[\s*[\d.]+\]\s+wl_pointer@\d+\.(enter|motion|button|axis)\(([^)\n]*)\)$", re.M)


class PointerTrace:
    """The pointer events one program has been sent, read from its protocol
    trace on its standard error as it grows: whole lines only, each line once."""

    def __init__(self, program):
        self.program = program
        self.read_to = 0
        self.events = []  # (kind, its arguments as text)

    def read(self):
        new = self.program.stderr_from(self.read_to)
        whole = new[:new.rfind(b"\n") + 1]
        self.read_to += len(whole)
        self.events += [(m[1].decode(), [a.strip() for a in m[2].decode().split(",")])
                        for m in _POINTER_EVENT.finditer(whole)]
        return self

    def position(self):
        """Where the pointer was last said to be on the surface, in its logical units."""
        places = [args[-2:] for kind, args in self.events if kind in ("enter", "motion")]
        return tuple(float(v) for v in places[-1]) if places else None

    def count(self, kind, *tail):
        """How many events of the kind were sent, of those whose arguments end in tail."""
        tail = [str(v) for v in tail]
        return sum(1 for k, args in self.events if k == kind and args[len(args) - len(tail):] == tail)


class WestonOnX(Weston):
    """weston with its desktop shell as a window on a private Xvfb, through its
    X11 backend, which makes a seat of the X pointer and keyboard: xdotool
    drives them. The window, of the output's size, sits at the X screen's
    top-left corner (there is no X window manager); the screen is STRIP pixels
    wider, so that the pointer can leave the window and come back.

    It has to: the backend moves weston's pointer by how far the X pointer
    moved, and when the program's window appears a while after weston came
    up, weston has its pointer at the output's origin however far from there
    the X pointer is, so every place after that is off by as much. Coming
    into the window tells weston where the X pointer is. So each move without
    a button held comes in from the strip.

    With a program followed (follow), each move, press, release and wheel step
    returns once the program has been sent it (its protocol trace says so):
    the deadline of what the program does next counts from there. Keys cannot
    be confirmed so, the program asking for no keyboard; weston handles the X
    events in order, so they have been handled by the time the next pointer
    event reaches the program."""

    STRIP = 16  # px of X screen right of weston's window
    WINDOW = "Weston Compositor - screen0"  # the X11 backend's window for its one output
    BUTTON_CODES = {1: 272, 2: 274, 3: 273}  # X's left, middle, right as Linux's BTN_ codes
    traced = True

    def __init__(self, size=(1280, 800), scale=1, shot_tool=None):
        self.x = None
        self.trace = None
        self.held = set()
        self.at = None
        super().__init__(size, scale, shot_tool)

    def _start(self):
        self.x = Display((self.size[0] + self.STRIP, self.size[1]))
        self._launch(["--backend=x11-backend.so"], {"DISPLAY": self.x.name})
        wait_until(self._window_shown, START_DEADLINE, f"weston's window at the X screen's corner, {self.size}")

    def _window_shown(self):
        # xdotool's search by name does not find the window: it is read from
        # the root's children here.
        if self.process.poll() is not None:
            raise AssertionError(f"weston ended at start-up with status {self.process.returncode}")
        found = re.search(rf'^\s+(0x[0-9a-f]+) "{self.WINDOW}"', self.x.run(["xwininfo", "-root", "-children"]), re.M)
        return bool(found) and self.x.geometry(found[1]) == (Rect(0, 0, *self.size), True)

    def close(self):
        super().close()
        if self.x is not None:
            self.x.close()

    def screenshot(self):
        """weston's window as the X server shows it."""
        return self.x.screenshot().crop(0, 0, *self.size)

    # -- input through the X server ------------------------------------------

    def has_pointer(self):
        return True

    def follow(self, program):
        self.trace = PointerTrace(program)

    def _confirmed(self, what, done):
        """Waits until the followed program has been sent what done looks for."""
        if self.trace is None:
            return

        def sent():
            running = self.trace.program.running()
            if done(self.trace.read()):
                return True
            if not running:
                raise AssertionError(f"the program ended before it was sent {what}")
            return False

        wait_until(sent, START_DEADLINE, f"the program to be sent {what}")

    def move(self, x, y):
        if self.held and self.at == (x, y):
            return  # nothing would move: xdotool would wait for it in vain
        come_in = [] if self.held else ["mousemove", "--sync", self.size[0] + self.STRIP // 2, y]
        self.x.xdotool(*come_in, "mousemove", "--sync", x, y)
        self.at = (x, y)
        place = (x / self.scale, y / self.scale)
        self._confirmed(f"the pointer at {place}", lambda trace: trace.position() == place)

    def _button(self, button, down):
        code, state = self.BUTTON_CODES[button], int(down)
        before = self.trace.read().count("button", code, state) if self.trace else 0
        self.x.xdotool("mousedown" if down else "mouseup", button)
        (self.held.add if down else self.held.discard)(button)
        self._confirmed(f"button {button} {'pressed' if down else 'released'}",
                        lambda trace: trace.count("button", code, state) > before)

    def press(self, button=1):
        self._button(button, True)

    def release(self, button=1):
        self._button(button, False)

    def wheel(self, steps):
        """The wheel turned steps notches, down when positive (X's buttons 5 and 4)."""
        before = self.trace.read().count("axis") if self.trace else 0
        self.x.xdotool("click", "--repeat", abs(steps), 5 if steps > 0 else 4)
        self._confirmed(f"{abs(steps)} wheel step(s)", lambda trace: trace.count("axis") >= before + abs(steps))

    def key(self, name):
        """A key pressed and released, with ctrl+ for the control key held."""
        self.x.xdotool("key", name)
