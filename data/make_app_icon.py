#!/usr/bin/env python3
"""Writes the program's icon for the desktop: data/pomelda.svg (scalable) and data/pomelda-48.png
(48 x 48), both from one drawing: a sheet of card stock behind a business card that carries a
pomelo and three lines of text.

The drawing is a list of axis-aligned rounded rectangles and circles on a 48 x 48 grid, written
once as SVG elements and once rasterised with 4 x 4 supersampling into an RGBA PNG. Pure Python;
the PNG container is written by hand.

Usage: python3 data/make_app_icon.py   (from anywhere; the files land beside this script)
"""

import os
import struct
import zlib

import supersample

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 48

INK = (70, 82, 96)
SHEET = (206, 217, 229)
SHEET_EDGE = (140, 156, 174)
CARD = (255, 255, 255)
FRUIT = (242, 190, 64)
FRUIT_SHADE = (226, 160, 40)
LEAF = (96, 160, 72)
GREY_TEXT = (150, 160, 172)

# Back to front: ("rect", x0, y0, x1, y1, radius, colour) or ("circle", cx, cy, r, colour).
SHAPES = [
    # The sheet of card stock, with the cut between two cards.
    ("rect", 9, 4, 45, 34, 2.5, SHEET_EDGE),
    ("rect", 10.5, 5.5, 43.5, 32.5, 1.5, SHEET),
    ("rect", 10.5, 18.6, 43.5, 19.4, 0, SHEET_EDGE),
    # The business card in front, with its frame.
    ("rect", 3, 15, 41, 42, 2.5, INK),
    ("rect", 4.5, 16.5, 39.5, 40.5, 1.5, CARD),
    # The pomelo and its leaf.
    ("circle", 13.5, 29.5, 6.5, FRUIT_SHADE),
    ("circle", 12.8, 28.8, 5.6, FRUIT),
    ("circle", 17.8, 22.6, 2.3, LEAF),
    # Three lines of text: a name and two lighter lines.
    ("rect", 23, 24, 36.5, 27, 1.5, INK),
    ("rect", 23, 30, 35, 32, 1, GREY_TEXT),
    ("rect", 23, 34.5, 32, 36.5, 1, GREY_TEXT),
]


def inside(shape, x, y):
    if shape[0] == "circle":
        _, cx, cy, r, _ = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    _, x0, y0, x1, y1, r, _ = shape
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    # Outside a corner's circle only in the corner squares.
    dx = max(x0 + r - x, 0, x - (x1 - r))
    dy = max(y0 + r - y, 0, y - (y1 - r))
    return dx * dx + dy * dy <= r * r


def colour_at(x, y):
    colour = None
    for shape in SHAPES:
        if inside(shape, x, y):
            colour = shape[-1]
    return colour


def render(size):
    """Rows top to bottom of (r, g, b, a) pixels."""
    scale = SIZE / size
    return supersample.render(size, colour_at, lambda v: v * scale)


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def svg():
    def fill(c):
        return "#%02x%02x%02x" % c

    def num(v):
        return ("%g" % v)

    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (SIZE, SIZE, SIZE, SIZE)]
    for s in SHAPES:
        if s[0] == "circle":
            _, cx, cy, r, c = s
            lines.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (num(cx), num(cy), num(r), fill(c)))
        else:
            _, x0, y0, x1, y1, r, c = s
            rounded = ' rx="%s"' % num(r) if r else ""
            lines.append('  <rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"/>'
                         % (num(x0), num(y0), num(x1 - x0), num(y1 - y0), rounded, fill(c)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    with open(os.path.join(HERE, "pomelda.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(svg())
    with open(os.path.join(HERE, "pomelda-48.png"), "wb") as f:
        f.write(png(render(48)))


if __name__ == "__main__":
    main()
