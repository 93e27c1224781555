#!/usr/bin/env python3
"""Writes data/Msgbox02.ico, the placeholder picture that a new picture item shows until the
user picks a file: a grey framed box with a mountain and a sun, the usual sign for "a picture
goes here".

The icon holds a 32 x 32 and a 16 x 16 image, each a 32-bit BMP with alpha (the classic ICO
layout that every reader understands). Pure Python: the shapes are drawn with 4 x 4
supersampling for smooth edges, and the ICO container is written by hand.

Usage: python3 data/make_icon.py   (from anywhere; the file lands beside this script)
"""

import os
import struct

import supersample

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME = (112, 112, 112)
PAPER = (236, 236, 236)
SUN = (150, 150, 150)
FAR_HILL = (176, 176, 176)
NEAR_HILL = (128, 128, 128)



def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    has_neg = d1 < 0 or d2 < 0 or d3 < 0
    has_pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (has_neg and has_pos)


def shape_at(x, y):
    """Colour of the glyph at (x, y) in a unit square (y downwards), or None outside it."""
    frame_out, frame_in = 0.03, 0.11
    if not (frame_out <= x <= 1 - frame_out and frame_out <= y <= 1 - frame_out):
        return None
    if not (frame_in <= x <= 1 - frame_in and frame_in <= y <= 1 - frame_in):
        return FRAME
    # Inside the frame: the scene, drawn back to front.
    colour = PAPER
    if (x - 0.68) ** 2 + (y - 0.33) ** 2 <= 0.095 ** 2:
        colour = SUN
    if inside_triangle(x, y, (0.48, 0.89), (0.68, 0.52), (0.89, 0.89)):
        colour = FAR_HILL
    if inside_triangle(x, y, (0.11, 0.89), (0.38, 0.42), (0.68, 0.89)):
        colour = NEAR_HILL
    return colour


def render(size):
    """Rows top to bottom of (r, g, b, a) pixels."""
    return supersample.render(size, shape_at, lambda v: v / size)


def bmp_image(rows):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, then the 1-bit AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico(sizes):
    images = [bmp_image(render(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    with open(os.path.join(HERE, "Msgbox02.ico"), "wb") as f:
        f.write(ico([32, 16]))


if __name__ == "__main__":
    main()
