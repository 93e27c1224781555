#!/usr/bin/env python3
"""Writes a layout with every kind of item and every picture format into a folder, for the
screenshot that shows them all: python3 docs/showcase/make_showcase.py FOLDER

Everything here is made by this script: the pictures are drawn byte by byte (PNG, BMP, SVG and
a Windows metafile with Japanese text), and the layout is written the way the program writes
one, in Shift_JIS with CR LF line ends."""

import struct
import sys
import zlib
from pathlib import Path

TWIP_PER_MM = 56.7


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def bmp(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows


def wmf():
    """A round red seal with the character 印 in ＭＳ 明朝, as a placeable metafile."""
    records = []

    def rec(function, *words, raw=b""):
        body = struct.pack("<" + "h" * len(words), *words) + raw
        if len(body) % 2:
            body += b"\0"
        records.append(struct.pack("<IH", 3 + len(body) // 2, function) + body)

    def colour(r, g, b):
        return struct.pack("<BBBB", r, g, b, 0)

    rec(0x020B, 0, 0)  # SETWINDOWORG y, x
    rec(0x020C, 1000, 1000)  # SETWINDOWEXT y, x
    rec(0x02FA, 0, 60, 0, raw=colour(200, 30, 30))  # CREATEPENINDIRECT solid, 60 wide -> object 0
    rec(0x02FC, 1, raw=colour(0, 0, 0) + struct.pack("<h", 0))  # CREATEBRUSHINDIRECT hollow -> object 1
    rec(0x012D, 0)  # SELECTOBJECT pen
    rec(0x012D, 1)  # SELECTOBJECT brush
    rec(0x0418, 960, 960, 40, 40)  # ELLIPSE bottom, right, top, left
    face = "ＭＳ 明朝".encode("cp932") + b"\0"
    logfont = struct.pack("<hhhhh", -700, 0, 0, 0, 700) + bytes([0, 0, 0, 128, 0, 0, 0, 0x11]) + face
    rec(0x02FB, raw=logfont)  # CREATEFONTINDIRECT -> object 2
    rec(0x012D, 2)
    rec(0x0209, raw=colour(200, 30, 30))  # SETTEXTCOLOR
    rec(0x0102, 1)  # SETBKMODE transparent
    text = "印".encode("cp932")
    rec(0x0521, len(text), raw=text + struct.pack("<hh", 150, 150))  # TEXTOUT string, y, x
    rec(0x0000)  # EOF
    body = b"".join(records)
    words = (18 + len(body)) // 2
    longest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 3, longest, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1440, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", placeable):
        checksum ^= w
    return placeable + struct.pack("<H", checksum) + header + body


SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" viewBox="0 0 120 60">
  <rect x="2" y="2" width="116" height="56" rx="12" fill="#1f5fa8"/>
  <circle cx="30" cy="30" r="16" fill="#ffd23f"/>
  <path d="M55 45 L75 15 L95 45 Z" fill="#ffffff"/>
</svg>
"""


def fmt(v):
    text = f"{v:.7g}"
    return text[:-2] if text.endswith(".0") else text


def layout():
    lines = ["上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
             "横方向ﾗﾍﾞﾙ間余白=0", "縦方向ﾗﾍﾞﾙ間余白=0"]
    strings = [
        # caption, top, left, size, font, bold, italic, colour, align, distance
        ("自由配置の文字列（ＭＳ ゴシック）", 3, 2, 9, "ＭＳ ゴシック", 0, 0, 0, 0, 0),
        ("明朝の太字", 8, 2, 14, "ＭＳ 明朝", -1, 0, 0x1F3F7F, 0, 0),
        ("斜体 Italic", 14.5, 2, 11, "ＭＳ Ｐゴシック", 0, -1, 0x0000C0, 0, 0),
        ("左揃え 3mm", 21, 0, 10, "MS Gothic", 0, 0, 0x008000, 1, 3),
        ("右揃え 3mm", 27, 0, 10, "ＭＳ ゴシック", 0, 0, 0xC00000, 2, 3),
        ("中央揃え", 33, 0, 12, "ＭＳ 明朝", -1, -1, 0x800080, 3, 0),
        ("書体名なし（既定の書体）", 40, 2, 9, "", 0, 0, 0x404040, 0, 0),
    ]
    for n, (cap, top, left, size, font, bold, italic, colour, align, dist) in enumerate(strings, 1):
        p = f"文字列{n}"
        lines += [f"{p}上余白={fmt(top)}", f"{p}左余白={fmt(left)}", f"{p}幅=0", f"{p}文字サイズ={size}",
                  f"{p}フォント名={font}", f"{p}太字={'ON' if bold else 'OFF'}", f"{p}斜体={'ON' if italic else 'OFF'}",
                  f"{p}内容={cap}", f"{p}色={colour}", f"{p}位置揃え種別={align}", f"{p}位置揃え対象種別=0",
                  f"{p}位置揃え対象番号=0", f"{p}基準位置からの距離={fmt(dist)}"]
    card_left, card_top = 120, 120
    pictures = [
        ("logo.svg", 300, 3300, 480, 960),
        ("photo.bmp", 900, 3300, 540, 540),
        ("stripes.png", 900, 4000, 540, 900),
        ("seal.wmf", 1600, 3500, 900, 900),
        ("", 2600, 4300, 480, 480),
    ]
    for n, (name, top, left, height, width) in enumerate(pictures, 1):
        p = f"画像{n}"
        lines += [f"{p}上余白={top}", f"{p}左余白={left}", f"{p}高さ={height}", f"{p}幅={width}", f"{p}ファイル名={name}",
                  f"{p}位置揃え種別=0", f"{p}位置揃え対象種別=0", f"{p}位置揃え対象番号=0", f"{p}基準位置からの距離=0"]
    card_right = card_left + 91 * TWIP_PER_MM
    lines_ = [
        (card_left + 100, card_top + 2500, card_left + 3000, card_top + 2500, 1, 0),
        (card_left + 100, card_top + 2650, card_left + 3000, card_top + 2650, 3, 0x0080FF),
        (card_left + 100, card_top + 2800, card_left + 1500, card_top + 3000, 2, 0x00A000),
        (card_right - 200, card_top + 100, card_right - 200, card_top + 1200, 1, 0xA00000),
    ]
    for n, (x1, y1, x2, y2, width, colour) in enumerate(lines_, 1):
        p = f"直線{n}"
        lines += [f"{p}X1={fmt(x1)}", f"{p}Y1={fmt(y1)}", f"{p}X2={fmt(x2)}", f"{p}Y2={fmt(y2)}", f"{p}太さ={width}",
                  f"{p}色={colour}", f"{p}位置揃え種別=0", f"{p}位置揃え対象種別=0", f"{p}位置揃え対象番号=0",
                  f"{p}基準位置からの距離=0"]
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "AllKinds.qrn").write_bytes(layout())
    (out / "logo.svg").write_text(SVG, encoding="utf-8")
    (out / "photo.bmp").write_bytes(bmp(48, 48, lambda x, y: (40 + 4 * x, 120, 40 + 4 * y)))
    (out / "stripes.png").write_bytes(png(60, 36, lambda x, y: (255, 140, 0) if (x // 6) % 2 else (255, 255, 255)))
    (out / "seal.wmf").write_bytes(wmf())


if __name__ == "__main__":
    main()
