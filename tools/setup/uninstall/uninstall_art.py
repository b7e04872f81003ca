#!/usr/bin/env python3
"""The uninstaller's artwork, drawn with the framework's picture primitives.

  uninstall_art.py pack OUT.cpp    the 25 pictures of the "uninstall" pack ("res/*.png") as the
                                   embedded pack uninstallPack
  uninstall_art.py icon OUT.ico    the program icon: seven sizes of one drawing
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "gui", "tools"))
from qepack import encode, mix, write_pack  # noqa: E402

BLUE = (0x4c, 0x9b, 0xea, 255)
BLUE_DARK = (0x2f, 0x7c, 0xcc, 255)
BLUE_LIGHT = (0x6c, 0xb2, 0xf4, 255)
GREY = (0xc8, 0xc8, 0xc8, 255)
TRACK = (0xe6, 0xe9, 0xee, 255)
WHITE = (0xff, 0xff, 0xff, 255)
CLEAR = (0, 0, 0, 0)


def inside_rounded(x, y, w, h, r):
    """Whether the pixel centre lies in a w x h rectangle with corners of radius r."""
    cx, cy = x + 0.5, y + 0.5
    dx = max(r - cx, cx - (w - r), 0)
    dy = max(r - cy, cy - (h - r), 0)
    return dx * dx + dy * dy <= r * r


def rounded(w, h, r, fill, top=None):
    """A rounded rectangle, filled with one colour or a vertical blend from top to fill."""
    def pixel(x, y):
        if not inside_rounded(x, y, w, h, r):
            return CLEAR
        return mix(top, fill, y / max(1, h - 1)) if top else fill
    return encode(w, h, pixel)


def glyph(w, h, kind, ink, back):
    """A 10 x 10 window-button glyph (a cross or a bar) centred on a filled square."""
    x0, y0 = (w - 10) // 2, (h - 10) // 2

    def pixel(x, y):
        gx, gy = x - x0, y - y0
        if 0 <= gx < 10 and 0 <= gy < 10:
            if kind == "close" and (abs(gx - gy) <= 0.5 or abs(gx + gy - 9) <= 0.5):
                return ink
            if kind == "min" and gy in (5, 6):
                return ink
        return back
    return encode(w, h, pixel)


def circle_mark(size, back, ink, mark):
    """A disc with a mark on it: "!" for the warning, a bell-like arc for the logo."""
    c = (size - 1) / 2.0
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if d > r:
            return CLEAR
        u, v = (x - c) / r, (y - c) / r
        if mark == "!":
            if abs(u) < 0.13 and (-0.6 < v < 0.2 or 0.38 < v < 0.6):
                return ink
        elif mark == "logo":
            ring = abs(math.hypot(u, v + 0.1) - 0.45) < 0.12 and v < 0.25
            base = abs(v - 0.35) < 0.09 and abs(u) < 0.62
            if ring or base:
                return ink
        return back
    return encode(size, size, pixel)


def background(w, h, band, body, band_top):
    """A window picture: a coloured band of height band over a plain body."""
    def pixel(x, y):
        if y < band:
            return mix(band_top, BLUE, y / max(1, band - 1))
        return body
    return encode(w, h, pixel)


def segment_distance(px, py, ax, ay, bx, by):
    """Distance from a point to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def finish_background(w, h):
    """The finish page: a blue blend over the whole window with a light disc and a tick in the
    space between the title and the button."""
    cx, cy = w / 2.0, 205.0

    def pixel(x, y):
        base = mix(BLUE_LIGHT, BLUE_DARK, y / (h - 1))
        u, v = x - cx, y - cy
        if math.hypot(u, v) < 36:
            tick = min(segment_distance(u, v, -15, 0, -4, 11),
                       segment_distance(u, v, -4, 11, 16, -11))
            if tick < 3.2:
                return mix(base, WHITE, 0.9)
            return mix(base, WHITE, 0.18)
        return base
    return encode(w, h, pixel)


def prompt_background(w, h):
    """The prompt: white with a light caption strip and a thin border."""
    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (0xd0, 0xd6, 0xde, 255)
        if y < 34:
            return (0xf3, 0xf7, 0xfc, 255)
        return WHITE
    return encode(w, h, pixel)


def pictures():
    """(pack name, PNG bytes) in the order the windows register them."""
    return [
        ("res/button_click.png", rounded(70, 26, 4, BLUE_DARK)),
        ("res/button_hover.png", rounded(70, 26, 4, BLUE_LIGHT)),
        ("res/button_normal.png", rounded(70, 26, 4, BLUE)),
        ("res/hover_close.png", glyph(24, 24, "close", WHITE, (0xe8, 0x50, 0x50, 255))),
        ("res/normal_close.png", glyph(24, 24, "close", WHITE, CLEAR)),
        ("res/press_close.png", glyph(24, 24, "close", WHITE, (0xc0, 0x38, 0x38, 255))),
        ("res/button_disable.png", rounded(70, 26, 4, GREY)),
        ("res/uninstall_bk.png", background(560, 400, 60, WHITE, BLUE_LIGHT)),
        ("res/progressbar.png", rounded(24, 8, 4, BLUE)),
        ("res/progressbar_bk.png", rounded(24, 8, 4, TRACK)),
        ("res/min_press.png", glyph(24, 24, "min", WHITE, (0x00, 0x00, 0x00, 64))),
        ("res/min_normal.png", glyph(24, 24, "min", WHITE, CLEAR)),
        ("res/min_hover.png", glyph(24, 24, "min", WHITE, (0xff, 0xff, 0xff, 48))),
        ("res/warning_icon.png", circle_mark(32, (0xf5, 0xa6, 0x23, 255), WHITE, "!")),
        ("res/prompt_bk.png", prompt_background(350, 209)),
        ("res/finish_bk.png", finish_background(560, 400)),
        ("res/zn_logo.png", circle_mark(18, BLUE, WHITE, "logo")),
        ("res/zn_logo_white.png", circle_mark(18, WHITE, BLUE, "logo")),
        ("res/btn_install_disable.png", rounded(128, 40, 6, GREY)),
        ("res/btn_install_hover.png", rounded(128, 40, 6, (0xff, 0xb9, 0x4a, 255))),
        ("res/btn_install_normal.png", rounded(128, 40, 6, (0xf8, 0xa3, 0x2a, 255))),
        ("res/btn_install_press.png", rounded(128, 40, 6, (0xe0, 0x8a, 0x14, 255))),
        ("res/tool_close_hover.png", glyph(20, 20, "close", (0xe8, 0x50, 0x50, 255), CLEAR)),
        ("res/tool_close_normal.png", glyph(20, 20, "close", (0x99, 0x99, 0x99, 255), CLEAR)),
        ("res/tool_close_press.png", glyph(20, 20, "close", (0xc0, 0x38, 0x38, 255), CLEAR)),
    ]


ICON_SIZES = (16, 20, 24, 32, 48, 64, 256)


def icon():
    """An .ico file of seven PNG images of the logo on a rounded square."""
    images = []
    for size in ICON_SIZES:
        r = max(2, size // 5)
        c = (size - 1) / 2.0

        def pixel(x, y, size=size, r=r, c=c):
            if not inside_rounded(x, y, size, size, r):
                return CLEAR
            u, v = (x - c) / (size / 2.0), (y - c) / (size / 2.0)
            ring = abs(math.hypot(u, v + 0.1) - 0.45) < 0.13 and v < 0.25
            base = abs(v - 0.35) < 0.1 and abs(u) < 0.62
            if ring or base:
                return WHITE
            return mix(BLUE_LIGHT, BLUE_DARK, y / max(1, size - 1))
        images.append((size, encode(size, size, pixel)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


def write_bytes(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) == 3 and argv[1] == "pack":
        write_pack(argv[2], "uninstallPack", pictures())
        return 0
    if len(argv) == 3 and argv[1] == "icon":
        write_bytes(argv[2], icon())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
