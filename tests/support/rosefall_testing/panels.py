"""The two panels as the window description gives them, in twips, read from
scene/description.cpp so that no test keeps its own copy; and their places in
pixels at a logical dpi, rounded to the nearest pixel as the hosts do."""

import math
import os
import re
import subprocess
from dataclasses import dataclass

from .images import BLACK, Image, Rect

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scene", "description.cpp")
# The BackColors the description names, as both hosts show them: system colour 7
# (menu text) is black in X's scheme and in Wine's default one.
BACK_COLOURS = {"kBlack": BLACK, "kSystemMenuText": BLACK}
PANEL = re.compile(r'\.name = "(?P<name>\w+)",\s*\.back_color = (?P<back>\w+),.*?'
                   r"\.place = \{\.left = (?P<left>\d+), \.top = (?P<top>\d+), "
                   r"\.width = (?P<width>\d+), \.height = (?P<height>\d+)\}", re.S)


@dataclass(frozen=True)
class Panel:
    name: str  # Picture1 or Picture2, and its picture is assets/picture1.gif or picture2.gif
    back: tuple
    twips: tuple  # left, top, width, height

    @property
    def gif(self):
        return self.name.lower() + ".gif"

    def face(self, tool, assets, width, height):
        """What the panel shows at a size, by the host's own decoder: tool is the
        rosefall_panel_face program, assets the folder of the pictures."""
        data = subprocess.run([tool, os.path.join(assets, self.gif), str(width), str(height)],
                              capture_output=True, check=True).stdout
        return Image.from_ppm(data)

    def place(self, dpi=96):
        """Where the panel is on the screen at a logical dpi."""
        twips_per_pixel = 1440 / round(dpi)
        return Rect(*(math.floor(t / twips_per_pixel + 0.5) for t in self.twips))


def _read(path=SOURCE):
    with open(path, encoding="utf-8") as source:
        found = [Panel(m["name"], BACK_COLOURS[m["back"]], tuple(int(m[k]) for k in ("left", "top", "width", "height")))
                 for m in PANEL.finditer(source.read())]
    if len(found) != 2:
        raise RuntimeError(f"{path}: found {len(found)} panels, not 2")
    return tuple(sorted(found, key=lambda panel: panel.name))


PANELS = _read()  # Picture1, then Picture2


def places(dpi=96):
    """The panels' places at a dpi, Picture1's first."""
    return [panel.place(dpi) for panel in PANELS]


def between(dpi=96):
    """A point on the surface between the two panels, at the height of both."""
    first, second = places(dpi)
    top = max(first.y, second.y)
    return (first.x + first.width + second.x) // 2, top + (min(first.y + first.height, second.y + second.height) - top) // 2
