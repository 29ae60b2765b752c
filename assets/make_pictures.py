#!/usr/bin/python3
"""Draw rosefall's two pictures and write them as GIF files.

    /usr/bin/python3 assets/make_pictures.py [OUTPUT_DIR]

OUTPUT_DIR defaults to the folder this script lives in (assets/).

picture1.gif  the figure holding a rose, drawn from assets/src/picture1.svg
picture2.gif  the dedication in red script, laid out from assets/src/picture2.json

The program draws both at 1:1 and relies on their exact sizes, palettes and
ink boxes, so every one of those is checked here before anything is written;
the script stops with an error rather than write a picture that is off.

The GIF bytes are produced by our own small writer (not Pillow's) so that the
header, the colour table order and size and the block layout are exactly what
we ask for, and so that running the script twice gives identical files.
Pillow is used only to rasterise shapes and text, and to read the result back.
"""

import io
import json
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "src")


class PictureError(Exception):
    pass


def check(cond, message):
    if not cond:
        raise PictureError(message)


# --------------------------------------------------------------------------
# GIF writing
# --------------------------------------------------------------------------

def lzw_encode(indices, min_code_size):
    """GIF-flavoured LZW of a sequence of palette indices.

    Codes are written at the width the decoder will be reading at: the decoder
    adds its first table entry only on the second code after a clear, so it
    runs one entry behind us, and it is its counter that decides the width.
    Tracking that counter directly keeps the end-of-information code and the
    clear code at the right width too.
    """
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def put(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    state = {}

    def reset():
        state["table"] = {}
        state["next"] = end + 1        # our next free code
        state["dec_next"] = end + 1    # the decoder's next free code
        state["width"] = min_code_size + 1
        state["since_clear"] = 0

    def emit(code):
        put(code, state["width"])
        state["since_clear"] += 1
        if state["since_clear"] >= 2:
            state["dec_next"] += 1
            if state["dec_next"] == (1 << state["width"]) and state["width"] < 12:
                state["width"] += 1

    reset()
    put(clear, state["width"])
    prefix = None
    for k in indices:
        if prefix is None:
            prefix = k
            continue
        key = (prefix, k)
        code = state["table"].get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix)
        state["table"][key] = state["next"]
        state["next"] += 1
        prefix = k
        if state["next"] == 4096:
            # Table full: start over rather than keep using a frozen table.
            put(clear, state["width"])
            reset()
    if prefix is not None:
        emit(prefix)
    put(end, state["width"])
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif_bytes(width, height, palette, pixels):
    """A single-frame, non-interlaced GIF89a with a global colour table.

    No extension blocks at all, so in particular no transparent colour.
    """
    n = len(palette)
    check(n in (2, 4, 8, 16, 32, 64, 128, 256), "palette size must be a power of two")
    check(len(pixels) == width * height, "pixel count does not match size")
    check(max(pixels) < n, "pixel index outside the palette")
    size_field = n.bit_length() - 2          # table holds 2**(size_field+1) entries
    min_code_size = max(2, size_field + 1)
    out = bytearray(b"GIF89a")
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    # global table present, 8 bits of colour resolution, unsorted
    out.append(0x80 | (7 << 4) | size_field)
    out.append(0)   # background colour index: black in both pictures
    out.append(0)   # no pixel aspect ratio
    for r, g, b in palette:
        out += bytes((r, g, b))
    out.append(0x2C)
    out += (0).to_bytes(2, "little") * 2
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    out.append(0)   # no local table, not interlaced
    out.append(min_code_size)
    data = lzw_encode(pixels, min_code_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    out.append(0x3B)
    return bytes(out)


def verify_gif(data, width, height, palette, pixels):
    """Re-read what we are about to write and compare with what we meant."""
    check(data[:6] == b"GIF89a", "header is not GIF89a")
    check(int.from_bytes(data[6:8], "little") == width, "wrong width")
    check(int.from_bytes(data[8:10], "little") == height, "wrong height")
    packed = data[10]
    check(packed & 0x80, "no global colour table flag")
    check(2 << (packed & 7) == len(palette), "global colour table size field is wrong")
    table = data[13:13 + 3 * len(palette)]
    check(table == b"".join(bytes(c) for c in palette), "colour table differs")
    pos = 13 + 3 * len(palette)
    images = 0
    while True:
        tag = data[pos]
        if tag == 0x3B:
            check(pos == len(data) - 1, "bytes after the trailer")
            break
        check(tag == 0x2C, "unexpected block 0x%02x (no extensions wanted)" % tag)
        images += 1
        flags = data[pos + 9]
        check(flags & 0x40 == 0, "image is interlaced")
        check(flags & 0x80 == 0, "image has a local colour table")
        pos += 11   # descriptor and LZW minimum code size
        while data[pos]:
            pos += 1 + data[pos]
        pos += 1
    check(images == 1, "expected exactly one image, found %d" % images)
    # Pillow reads it back; this checks our LZW stream end to end.
    im = Image.open(io.BytesIO(data))
    check(im.size == (width, height), "Pillow reads a different size")
    check(im.mode == "P", "Pillow does not read it as a palette image")
    check(im.tobytes() == bytes(pixels), "pixels do not survive a round trip")


def write_gif(path, width, height, palette, pixels):
    data = gif_bytes(width, height, palette, pixels)
    verify_gif(data, width, height, palette, pixels)
    with open(path, "wb") as f:
        f.write(data)


def ink_box(pixels, width, height):
    """(x0, y0, x1, y1) inclusive box of all non-zero indices, or None."""
    xs = []
    ys = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        cols = [x for x, v in enumerate(row) if v]
        if cols:
            ys.append(y)
            xs.append(cols[0])
            xs.append(cols[-1])
    if not ys:
        return None
    return (min(xs), ys[0], max(xs), ys[-1])


# --------------------------------------------------------------------------
# picture1: a flat-colour drawing from a small subset of SVG
# --------------------------------------------------------------------------

P1_WIDTH, P1_HEIGHT = 140, 248
P1_BOX = (11, 7, 129, 224)        # inclusive ink box
P1_VISIBLE_ROWS = 209             # the program's panel is 209 rows tall
P1_COLOURS = {
    (0, 0, 0): 0,
    (255, 255, 255): 1,
    (120, 193, 237): 2,
    (234, 46, 38): 3,
    (96, 165, 110): 4,
}
# Unused entries stay black so the table is always the same 16 entries.
P1_PALETTE = list(P1_COLOURS) + [(0, 0, 0)] * 11

SUPERSAMPLE = 8     # fills are sampled on an 8x8 grid per pixel
SVG_NS = "{http://www.w3.org/2000/svg}"

_TOKEN = re.compile(r"[MmLlHhVvCcSsQqTtZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def parse_path(d):
    """SVG path data -> list of subpaths, each a list of (x, y) points.

    Curves are flattened finely enough for 1/8-pixel sampling.  Supports the
    commands an editor writes for plain outlines: M L H V C S Q T Z in both
    absolute and relative form.  Arcs are refused rather than drawn wrong.
    """
    tokens = _TOKEN.findall(d)
    leftover = _TOKEN.sub("", d).replace(",", "").strip()
    check(not leftover, "unsupported path data: %r" % leftover[:20])
    subpaths = []
    cur = None
    x = y = 0.0
    start = (0.0, 0.0)
    last_ctrl = None
    last_cmd = ""
    i = 0
    cmd = None

    def nums(n):
        nonlocal i
        vals = []
        for _ in range(n):
            check(i < len(tokens) and not tokens[i].isalpha(), "path data ends early")
            vals.append(float(tokens[i]))
            i += 1
        return vals

    def flatten(p0, ctrls, p3):
        pts = [p0] + ctrls + [p3]
        length = sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))
        steps = max(2, int(length * 16))
        out = []
        for s in range(1, steps + 1):
            t = s / steps
            if len(ctrls) == 2:
                a, b, c, e = pts
                mt = 1 - t
                out.append((mt ** 3 * a[0] + 3 * mt * mt * t * b[0] + 3 * mt * t * t * c[0] + t ** 3 * e[0],
                            mt ** 3 * a[1] + 3 * mt * mt * t * b[1] + 3 * mt * t * t * c[1] + t ** 3 * e[1]))
            else:
                a, b, e = pts
                mt = 1 - t
                out.append((mt * mt * a[0] + 2 * mt * t * b[0] + t * t * e[0],
                            mt * mt * a[1] + 2 * mt * t * b[1] + t * t * e[1]))
        return out

    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
        else:
            check(cmd is not None, "path data must start with a command")
            if cmd in "Mm":      # extra pairs after a move are line-tos
                cmd = "L" if cmd == "M" else "l"
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            px, py = nums(2)
            x, y = ox + px, oy + py
            cur = [(x, y)]
            subpaths.append(cur)
            start = (x, y)
            last_ctrl = None
        elif c == "Z":
            if cur is not None:
                x, y = start
                cur.append(start)
            cur = None
            last_ctrl = None
        else:
            if cur is None:
                cur = [(x, y)]
                subpaths.append(cur)
            if c == "L":
                px, py = nums(2)
                x, y = ox + px, oy + py
                cur.append((x, y))
                last_ctrl = None
            elif c == "H":
                (px,) = nums(1)
                x = ox + px
                cur.append((x, y))
                last_ctrl = None
            elif c == "V":
                (py,) = nums(1)
                y = oy + py
                cur.append((x, y))
                last_ctrl = None
            elif c in "CS":
                if c == "C":
                    v = nums(6)
                    c1 = (ox + v[0], oy + v[1])
                    c2 = (ox + v[2], oy + v[3])
                    p3 = (ox + v[4], oy + v[5])
                else:
                    v = nums(4)
                    if last_ctrl is not None and last_cmd in "CS":
                        c1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1])
                    else:
                        c1 = (x, y)
                    c2 = (ox + v[0], oy + v[1])
                    p3 = (ox + v[2], oy + v[3])
                cur.extend(flatten((x, y), [c1, c2], p3))
                last_ctrl = c2
                x, y = p3
            elif c in "QT":
                if c == "Q":
                    v = nums(4)
                    c1 = (ox + v[0], oy + v[1])
                    p3 = (ox + v[2], oy + v[3])
                else:
                    v = nums(2)
                    if last_ctrl is not None and last_cmd in "QT":
                        c1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1])
                    else:
                        c1 = (x, y)
                    p3 = (ox + v[0], oy + v[1])
                cur.extend(flatten((x, y), [c1], p3))
                last_ctrl = c1
                x, y = p3
            else:
                raise PictureError("unsupported path command %r" % cmd)
        last_cmd = c
    return [sp for sp in subpaths if len(sp) > 1]


def style_of(el):
    """fill/stroke/stroke-width from attributes or a style="" attribute."""
    props = {k: el.get(k) for k in ("fill", "stroke", "stroke-width", "fill-rule")}
    for part in (el.get("style") or "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            props[k.strip()] = v.strip()
    return props


def colour_index(value, where):
    check(value and re.fullmatch(r"#[0-9a-fA-F]{6}", value),
          "%s: colours must be written #rrggbb, got %r" % (where, value))
    rgb = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    check(rgb in P1_COLOURS, "%s: %s is not one of the five picture colours" % (where, value))
    return P1_COLOURS[rgb]


def fill_mask(subpaths, evenodd):
    """1x mask of the pixels at least half covered by the filled outline."""
    w, h, s = P1_WIDTH, P1_HEIGHT, SUPERSAMPLE
    acc = Image.new("1", (w * s, h * s), 0)
    for sp in subpaths:
        one = Image.new("1", acc.size, 0)
        ImageDraw.Draw(one).polygon([(px * s, py * s) for px, py in sp], fill=1)
        acc = ImageChops.logical_xor(acc, one) if evenodd else ImageChops.logical_or(acc, one)
    small = acc.convert("L").resize((w, h), Image.BOX)
    return [v >= 128 for v in small.tobytes()]


def thin_line_pixels(subpaths):
    """Pixels of a one-pixel-wide line along each subpath.

    The path is walked in small steps and every pixel it enters is taken; the
    staircase corners this leaves (a pixel whose neighbours along the line
    also touch each other diagonally) are then dropped, which is what makes a
    hand-drawn pixel line look clean instead of doubled.
    """
    pixels = set()
    for sp in subpaths:
        seq = []
        for (x0, y0), (x1, y1) in zip(sp, sp[1:]):
            n = max(1, int(math.dist((x0, y0), (x1, y1)) * 20))
            for k in range(n + 1):
                t = k / n
                p = (math.floor(x0 + (x1 - x0) * t), math.floor(y0 + (y1 - y0) * t))
                if not seq or seq[-1] != p:
                    seq.append(p)
        changed = True
        while changed:
            changed = False
            for k in range(1, len(seq) - 1):
                a, b, c = seq[k - 1], seq[k], seq[k + 1]
                if abs(a[0] - c[0]) == 1 and abs(a[1] - c[1]) == 1:
                    del seq[k]
                    changed = True
                    break
        pixels.update(seq)
    return pixels


def thick_line_mask(subpaths, width):
    """1x mask of a stroke of the given width with round ends and joins."""
    w, h, s = P1_WIDTH, P1_HEIGHT, SUPERSAMPLE
    big = Image.new("L", (w * s, h * s), 0)
    draw = ImageDraw.Draw(big)
    r = width * s / 2
    for sp in subpaths:
        pts = [(px * s, py * s) for px, py in sp]
        draw.line(pts, fill=255, width=max(1, round(width * s)))
        for px, py in pts:
            draw.ellipse((px - r, py - r, px + r, py + r), fill=255)
    small = big.resize((w, h), Image.BOX)
    return [v >= 128 for v in small.tobytes()]


def render_svg(path):
    root = ET.parse(path).getroot()
    check(root.tag == SVG_NS + "svg", "%s is not an SVG file" % path)
    check(root.get("viewBox", "").split() == ["0", "0", str(P1_WIDTH), str(P1_HEIGHT)],
          "picture1.svg must have viewBox=\"0 0 %d %d\"" % (P1_WIDTH, P1_HEIGHT))
    canvas = [0] * (P1_WIDTH * P1_HEIGHT)
    count = 0
    for el in root.iter():
        check(el.get("transform") is None,
              "%s: transforms are not supported; apply them to the path" % el.get("id"))
        if el.tag != SVG_NS + "path":
            check(el.tag in (SVG_NS + t for t in ("svg", "g", "title", "desc", "metadata"))
                  or not el.tag.startswith(SVG_NS),
                  "unsupported SVG element %s" % el.tag)
            continue
        where = el.get("id") or "path %d" % count
        count += 1
        props = style_of(el)
        subpaths = parse_path(el.get("d", ""))
        fill = props.get("fill")
        stroke = props.get("stroke")
        if fill not in (None, "none"):
            mask = fill_mask(subpaths, props.get("fill-rule") == "evenodd")
            idx = colour_index(fill, where)
            for i, on in enumerate(mask):
                if on:
                    canvas[i] = idx
        if stroke not in (None, "none"):
            idx = colour_index(stroke, where)
            width = float(props.get("stroke-width") or 1)
            if width <= 1:
                for px, py in thin_line_pixels(subpaths):
                    if 0 <= px < P1_WIDTH and 0 <= py < P1_HEIGHT:
                        canvas[py * P1_WIDTH + px] = idx
            else:
                for i, on in enumerate(thick_line_mask(subpaths, width)):
                    if on:
                        canvas[i] = idx
    return canvas


def check_picture1(pixels):
    w = P1_WIDTH
    used = set(pixels)
    check(used == set(range(5)),
          "picture1 must use exactly the five colours, uses %s" % sorted(used))
    box = ink_box(pixels, w, P1_HEIGHT)
    check(box == P1_BOX, "picture1 ink box is %s, want %s" % (box, P1_BOX))
    # Below the panel's last row only the tip of one leg may show: a single
    # thin white line that comes out of the figure and continues without a
    # break, so the cut at the panel edge just crops a leg.
    last = pixels[(P1_VISIBLE_ROWS - 1) * w:P1_VISIBLE_ROWS * w]
    prev = [x for x, v in enumerate(last) if v == 1]
    check(prev, "no white on the panel's last row for the leg to come from")
    for y in range(P1_VISIBLE_ROWS, P1_BOX[3] + 1):
        row = pixels[y * w:(y + 1) * w]
        xs = [x for x, v in enumerate(row) if v]
        check(all(row[x] == 1 for x in xs), "row %d: only white may go below the panel" % y)
        check(xs and len(xs) <= 3 and xs[-1] - xs[0] == len(xs) - 1,
              "row %d: want one run of 1-3 white pixels, got %s" % (y, xs))
        check(any(abs(a - b) <= 1 for a in prev for b in xs), "row %d: the leg line breaks" % y)
        prev = xs


def make_picture1(out_dir):
    pixels = render_svg(os.path.join(SRC, "picture1.svg"))
    check_picture1(pixels)
    write_gif(os.path.join(out_dir, "picture1.gif"), P1_WIDTH, P1_HEIGHT, P1_PALETTE, pixels)


# --------------------------------------------------------------------------
# picture2: the dedication
# --------------------------------------------------------------------------

P2_WIDTH, P2_HEIGHT = 288, 117
P2_TOP, P2_BOTTOM = 32, 103       # first and last row with ink
P2_LEVELS = 25                    # shades 0..24, black to full red
# Shade i has red 255*i/24 rounded half up (so entry 4 is 43, not 42).
P2_PALETTE = ([((255 * i + 12) // (P2_LEVELS - 1), 0, 0) for i in range(P2_LEVELS)]
              + [(255, 255, 255)] * (256 - P2_LEVELS))
TEXT_EM = 800                     # render size in pixels before scaling down


def render_line(font_path, text):
    """Coverage of one line at TEXT_EM, cropped to its ink; plus ink top
    measured from the baseline, so lines can be set on baselines later."""
    font = ImageFont.truetype(font_path, TEXT_EM, layout_engine=ImageFont.Layout.BASIC)
    left, top, right, bottom = font.getbbox(text, anchor="ls")
    pad = TEXT_EM // 4
    im = Image.new("L", (right - left + 2 * pad, bottom - top + 2 * pad), 0)
    ImageDraw.Draw(im).text((pad - left, pad - top), text, font=font, fill=255, anchor="ls")
    bbox = im.getbbox()
    check(bbox is not None, "line %r renders no ink" % text)
    baseline = pad - top
    return im.crop(bbox), bbox[1] - baseline


def quantise(im, gamma):
    """Scale coverage to the 25 shades; crop to what is still visible."""
    lut = [round(((v / 255) ** gamma) * (P2_LEVELS - 1)) for v in range(256)]
    q = im.point(lut)
    bbox = q.getbbox()
    return q.crop(bbox), bbox


def make_picture2(out_dir):
    with open(os.path.join(SRC, "picture2.json"), encoding="utf-8") as f:
        cfg = json.load(f)
    lines = cfg["lines"]
    check(len(lines) == 3, "picture2 wants two dedication lines and a signature")
    check(os.path.exists(cfg["font"]),
          "font %s is missing (Debian package fonts-dancingscript)" % cfg["font"])
    rendered = [render_line(cfg["font"], ln["text"]) for ln in lines]

    # The second line sets the size: it runs from edge to edge, less a margin.
    target = P2_WIDTH - 2 * cfg["side_margin"]
    scale = target / rendered[1][0].width
    scales = [scale, scale, scale * cfg["signature_size"]]

    placed = []
    for (im, ink_top), s, ln in zip(rendered, scales, lines):
        size = (max(1, round(im.width * s)), max(1, round(im.height * s)))
        small = im.resize(size, Image.BOX)
        q, bbox = quantise(small, cfg["gamma"])
        placed.append({"im": q, "rise": round(ink_top * s) + bbox[1], "align": ln["align"],
                       "text": ln["text"]})

    # The first line's ink starts at P2_TOP and the signature's ink ends at
    # P2_BOTTOM; the middle baseline sits at a set fraction between theirs.
    # Evenly spaced baselines leave the smaller signature looking adrift, so
    # the fraction is a little over a half.
    a, b, c = placed
    top1 = P2_TOP
    base1 = top1 - a["rise"]
    base3 = P2_BOTTOM - (c["im"].height - 1) - c["rise"]
    base2 = round(base1 + (base3 - base1) * cfg["middle_baseline"])
    tops = [top1, base2 + b["rise"], base3 + c["rise"]]

    canvas = Image.new("L", (P2_WIDTH, P2_HEIGHT), 0)
    masks = []
    for p, y in zip(placed, tops):
        im = p["im"]
        if p["align"] == "center":
            x = (P2_WIDTH - im.width) // 2
        elif p["align"] == "right":
            x = P2_WIDTH - cfg["signature_right"] - im.width
        else:
            raise PictureError("unknown alignment %r" % p["align"])
        check(0 <= x and x + im.width <= P2_WIDTH and 0 <= y and y + im.height <= P2_HEIGHT,
              "line %r does not fit in the picture" % p["text"])
        layer = Image.new("L", canvas.size, 0)
        layer.paste(im, (x, y))
        masks.append(layer)
        canvas = ImageChops.lighter(canvas, layer)

    # Neighbouring lines must not touch: script ascenders and descenders come
    # close, and a collision reads as a smudge at this size.
    for upper, lower in zip(masks, masks[1:]):
        grown = upper.filter(ImageFilter.MaxFilter(3))
        overlap = ImageChops.darker(grown, lower).getbbox()
        check(overlap is None, "lines touch near %s; change spacing or words" % (overlap,))

    pixels = list(canvas.tobytes())
    box = ink_box(pixels, P2_WIDTH, P2_HEIGHT)
    check(box is not None and box[1] == P2_TOP and box[3] == P2_BOTTOM,
          "picture2 ink rows are %s, want %d..%d" % (box and box[1::2], P2_TOP, P2_BOTTOM))
    line2 = ink_box(list(masks[1].tobytes()), P2_WIDTH, P2_HEIGHT)
    check(line2[0] <= 2 and line2[2] >= P2_WIDTH - 3,
          "second line spans x %d..%d, want edge to edge" % (line2[0], line2[2]))
    missing = set(range(P2_LEVELS)) - set(pixels)
    check(not missing, "picture2 never uses shades %s" % sorted(missing))
    write_gif(os.path.join(out_dir, "picture2.gif"), P2_WIDTH, P2_HEIGHT, P2_PALETTE, pixels)


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else HERE
    os.makedirs(out_dir, exist_ok=True)
    try:
        make_picture1(out_dir)
        make_picture2(out_dir)
    except PictureError as e:
        print("make_pictures: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
