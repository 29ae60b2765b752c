"""A private X desktop for one end-to-end test: an Xvfb server on a free display,
optionally openbox as its window manager and an Xft.dpi setting, the program
under test, and the X tools that drive and inspect it. Everything it starts is
stopped again when the test ends, whether it passed or not.

The test files are run by ctest as
    python3 test_x.py --rosefall BIN --face BIN --assets DIR TestCase.test_name
"""

import argparse
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SCREEN = (1280, 800)
START_DEADLINE = 10.0  # s: a server, a window manager or the window showing up
EXIT_DEADLINE = 2.0  # s: the program ending once asked to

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

# Set from the command line by main().
PATHS = argparse.Namespace(rosefall=None, face=None, assets=None)


class WaitTimeout(AssertionError, TimeoutError):
    """A wait that ran out: a test failure, and a time-out for callers that expect one."""


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


class Image:
    """An RGB picture, row by row."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def crop(self, x, y, width, height):
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + width)]
                for r in range(height)]
        return Image(width, height, b"".join(rows))

    @staticmethod
    def from_ppm(data):
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6" or parts[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        return Image(int(parts[1]), int(parts[2]), parts[4])

    @staticmethod
    def from_xwd(data):
        """A ZPixmap XWD dump of a 24- or 32-bit true-colour screen."""
        header = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format = header[0:3]
        width, height = header[4], header[5]
        byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
        masks = header[14:17]
        ncolours = header[19]
        if pixmap_format != 2 or bits_per_pixel != 32 or byte_order != 0 or bytes_per_line != 4 * width:
            raise ValueError("only packed 32-bit little-endian ZPixmap dumps are read")
        if tuple(masks) != (0xFF0000, 0x00FF00, 0x0000FF):
            raise ValueError("only the common 8-8-8 channel masks are read")
        start = header_size + 12 * ncolours
        pixels = data[start:start + 4 * width * height]
        rgb = bytearray(width * height * 3)
        rgb[0::3] = pixels[2::4]
        rgb[1::3] = pixels[1::4]
        rgb[2::3] = pixels[0::4]
        return Image(width, height, bytes(rgb))


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def lit_pixels(image, skip=()):
    """The set of (x, y) that are not black, outside the rectangles in skip."""
    rgb = bytearray(image.rgb)
    for rx, ry, rw, rh in skip:
        x0, x1 = max(rx, 0), min(rx + rw, image.width)
        for y in range(max(ry, 0), min(ry + rh, image.height)):
            at = 3 * (y * image.width)
            rgb[at + 3 * x0:at + 3 * x1] = bytes(3 * (x1 - x0))
    lit = set()
    for match in re.finditer(rb"[^\x00]", rgb):
        x, y = (match.start() // 3) % image.width, (match.start() // 3) // image.width
        lit.add((x, y))
    return lit


def inside(rect, x, y):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


def clusters(points):
    """Groups pixels that touch (8-neighbourhood) into drops; returns their boxes."""
    left = set(points)
    boxes = []
    while left:
        stack = [left.pop()]
        xs, ys = [], []
        while stack:
            x, y = stack.pop()
            xs.append(x)
            ys.append(y)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
        boxes.append((min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))
    return boxes


class Desktop:
    """One Xvfb server, its optional window manager and the processes on it."""

    def __init__(self, test, size=SCREEN, window_manager=True, dpi=None):
        self.test = test
        self.home = tempfile.mkdtemp(prefix="rosefall-e2e-")
        test.addCleanup(shutil.rmtree, self.home, True)
        self.processes = []
        test.addCleanup(self.stop_all)
        self.display = self.start_server(size)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        if dpi is not None:
            self.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n")
        if window_manager:
            self.start_window_manager()

    # --- processes -------------------------------------------------------

    def spawn(self, argv, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()

    def start_server(self, size, depth=24, randr=True):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x{depth}",
             "+extension" if randr else "-extension", "RANDR", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.processes.append(self.server)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        return f":{number}"

    def start_window_manager(self):
        config = os.path.join(self.home, ".config", "openbox")
        os.makedirs(config)
        with open(os.path.join(config, "rc.xml"), "w") as rc:
            rc.write(OPENBOX_RC)
        # Openbox names itself on the root window before it manages new windows;
        # a window mapped in between would never be shown. Its startup command
        # runs once it is ready.
        ready = os.path.join(self.home, "openbox-ready")
        self.spawn(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(ready), START_DEADLINE, "openbox")

    def run(self, argv, input=None, check=True):
        """Runs an X tool on this display; returns its output."""
        done = subprocess.run(argv, env=self.env, input=input, capture_output=True, text=True,
                              timeout=START_DEADLINE)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv} failed: {done.stderr.strip()}")
        return done.stdout

    # --- the program ----------------------------------------------------

    def start_rosefall(self, args=()):
        """Starts the program and waits until its window shows drops."""
        program = self.spawn([PATHS.rosefall, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_until(lambda: program.poll() is not None or self.window_id(), START_DEADLINE, "the window")
        self.test.assertIsNone(program.poll(), "the program ended at start-up")
        self.wait_for_rain()
        return program

    def window_id(self):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"], check=False).split()
        return out[0] if out else None

    def wait_for_rain(self, skip=()):
        return wait_until(lambda: lit_pixels(self.screenshot(), skip), START_DEADLINE, "drops")

    def expect_exit(self, program, status, deadline=EXIT_DEADLINE):
        """Waits for the end; returns (status, stdout, stderr)."""
        try:
            out, err = program.communicate(timeout=deadline)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {deadline} s") from None
        self.test.assertEqual(program.returncode, status, f"stderr: {err!r}")
        return out.decode(), err.decode()

    def expect_running(self, program, settle=0.3):
        time.sleep(settle)
        self.test.assertIsNone(program.poll(), "the program ended")

    # --- input and output -------------------------------------------------

    def screenshot(self):
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                              capture_output=True, timeout=START_DEADLINE, check=True).stdout
        return Image.from_xwd(dump)

    def xdotool(self, *args):
        self.run(["xdotool", *[str(a) for a in args]])

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def destroy_window(self, window):
        """Destroys a window as another client would (no X tool does): a bare
        connection over the server's socket, one DestroyWindow request."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
            conn.connect(f"/tmp/.X11-unix/X{self.display[1:]}")
            conn.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
            status, _, _, _, length = struct.unpack("<BBHHH", conn.recv(8, socket.MSG_WAITALL))
            conn.recv(4 * length, socket.MSG_WAITALL)
            if status != 1:
                raise AssertionError("the server refused a connection")
            destroy_window_opcode, length_in_words = 4, 2
            conn.sendall(struct.pack("<BxHI", destroy_window_opcode, length_in_words, int(window)))
            # A round trip (GetInputFocus) so the request is done before closing.
            conn.sendall(struct.pack("<BxH", 43, 1))
            conn.recv(32, socket.MSG_WAITALL)


def face(gif, width, height):
    """What a panel of this size shows for the named picture in assets/."""
    data = subprocess.run([PATHS.face, os.path.join(PATHS.assets, gif), str(width), str(height)],
                          capture_output=True, check=True).stdout
    return Image.from_ppm(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rosefall", required=True)
    parser.add_argument("--face")
    parser.add_argument("--assets")
    known, rest = parser.parse_known_args()
    PATHS.rosefall, PATHS.face, PATHS.assets = known.rosefall, known.face, known.assets
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])
