#!/usr/bin/env python3
"""Writes data/Sample.qrn, the sample layout that ships beside the program, and
data/BJC-35v.Prn, the default printer profile.

Both are written exactly as the program's own writers write them: Shift_JIS (code page 932),
CR LF after every line, numbers in plain decimal with at most seven significant digits. The
sample is a business card of 91 x 55 mm, ten to an A4 sheet (2 x 5), the block centred on the
page. Every name, address and number on it is made up.

Usage: python3 data/make_sample.py   (from anywhere; the files land beside this script)
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

TWIP_PER_MM = 56.7
CARD_W, CARD_H = 91.0, 55.0  # mm
CARD_X, CARD_Y = 120.0, 120.0  # twips: the card's top-left corner on the main window

GOTHIC = "ＭＳ ゴシック"
MINCHO = "ＭＳ 明朝"


def f32(v):
    """The value as the program holds it: single precision."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def general(v):
    """The writer's plain decimal: seven significant digits, no exponent, no trailing zeros."""
    v = f32(v)
    if v == 0:
        return "0"
    sign = "-" if v < 0 else ""
    mantissa, exp = ("%.6e" % abs(v)).split("e")
    digits = mantissa.replace(".", "").rstrip("0") or "0"
    point = int(exp) + 1  # digits before the decimal point
    if point <= 0:
        text = "0." + "0" * -point + digits
    elif point >= len(digits):
        text = digits + "0" * (point - len(digits))
    else:
        text = digits[:point] + "." + digits[point:]
    return sign + text


def rgb(r, g, b):
    return r + 256 * g + 65536 * b


NAVY = rgb(0, 51, 102)
GREY = rgb(102, 102, 102)
ORANGE = rgb(204, 102, 0)
RULE_GREY = rgb(160, 160, 160)
BLACK = 0


def text_width_mm(text, size_pt, italic=False):
    """About the width the preview measures: a full-width character is one em, a half-width one
    half an em. Only a starting value; the preview measures it again whenever it draws."""
    em = size_pt * 25.4 / 72
    w = sum(em if ord(c) > 0xFF else em / 2 for c in text)
    return round(w * (1.07 if italic else 1.0), 1)


def preview_left(card_x_mm):
    """The string field Left that puts a label's left edge `card_x_mm` from the card's left edge
    (the preview places a string 80 twips right of the card's corner when Left is 0)."""
    x = CARD_X + card_x_mm * TWIP_PER_MM
    return round((x - 200) / TWIP_PER_MM, 3)


def twips_x(card_mm):
    return round(CARD_X + card_mm * TWIP_PER_MM, 1)


def twips_y(card_mm):
    return round(CARD_Y + card_mm * TWIP_PER_MM, 1)


def string(caption, top, size, font, *, left=None, align=0, distance=0.0, bold=False, italic=False,
           color=BLACK):
    """One string item. `left` (mm) places a free string; aligned ones get the Left at which the
    preview would show them, as a drag would store it."""
    width = text_width_mm(caption, size, italic)
    if align == 1:
        left = preview_left(distance)
    elif align == 2:
        left = preview_left(CARD_W - distance - width)
    elif align == 3:
        left = preview_left(CARD_W / 2 - width / 2)
        distance = 0.0
    return [
        ("上余白", general(top)),
        ("左余白", general(left)),
        ("幅", general(width)),
        ("文字サイズ", str(size)),
        ("フォント名", font),
        ("太字", "ON" if bold else "OFF"),
        ("斜体", "ON" if italic else "OFF"),
        ("内容", caption),
        ("色", str(color)),
        ("位置揃え種別", str(align)),
        ("位置揃え対象種別", "0"),
        ("位置揃え対象番号", "0"),
        ("基準位置からの距離", general(distance)),
    ]


def picture(top, left, height, width, name):
    return [
        ("上余白", general(top)),
        ("左余白", general(left)),
        ("高さ", general(height)),
        ("幅", general(width)),
        ("ファイル名", name),
        ("位置揃え種別", "0"),
        ("位置揃え対象種別", "0"),
        ("位置揃え対象番号", "0"),
        ("基準位置からの距離", "0"),
    ]


def line(x1, y1, x2, y2, width, color):
    return [
        ("X1", general(x1)),
        ("Y1", general(y1)),
        ("X2", general(x2)),
        ("Y2", general(y2)),
        ("太さ", str(width)),
        ("色", str(color)),
        ("位置揃え種別", "0"),
        ("位置揃え対象種別", "0"),
        ("位置揃え対象番号", "0"),
        ("基準位置からの距離", "0"),
    ]


def sample_lines():
    # A4 is 210 x 297 mm; two cards across and five down leave 14 mm left and right and 11 mm
    # above and below.
    sheet = [
        ("上余白", "11"),
        ("左余白", "14"),
        ("ラベル幅", general(CARD_W)),
        ("ラベル高さ", general(CARD_H)),
        ("列数", "2"),
        ("行数", "5"),
        ("横方向ﾗﾍﾞﾙ間余白", "0"),
        ("縦方向ﾗﾍﾞﾙ間余白", "0"),
    ]
    strings = [
        # Company beside the logo, with its Latin name under it: free strings.
        string("株式会社サンプル工房", 5, 12, MINCHO, left=17, bold=True, color=NAVY),
        string("SAMPLE KOBO CO., LTD.", 10.5, 7, GOTHIC, left=17, italic=True, color=GREY),
        # Title, name and its reading, centred on the card.
        string("企画開発部　主任", 18.5, 8, GOTHIC, align=3),
        string("山田 花子", 22.5, 16, MINCHO, align=3, bold=True),
        string("Hanako Yamada", 30.5, 7, GOTHIC, align=3, italic=True, color=GREY),
        # Contact block, 6 mm from the card's left edge.
        string("〒100-0001 東京都千代田区千代田1-2-3 サンプルビル5F", 40, 7, GOTHIC, align=1, distance=6),
        string("TEL 03-1234-5678　FAX 03-1234-5679", 43, 7, GOTHIC, align=1, distance=6),
        string("E-mail: hanako.yamada@sample-kobo.example", 46, 7, GOTHIC, align=1, distance=6),
        # The web address closes the card at the right, 6 mm from its right edge.
        string("https://www.sample-kobo.example/", 49.5, 7, GOTHIC, align=2, distance=6, color=NAVY),
    ]
    # A 10 mm logo box at the top-left corner, showing the placeholder picture until the user
    # picks a logo of their own.
    logo = 10 * TWIP_PER_MM
    pictures = [picture(twips_y(4.5), twips_x(5), round(logo, 1), round(logo, 1), "Msgbox02.ico")]
    lines = [
        # An accent rule under the name, centred like it, and a thin rule over the contact block.
        line(twips_x(28), twips_y(29.6), twips_x(63), twips_y(29.6), 2, ORANGE),
        line(twips_x(6), twips_y(38), twips_x(85), twips_y(38), 1, RULE_GREY),
    ]

    out = [k + "=" + v for k, v in sheet]
    for word, items in (("文字列", strings), ("画像", pictures), ("直線", lines)):
        for n, fields in enumerate(items, 1):
            out += ["%s%d%s=%s" % (word, n, k, v) for k, v in fields]
    return out


def write_cp932(name, lines):
    data = b"".join(l.encode("cp932") + b"\r\n" for l in lines)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write_cp932("Sample.qrn", sample_lines())
    # An inkjet starts printing about 3 mm below the paper's top edge and 3.4 mm right of its
    # left edge.
    write_cp932("BJC-35v.Prn", ["上余白=" + general(3), "左余白=" + general(3.4)])


if __name__ == "__main__":
    main()
