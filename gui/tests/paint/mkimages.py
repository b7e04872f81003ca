#!/usr/bin/env python3
"""Draws the small pictures the painting tests read: mkimages.py OUTDIR.

  still.png   8 x 6 RGBA: pixel (x, y) = (x * 30, y * 40, 200, 255), but (7, 5) = (0, 0, 0, 0)
  border.png  6 x 6 nine-patch for margins of 2: corners red, the edge strips' first
              column/row green and second yellow, the middle blue
  junk.png    bytes that are no picture
"""
import os
import struct
import sys
import zlib


def png(width, height, pixel):
    raw = b""
    for y in range(height):
        raw += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def still(x, y):
    return (0, 0, 0, 0) if (x, y) == (7, 5) else (x * 30, y * 40, 200, 255)


RED, GREEN, YELLOW, BLUE = (255, 0, 0, 255), (0, 255, 0, 255), (255, 255, 0, 255), (0, 0, 255, 255)


def border(x, y):
    side_x = x < 2 or x >= 4
    side_y = y < 2 or y >= 4
    if side_x and side_y:
        return RED
    if side_y:
        return GREEN if x == 2 else YELLOW
    if side_x:
        return GREEN if y == 2 else YELLOW
    return BLUE


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "still.png"), "wb") as f:
        f.write(png(8, 6, still))
    with open(os.path.join(out, "border.png"), "wb") as f:
        f.write(png(6, 6, border))
    with open(os.path.join(out, "junk.png"), "wb") as f:
        f.write(b"this is not a picture at all" * 3)


if __name__ == "__main__":
    main()
