"""The two panels as the program's own session places and colours them, asked
of the program's panel tool (tests/e2e/panel_face.cpp) rather than restated
here: their places in pixels at a logical dpi and their BackColors as the
platform shows them; and what a panel shows, by the host's own decoder. A test
reads the table the tool wrote for the run, named by ROSEFALL_PANELS; a
benchmark runs the tool itself first (use_tool)."""

import os
import subprocess
from dataclasses import dataclass

from .images import Image, Rect

TABLE = "ROSEFALL_PANELS"  # the environment variable naming the table's file


@dataclass(frozen=True)
class Panel:
    name: str  # Picture1 or Picture2, and its picture is assets/picture1.gif or picture2.gif
    back: tuple  # its BackColor as (r, g, b)
    places: dict  # its place at each dpi of the table

    @property
    def gif(self):
        return self.name.lower() + ".gif"

    def face(self, tool, assets, width, height):
        """What the panel shows at a size, its picture 1:1 on its BackColor, by
        the host's own decoder: tool is the rosefall_panel_face program, assets
        the folder of the pictures."""
        back = "%02x%02x%02x" % self.back
        data = subprocess.run([tool, "face", os.path.join(assets, self.gif), str(width), str(height), back],
                              capture_output=True, check=True).stdout
        return Image.from_ppm(data)

    def place(self, dpi=96):
        """Where the panel is on the screen at a logical dpi."""
        try:
            return self.places[round(dpi)]
        except KeyError:
            raise RuntimeError(f"the panels' table has no places at {dpi} dpi, only at {sorted(self.places)}") from None


def _parse(text, source):
    """The panels from the tool's table: lines of NAME DPI X Y WIDTH HEIGHT RRGGBB."""
    places, backs = {}, {}
    for line in text.splitlines():
        name, dpi, x, y, width, height, back = line.split()
        places.setdefault(name, {})[int(dpi)] = Rect(int(x), int(y), int(width), int(height))
        backs[name] = tuple(bytes.fromhex(back))
    if len(places) != 2:
        raise RuntimeError(f"{source}: {len(places)} panels, not 2")
    return tuple(Panel(name, backs[name], places[name]) for name in sorted(places))


_panels = None  # Picture1, then Picture2, once read


def use_tool(command, env=None):
    """Takes the panels from the panel tool, run now as command (the tool, with
    Wine in front for the Windows one), for a script run outside ctest."""
    global _panels
    done = subprocess.run([*command, "table"], env=env, capture_output=True, text=True, check=True)
    _panels = _parse(done.stdout, command[-1])


def all_panels():
    """The panels, Picture1's first, from the run's table."""
    global _panels
    if _panels is None:
        path = os.environ.get(TABLE)
        if not path:
            raise RuntimeError(f"{TABLE} names no panel table: run the test through ctest")
        with open(path, encoding="ascii") as table:
            _panels = _parse(table.read(), path)
    return _panels


def __getattr__(name):
    # PANELS reads the table when it is first used, not when this is imported.
    if name == "PANELS":
        return all_panels()
    raise AttributeError(name)


def places(dpi=96):
    """The panels' places at a dpi, Picture1's first."""
    return [panel.place(dpi) for panel in all_panels()]


def between(dpi=96):
    """A point on the surface between the two panels, at the height of both."""
    first, second = places(dpi)
    top = max(first.y, second.y)
    return (first.x + first.width + second.x) // 2, top + (min(first.y + first.height, second.y + second.height) - top) // 2
