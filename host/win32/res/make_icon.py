#!/usr/bin/python3
"""Write the program's icon: a blank window seen at an angle, in three images.

    /usr/bin/python3 make_icon.py OUTPUT.ico

32x32 in 2 colours, 32x32 in 16 colours and 16x16 in 16 colours, as the classic
icon formats that every version of Windows shows. The drawing is computed here,
so the same script always writes the same bytes.
"""

import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
MONO = [(0, 0, 0), (255, 255, 255)]

# The window's corners in a unit square, in order top-left, top-right,
# bottom-right, bottom-left: its left edge is nearer, so it is the taller.
CORNERS = [(0.06, 0.08), (0.94, 0.24), (0.94, 0.76), (0.06, 0.94)]
TITLE_DEPTH = 0.2   # the title bar's share of the window's height
SAMPLES = 256       # sampling steps across the window in each direction

# What each part is painted in, per palette: (outline, title bar, client area).
COLOUR_INDICES = {2: (0, 0, 1), 16: (0, 4, 15)}


def to_square(u, v):
    """A point of the window (u across, v down, both 0..1) in the unit square."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = CORNERS
    top = (x0 + (x1 - x0) * u, y0 + (y1 - y0) * u)
    bottom = (x3 + (x2 - x3) * u, y3 + (y2 - y3) * u)
    return top[0] + (bottom[0] - top[0]) * v, top[1] + (bottom[1] - top[1]) * v


def line(pixels, size, a, b, index):
    """A one-pixel line between two points of the unit square."""
    ax, ay = int(a[0] * size), int(a[1] * size)
    bx, by = int(b[0] * size), int(b[1] * size)
    steps = max(abs(bx - ax), abs(by - ay), 1)
    for i in range(steps + 1):
        x = min(size - 1, round(ax + (bx - ax) * i / steps))
        y = min(size - 1, round(ay + (by - ay) * i / steps))
        pixels[y][x] = index


def draw(size, colours):
    """Rows of palette indices, None where the icon is transparent."""
    outline, title, client = COLOUR_INDICES[colours]
    pixels = [[None] * size for _ in range(size)]
    # The title bar goes over the client area, so a pixel it touches at all is its.
    for low, high, index in ((0.0, 1.0, client), (0.0, TITLE_DEPTH, title)):
        for i in range(SAMPLES + 1):
            for j in range(SAMPLES + 1):
                u, v = i / SAMPLES, low + (high - low) * j / SAMPLES
                x, y = to_square(u, v)
                pixels[min(size - 1, int(y * size))][min(size - 1, int(x * size))] = index
    left = (to_square(0, TITLE_DEPTH), to_square(1, TITLE_DEPTH))
    for a, b in zip(CORNERS, CORNERS[1:] + CORNERS[:1]):
        line(pixels, size, a, b, outline)
    line(pixels, size, left[0], left[1], outline)
    return pixels


def pack_rows(rows, bits):
    """Bottom-up rows of `bits`-per-pixel values, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        acc, filled, packed = 0, 0, bytearray()
        for value in row:
            acc = (acc << bits) | value
            filled += bits
            if filled == 8:
                packed.append(acc)
                acc, filled = 0, 0
        if filled:
            packed.append(acc << (8 - filled))
        packed.extend(b"\0" * (-len(packed) % 4))
        out += packed
    return bytes(out)


def image(size, colours):
    """One icon image: header, palette, colour bits and the transparency mask."""
    palette = MONO if colours == 2 else VGA16
    bits = 1 if colours == 2 else 4
    pixels = draw(size, colours)
    xor = pack_rows([[0 if p is None else p for p in row] for row in pixels], bits)
    mask = pack_rows([[1 if p is None else 0 for p in row] for row in pixels], 1)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask), 0, 0,
                         colours, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + table + xor + mask, bits


def icon(formats):
    images = [image(size, colours) + (size, colours) for size, colours in formats]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for data, bits, size, colours in images:
        out += struct.pack("<BBBBHHII", size, size, colours if colours < 256 else 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    for data, _, _, _ in images:
        out += data
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as f:
        f.write(icon([(32, 2), (32, 16), (16, 16)]))


if __name__ == "__main__":
    main()
