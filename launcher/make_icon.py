"""Draws the launcher's icon: a gold bell on an indigo disc, 32-bit images of 256, 96, 64, 48,
32, 24 and 16 pixels in one .ico (our own artwork, drawn here; standard library only).

    make_icon.py OUT.ico
"""

import math
import struct
import sys

SIZES = (256, 96, 64, 48, 32, 24, 16)
INDIGO = (0x3A, 0x2E, 0x8C)
GOLD = (0xF6, 0xD0, 0x01)


def pixel(x, y, n):
    """BGRA of the pixel centre (x, y) in an n-by-n image (y from the top)."""
    u = (x + 0.5) / n * 2 - 1
    v = (y + 0.5) / n * 2 - 1
    r = math.hypot(u, v)
    if r > 0.96:
        return (0, 0, 0, 0)
    colour = INDIGO
    # The bell: a dome over a flared rim, and its clapper.
    if -0.55 < v < 0.35 and abs(u) < 0.28 + 0.35 * max(0.0, (v + 0.55)) ** 1.5:
        colour = GOLD
    if 0.35 <= v < 0.45 and abs(u) < 0.62:
        colour = GOLD
    if math.hypot(u, v - 0.56) < 0.13:
        colour = GOLD
    return (colour[2], colour[1], colour[0], 255)


def image(n):
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("4B", *pixel(x, y, n)) for x in range(n)))
    xor = b"".join(rows)
    mask_stride = ((n + 31) // 32) * 4
    and_mask = b"\0" * (mask_stride * n)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(and_mask),
                         0, 0, 0, 0)
    return header + xor + and_mask


def main(out):
    images = [image(n) for n in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, img in zip(SIZES, images):
        data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
