"""Screenshots and pictures as RGB pixels, with what the tests ask of them:
a pixel, a region, the lit pixels, the colours, the drops as clusters.

Screenshots of an X server come from xwd, read here for every true-colour
layout a server hands out (16, 24 or 32 bits a pixel, any channel masks); a
browser's come as PNG, and pictures as GIF: both are read by ImageMagick, a
reading independent of the program's own.
"""

import array
import collections
import os
import re
import struct
import subprocess
import sys
import zlib

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


class Rect(collections.namedtuple("Rect", "x y width height")):
    """A place in pixels: left, top, width, height."""

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height


class Image:
    """An RGB picture, row by row, three bytes a pixel."""

    def __init__(self, width, height, rgb):
        if len(rgb) != 3 * width * height:
            raise ValueError(f"{len(rgb)} bytes for a {width}x{height} picture")
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def crop(self, x, y, width, height):
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + width)] for r in range(height)]
        return Image(width, height, b"".join(rows))

    def cut(self, width, height, back=BLACK):
        """The picture 1:1 from its top-left corner in a frame of width x height,
        cut at the frame's edges, back where it does not reach: what a panel of
        that size shows for it."""
        fill = bytes(back)
        rows = []
        for y in range(height):
            row = self.rgb[3 * y * self.width:3 * (y * self.width + min(width, self.width))] if y < self.height else b""
            rows.append(row + fill * (width - len(row) // 3))
        return Image(width, height, b"".join(rows))

    def masked(self, skip):
        """The picture with the rectangles in skip painted black."""
        rgb = bytearray(self.rgb)
        for rx, ry, rw, rh in skip:
            x0, x1 = max(rx, 0), min(rx + rw, self.width)
            for y in range(max(ry, 0), min(ry + rh, self.height)):
                at = 3 * y * self.width
                rgb[at + 3 * x0:at + 3 * x1] = bytes(3 * max(x1 - x0, 0))
        return Image(self.width, self.height, rgb)

    def lit(self, skip=()):
        """The set of (x, y) that are not black, outside the rectangles in skip."""
        rgb = self.masked(skip).rgb if skip else self.rgb
        pixels = {match.start() // 3 for match in re.finditer(rb"[^\x00]", rgb)}
        return {(p % self.width, p // self.width) for p in pixels}

    def points(self, colour, skip=()):
        """The set of (x, y) of one colour (not black), outside the rectangles in skip.
        The colour's bytes are looked for themselves, at every offset (a match
        may overlap the one before it) and kept where a pixel starts: a screen
        lit all over in another colour, such as a compositor's background, costs
        no more than a black one."""
        rgb = self.masked(skip).rgb if skip else self.rgb
        pattern = re.compile(b"(?=" + re.escape(bytes(colour)) + b")")
        starts = {match.start() // 3 for match in pattern.finditer(rgb) if match.start() % 3 == 0}
        return {(p % self.width, p // self.width) for p in starts}

    def drops(self, skip=()):
        """The white pixels outside the rectangles in skip: on the program's black
        surface, its drops."""
        return self.points(WHITE, skip)

    def colours(self, skip=()):
        """The colours outside the rectangles in skip, with their pixel counts;
        the skipped pixels are not counted, whatever colour they are."""
        counts = collections.Counter()
        lit = self.lit(skip)
        for x, y in lit:
            counts[self.pixel(x, y)] += 1
        skipped = sum(max(0, min(rx + rw, self.width) - max(rx, 0)) * max(0, min(ry + rh, self.height) - max(ry, 0))
                      for rx, ry, rw, rh in skip)
        black = self.width * self.height - skipped - len(lit)
        if black:
            counts[BLACK] += black
        return dict(counts)

    def differences(self, other):
        """The places where two pictures of one size differ."""
        return [(p % self.width, p // self.width) for p in range(self.width * self.height)
                if self.rgb[3 * p:3 * p + 3] != other.rgb[3 * p:3 * p + 3]]

    def save_png(self, path):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        rows = b"".join(b"\0" + self.rgb[3 * y * self.width:3 * (y + 1) * self.width] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                      + chunk(b"IEND", b""))

    @staticmethod
    def from_ppm(data):
        """An 8-bit binary PPM without comments. Exactly one whitespace byte ends
        the header: the pixels after it may start with bytes that look like more."""
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not header:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(header[1]), int(header[2])
        return Image(width, height, data[header.end():header.end() + 3 * width * height])

    @staticmethod
    def from_png(data):
        """A PNG file's bytes, such as a browser's screenshot."""
        return _magick("png:-", data)

    @staticmethod
    def from_xwd(data):
        """A ZPixmap XWD dump of a true-colour screen."""
        header = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format = header[0:3]
        width, height, byte_order = header[4], header[5], header[7]
        bits_per_pixel, bytes_per_line, masks, ncolours = header[11], header[12], header[14:17], header[19]
        if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32):
            raise ValueError(f"only ZPixmap dumps of 16, 24 or 32 bits a pixel are read, not {bits_per_pixel}")
        start = header_size + 12 * ncolours
        size = bits_per_pixel // 8
        rows = [data[start + y * bytes_per_line:start + y * bytes_per_line + size * width] for y in range(height)]
        pixels = b"".join(rows)
        if byte_order == 0 and size in (3, 4) and tuple(masks) == (0xFF0000, 0x00FF00, 0x0000FF):
            rgb = bytearray(width * height * 3)
            rgb[0::3] = pixels[2::size]
            rgb[1::3] = pixels[1::size]
            rgb[2::3] = pixels[0::size]
            return Image(width, height, rgb)
        return Image(width, height, _decode(pixels, size, "little" if byte_order == 0 else "big", masks))


def _decode(pixels, size, order, masks):
    """Pixels of any channel masks to RGB, through a table of the colours met."""
    if size == 3:
        values = [int.from_bytes(pixels[i:i + 3], order) for i in range(0, len(pixels), 3)]
    else:
        values = array.array("H" if size == 2 else "I", pixels)
        if order != sys.byteorder:
            values.byteswap()
    channels = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        channels.append((mask, shift, mask >> shift))

    def rgb(value):
        return bytes(((value & mask) >> shift) * 255 // top if top else 0 for mask, shift, top in channels)

    table = {value: rgb(value) for value in set(values)}
    return b"".join(map(table.__getitem__, values))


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
        boxes.append(Rect(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))
    return boxes


def _magick(source, data=None):
    """What ImageMagick reads from source (a file, or data on its input), as RGB."""
    ppm = subprocess.run(["convert", source, "-depth", "8", "ppm:-"], input=data, capture_output=True,
                         check=True).stdout
    return Image.from_ppm(ppm)


def picture(path):
    """A GIF's first frame as an Image, decoded by ImageMagick."""
    return _magick(path + "[0]")


def keep(image, name):
    """Keeps a screenshot as a PNG for a person to look at, in the folder that
    ROSEFALL_E2E_SHOTS names; does nothing without it."""
    folder = os.environ.get("ROSEFALL_E2E_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        image.save_png(os.path.join(folder, name + ".png"))
