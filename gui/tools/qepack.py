#!/usr/bin/env python3
"""Embedded resource packs for the GUI framework.

  qepack.py pack OUT.cpp SYMBOL ROOT FILE...   names (paths relative to ROOT, with "/"), sizes and
                                               one data blob, as C++ tables SYMBOLCount,
                                               SYMBOLNames, SYMBOLSizes and SYMBOLData
  qepack.py theme OUT.cpp                      draws the framework's 48 theme pictures
                                               ("theme/gui/*.png") and writes them as the pack
                                               qeThemePack
"""
import os
import struct
import sys
import zlib

THEME = [
    ("btn_4word_hover", 88, 30, (0x4c, 0x9a, 0xf0, 255)),
    ("btn_4word_normal", 88, 30, (0x3a, 0x86, 0xe0, 255)),
    ("btn_4word_pushed", 88, 30, (0x2a, 0x6c, 0xbc, 255)),
    ("button_disable", 72, 28, (0xc8, 0xc8, 0xc8, 255)),
    ("button_focus", 72, 28, (0x3a, 0x86, 0xe0, 255)),
    ("button_hover", 72, 28, (0x4c, 0x9a, 0xf0, 255)),
    ("button_normal", 72, 28, (0x3a, 0x86, 0xe0, 255)),
    ("button_pressdown", 72, 28, (0x2a, 0x6c, 0xbc, 255)),
    ("checkbox_default_disable", 16, 16, (0xdd, 0xdd, 0xdd, 255)),
    ("checkbox_default_hover", 16, 16, (0xf4, 0xf8, 0xff, 255)),
    ("checkbox_default_normal", 16, 16, (0xff, 0xff, 0xff, 255)),
    ("checkbox_default_pressdown", 16, 16, (0xe4, 0xec, 0xf8, 255)),
    ("checkbox_selected_disable", 16, 16, (0xa0, 0xa0, 0xa0, 255)),
    ("checkbox_selected_hover", 16, 16, (0x4c, 0x9a, 0xf0, 255)),
    ("checkbox_selected_normal", 16, 16, (0x3a, 0x86, 0xe0, 255)),
    ("checkbox_selected_pressdown", 16, 16, (0x2a, 0x6c, 0xbc, 255)),
    ("checkbox_normal", 16, 16, (0xff, 0xff, 0xff, 255)),
    ("checkbox_selected", 16, 16, (0x3a, 0x86, 0xe0, 255)),
    ("close_down", 28, 24, (0xc0, 0x30, 0x30, 255)),
    ("close_hover", 28, 24, (0xe8, 0x40, 0x40, 255)),
    ("close_normal", 28, 24, (0x00, 0x00, 0x00, 0)),
    ("edit_disable", 40, 28, (0xee, 0xee, 0xee, 255)),
    ("edit_focus", 40, 28, (0xff, 0xff, 0xff, 255)),
    ("edit_hover", 40, 28, (0xfa, 0xfa, 0xfa, 255)),
    ("edit_normal", 40, 28, (0xff, 0xff, 0xff, 255)),
    ("edit_pressdown", 40, 28, (0xf4, 0xf4, 0xf4, 255)),
    ("head", 48, 48, (0x90, 0xb8, 0xe8, 255)),
    ("icon_background_hover", 32, 32, (0xff, 0xff, 0xff, 48)),
    ("icon_background_pressdown", 32, 32, (0xff, 0xff, 0xff, 96)),
    ("icon_notice", 32, 32, (0xf0, 0xa0, 0x20, 255)),
    ("mask_dialog", 24, 24, (0x00, 0x00, 0x00, 96)),
    ("mask_mainframe", 24, 24, (0x00, 0x00, 0x00, 64)),
    ("mask_popup", 24, 24, (0x00, 0x00, 0x00, 128)),
    ("max_down", 28, 24, (0x00, 0x00, 0x00, 64)),
    ("max_hover", 28, 24, (0x00, 0x00, 0x00, 32)),
    ("max_normal", 28, 24, (0x00, 0x00, 0x00, 0)),
    ("min_down", 28, 24, (0x00, 0x00, 0x00, 64)),
    ("min_hover", 28, 24, (0x00, 0x00, 0x00, 32)),
    ("min_normal", 28, 24, (0x00, 0x00, 0x00, 0)),
    ("restore_down", 28, 24, (0x00, 0x00, 0x00, 64)),
    ("restore_hover", 28, 24, (0x00, 0x00, 0x00, 32)),
    ("restore_normal", 28, 24, (0x00, 0x00, 0x00, 0)),
    ("shadow", 24, 24, (0x00, 0x00, 0x00, 40)),
    ("icon", 32, 32, (0x3a, 0x86, 0xe0, 255)),
    ("slider_hover", 8, 24, (0xa0, 0xa0, 0xa0, 255)),
    ("scroll_bk", 8, 24, (0xee, 0xee, 0xee, 255)),
    ("slider_pressdown", 8, 24, (0x80, 0x80, 0x80, 255)),
    ("slider_normal", 8, 24, (0xc0, 0xc0, 0xc0, 255)),
]


def png(width, height, rgba, border=None):
    """An RGBA picture: a filled rectangle with a one-pixel border a shade darker."""
    if border is None:
        border = tuple(max(0, c - 40) for c in rgba[:3]) + (rgba[3],)
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            row += bytes(border if edge else rgba)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def encode(width, height, pixel):
    """An RGBA PNG whose pixels come from pixel(x, y) -> (r, g, b, a)."""
    raw = b"".join(bytes([0]) + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The drop shadow: 36 x 36, so that with 12-pixel nine-patch margins every strip has pixels. The
# window's content is inset by 5: the outer 5 pixels fade from dark at the inside to clear at the
# edge, with rounded corners; the rest is clear (the window covers it).
SHADOW_SIZE = 36
SHADOW_DEPTH = 5


def mix(a, b, t):
    """The colour t of the way from a to b (t clamped to 0..1), channel by channel."""
    t = min(1.0, max(0.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def shadow_pixel(x, y):
    n = SHADOW_SIZE
    # Distance from the content's edge, counted outwards (the content starts SHADOW_DEPTH in).
    dx = max(SHADOW_DEPTH - x, x - (n - 1 - SHADOW_DEPTH), 0)
    dy = max(SHADOW_DEPTH - y, y - (n - 1 - SHADOW_DEPTH), 0)
    d = (dx * dx + dy * dy) ** 0.5
    if d == 0 or d > SHADOW_DEPTH:
        return (0, 0, 0, 0)
    return (0, 0, 0, int(round(70 * (1 - (d - 1) / SHADOW_DEPTH))))


def glyph_pixel(kind, width, height, ink, back):
    """A window-button glyph (close, max, min, restore) 10 x 10 in the middle of the button."""
    x0, y0 = (width - 10) // 2, (height - 10) // 2

    def on(x, y):
        gx, gy = x - x0, y - y0
        if not (0 <= gx < 10 and 0 <= gy < 10):
            return False
        if kind == "close":
            return abs(gx - gy) <= 0 or abs(gx + gy - 9) <= 0
        if kind == "min":
            return gy in (8, 9)
        if kind == "max":
            return gx in (0, 9) or gy in (0, 1, 9)
        if kind == "restore":  # two overlapping frames
            front = 0 <= gx <= 6 and 3 <= gy <= 9 and (gx in (0, 6) or gy in (3, 4, 9))
            rear = 3 <= gx <= 9 and 0 <= gy <= 6 and (gx == 9 or gy in (0, 1) or
                                                      (gx == 3 and gy < 3) or (gy == 6 and gx > 6))
            return front or rear
        return False

    return lambda x, y: ink if on(x, y) else back


def check_pixel(width, height, box, border, mark):
    """A check box: a bordered square with a tick when mark is given."""
    tick = set()
    for i in range(3):  # the short stroke down to the bottom, then the long one up
        for t in range(4):
            tick.add((3 + t, 7 + t + i - 1))
        for t in range(6):
            tick.add((6 + t + 1, 9 - t + i - 1))

    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return border
        if mark and (x, y) in tick:
            return mark
        return box

    return pixel


WHITE = (0xff, 0xff, 0xff, 255)
DARK = (0x40, 0x40, 0x40, 255)


def drawn(name, width, height, rgba):
    """The picture of a theme entry: our own drawing where the shape matters, else a rectangle."""
    if name == "shadow":
        return encode(SHADOW_SIZE, SHADOW_SIZE, shadow_pixel)
    for kind in ("close", "max", "min", "restore"):
        if name.startswith(kind + "_"):
            ink = WHITE if name.startswith("close_") and not name.endswith("_normal") else DARK
            return encode(width, height, glyph_pixel(kind, width, height, ink, rgba))
    if name.startswith("checkbox_"):
        selected = "selected" in name
        border = tuple(max(0, c - 60) for c in rgba[:3]) + (255,)
        mark = WHITE if selected else None
        return encode(width, height, check_pixel(width, height, rgba, border, mark))
    return png(width, height, rgba)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_pack(out, symbol, entries):
    """entries: list of (name, bytes). Writes the four tables of the pack format."""
    lines = ["// Generated by gui/tools/qepack.py: do not edit.", ""]
    lines.append("extern const int %sCount;" % symbol)
    lines.append("extern const char* const %sNames[];" % symbol)
    lines.append("extern const unsigned int %sSizes[];" % symbol)
    lines.append("extern const unsigned char %sData[];" % symbol)
    lines.append("const int %sCount = %d;" % (symbol, len(entries)))
    lines.append("const char* const %sNames[] = {" % symbol)
    lines += ["    %s," % c_string(n) for n, _ in entries] or ["    nullptr,"]
    lines.append("};")
    lines.append("const unsigned int %sSizes[] = {" % symbol)
    lines += ["    %du," % len(b) for _, b in entries] or ["    0u,"]
    lines.append("};")
    blob = b"".join(b for _, b in entries) or b"\0"
    lines.append("const unsigned char %sData[] = {" % symbol)
    for i in range(0, len(blob), 16):
        lines.append("    " + ",".join("0x%02x" % c for c in blob[i:i + 16]) + ",")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, out)


def main(argv):
    if len(argv) >= 3 and argv[1] == "theme":
        entries = [("theme/gui/%s.png" % n, drawn(n, w, h, c)) for n, w, h, c in THEME]
        write_pack(argv[2], "qeThemePack", entries)
        return 0
    if len(argv) >= 5 and argv[1] == "pack":
        out, symbol, root = argv[2], argv[3], argv[4]
        entries = []
        for path in argv[5:]:
            name = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, "rb") as f:
                entries.append((name, f.read()))
        write_pack(out, symbol, entries)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
