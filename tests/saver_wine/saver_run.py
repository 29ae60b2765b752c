"""What the screen saver's tests add to the end-to-end harness: rosefall.scr
started with the system's arguments, and the places of its pictures."""

import ctypes
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e_wine"))
import harness  # noqa: E402  (the Wine end-to-end tests' screen and checks)

# Pixel places (x, y, width, height) of Picture1 and Picture2 at 96 dpi.
PLACES = {"picture1": (32, 368, 177, 209), "picture2": (216, 432, 297, 129)}


def pictures(assets):
    return {name: harness.picture(os.path.join(assets, name + ".gif")) for name in PLACES}


def panel_mismatches(shot, images, within=None):
    """Each panel's pixels that do not show its picture, cut at within (w, h):
    how many, and the first few with the colour seen there."""
    wrong = {}
    for name, (x, y, w, h) in PLACES.items():
        if within:
            w, h = min(w, within[0] - x), min(h, within[1] - y)
        bad = harness.panel_mismatches(shot, (x, y, w, h), images[name], harness.BLACK)
        if bad:
            wrong[name] = (len(bad), [(p, shot.at(*p)) for p in bad[:3]])
    return wrong


def panels_shown(shot, images, within=None):
    """Whether both panels show their pictures pixel-exact, cut at within (w, h)."""
    return not panel_mismatches(shot, images, within)


class CursorImage(ctypes.Structure):
    """XFixesCursorImage, as libXfixes hands it over."""
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_shown(display):
    """Whether the pointer's image on the display has any pixel that is not fully
    transparent, as the X server has it (screenshots leave the pointer out)."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    harness.check(connection, "cannot open " + display)
    try:
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        xfixes.XFixesQueryVersion(connection, ctypes.byref(major), ctypes.byref(minor))
        found = xfixes.XFixesGetCursorImage(connection)
        harness.check(found, "no pointer image")
        image = found.contents
        shown = any(image.pixels[i] >> 24 for i in range(image.width * image.height))
        x11.XFree(found)
        return shown
    finally:
        x11.XCloseDisplay(connection)


class Saver(harness.Program):
    """rosefall.scr with these arguments, once a window titled title is on the
    screen (its own, or a box it shows); with no title, as soon as it has started."""

    def __init__(self, screen, args, arguments, title="Form1"):
        super().__init__(screen, args, title)
        self.arguments = arguments

    def __enter__(self):
        env = self.screen.env(WINEPREFIX=self.args.prefix, WINEDEBUG="-all")
        self.process = subprocess.Popen([self.args.wine, self.args.exe] + self.arguments, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.title:
            self.window = harness.wait_for("the saver's window", self.find_window, harness.START_DEADLINE)
        return self

    def stderr(self):
        return self.process.stderr.read().decode(errors="replace")
