#!/usr/bin/env python3
"""Draws the skin package's images: PNG skins and GIF animations, from simple shapes.

Usage: make_art.py OUTDIR. Only the standard library is used (zlib and struct write the files).
"""
import math
import os
import struct
import sys
import zlib


# ---- a small anti-aliased rasteriser ----

class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]

    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a = a / 255.0 * min(cover, 1.0)
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * da * (1 - a)) / oa
        p[3] = oa * 255.0

    def shape(self, bbox, dist, color):
        """Fills where the signed distance dist(x, y) < 0; color may be a function of y."""
        x0, y0, x1, y1 = (int(math.floor(bbox[0])) - 1, int(math.floor(bbox[1])) - 1,
                          int(math.ceil(bbox[2])) + 1, int(math.ceil(bbox[3])) + 1)
        for y in range(max(0, y0), min(self.h, y1)):
            c = color(y) if callable(color) else color
            for x in range(max(0, x0), min(self.w, x1)):
                d = dist(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, c, 0.5 - d)

    def round_rect(self, x0, y0, x1, y1, r, color):
        cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def dist(x, y):
            qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
            out = math.hypot(max(qx, 0), max(qy, 0))
            return out + min(max(qx, qy), 0) - r
        self.shape((x0, y0, x1, y1), dist, color)

    def round_frame(self, x0, y0, x1, y1, r, width, color):
        cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def dist(x, y):
            qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
            d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
            return abs(d + width / 2) - width / 2
        self.shape((x0, y0, x1, y1), dist, color)

    def circle(self, cx, cy, r, color):
        self.shape((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: math.hypot(x - cx, y - cy) - r, color)

    def ring(self, cx, cy, r, width, color, start=None, sweep=None):
        def dist(x, y):
            d = abs(math.hypot(x - cx, y - cy) - r) - width / 2
            if start is not None:
                ang = (math.degrees(math.atan2(y - cy, x - cx)) - start) % 360
                if ang > sweep:
                    return 1e9
            return d
        self.shape((cx - r - width, cy - r - width, cx + r + width, cy + r + width), dist, color)

    def capsule(self, ax, ay, bx, by, width, color):
        def dist(x, y):
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / max(dx * dx + dy * dy, 1e-9)
            t = min(max(t, 0), 1)
            return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2
        self.shape((min(ax, bx) - width, min(ay, by) - width, max(ax, bx) + width,
                    max(ay, by) + width), dist, color)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, (p[0], p[1], p[2], 255), p[3] / 255.0)

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes(max(0, min(255, int(round(v)))) for v in p)
        return bytes(out)


def gradient(c0, c1, y0, y1):
    def f(y):
        t = min(max((y - y0) / max(y1 - y0, 1), 0), 1)
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(4))
    return f


def hexc(s, a=255):
    s = s.lstrip('#')
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


# ---- file writers ----

def write_png(path, canvas):
    raw = canvas.rgba_bytes()
    rows = b''.join(b'\x00' + raw[y * canvas.w * 4:(y + 1) * canvas.w * 4]
                    for y in range(canvas.h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(rows, 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def lzw_encode(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bitbuf, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bitbuf, nbits
        bitbuf |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bitbuf & 0xff)
            bitbuf >>= 8
            nbits -= 8
    size = min_code_size + 1
    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear, size)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w], size)
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            nxt, size = end + 1, min_code_size + 1
        w = (k,)
    if w:
        emit(table[w], size)
    emit(end, size)
    if nbits:
        out.append(bitbuf & 0xff)
    return bytes(out)


def write_gif(path, frames, delay_cs):
    """Frames are canvases of one size; colours go to a 6x6x6 cube, index 216 is transparent."""
    w, h = frames[0].w, frames[0].h
    palette = bytearray()
    for r in range(6):
        for g in range(6):
            for b in range(6):
                palette += bytes((r * 51, g * 51, b * 51))
    palette += bytes(3 * (256 - 216))
    gif = bytearray(b'GIF89a')
    gif += struct.pack('<HHBBB', w, h, 0xF7, 0, 0)
    gif += palette
    gif += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for fr in frames:
        idx = []
        for p in fr.px:
            if p[3] < 128:
                idx.append(216)
            else:
                idx.append(int(round(p[0] / 51)) * 36 + int(round(p[1] / 51)) * 6 +
                           int(round(p[2] / 51)))
        gif += struct.pack('<BBBBHBB', 0x21, 0xF9, 4, 0x09, delay_cs, 216, 0)
        gif += struct.pack('<BHHHHB', 0x2C, 0, 0, w, h, 0)
        data = lzw_encode(idx, 8)
        gif += b'\x08'
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            gif += bytes((len(block),)) + block
        gif += b'\x00'
    gif += b'\x3b'
    with open(path, 'wb') as f:
        f.write(gif)


# ---- the artwork ----

NAVY = hexc('1d1b3a')
INDIGO = hexc('2c2a5e')
GOLD = hexc('f6d001')
MIST = hexc('8f9bd6')


def strip(states, w, h, draw):
    """A horizontal strip of states (normal, hover, pushed, disabled)."""
    c = Canvas(w * states, h)
    for s in range(states):
        part = Canvas(w, h)
        draw(part, s)
        c.paste(part, s * w, 0)
    return c


def window_bg(w, h, title_h):
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 10, gradient(hexc('2b2760'), hexc('171530'), 0, h))
    c.round_rect(0, 0, w, title_h, 10, hexc('ffffff', 18))
    # Soft mist curves across the lower half.
    for i, a in enumerate((22, 16, 10)):
        cy = h * (0.78 + 0.07 * i)
        c.ring(w * 0.3, cy + w * 0.9, w * 0.95, 2.0, hexc('8f9bd6', a))
    return c


def button(w, h, base, text_bg=True):
    shades = [base, tuple(min(255, v + 25) if i < 3 else v for i, v in enumerate(base)),
              tuple(max(0, v - 35) if i < 3 else v for i, v in enumerate(base)),
              hexc('6b6b80')]

    def draw(c, s):
        top = shades[s]
        bottom = tuple(max(0, v - 30) if i < 3 else v for i, v in enumerate(top))
        c.round_rect(1, 1, w - 1, h - 1, h / 2 - 1, gradient(top, bottom, 0, h))
        if s == 2:
            c.round_frame(1, 1, w - 1, h - 1, h / 2 - 1, 1.5, hexc('000000', 60))
    return strip(4, w, h, draw)


def title_button(kind):
    def draw(c, s):
        if s in (1, 2):
            c.circle(12, 12, 11, hexc('ffffff', 40 if s == 1 else 70))
        col = hexc('ffffff', 110 if s == 3 else 230)
        if kind == 'close':
            c.capsule(8, 8, 16, 16, 2, col)
            c.capsule(16, 8, 8, 16, 2, col)
        else:
            c.capsule(7, 12, 17, 12, 2, col)
    return strip(4, 24, 24, draw)


def edit_frame(border, width):
    c = Canvas(260, 40)
    c.round_rect(0, 0, 260, 40, 8, hexc('ffffff'))
    c.round_frame(0, 0, 260, 40, 8, width, border)
    return c


def mic(c, cx, cy, scale, col):
    c.round_rect(cx - 7 * scale, cy - 16 * scale, cx + 7 * scale, cy + 4 * scale, 7 * scale, col)
    c.ring(cx, cy - 2 * scale, 11 * scale, 2.4 * scale, col, start=0, sweep=180)
    c.capsule(cx, cy + 9 * scale, cx, cy + 15 * scale, 2.4 * scale, col)
    c.capsule(cx - 6 * scale, cy + 15 * scale, cx + 6 * scale, cy + 15 * scale, 2.4 * scale, col)


def round_button(face, ring, icon):
    def draw(c, s):
        f = face if s != 3 else hexc('55556a')
        if s == 1:
            f = tuple(min(255, v + 20) if i < 3 else v for i, v in enumerate(f))
        if s == 2:
            f = tuple(max(0, v - 25) if i < 3 else v for i, v in enumerate(f))
        c.circle(48, 48, 46, gradient(f, tuple(max(0, v - 40) if i < 3 else v
                                               for i, v in enumerate(f)), 0, 96))
        c.ring(48, 48, 44, 3, ring)
        if icon:
            icon(c, s)
    return strip(4, 96, 96, draw)


def stage_bg(glow):
    c = Canvas(140, 140)
    for i in range(6):
        c.ring(70, 70, 56 + i * 2.2, 2.2, (glow[0], glow[1], glow[2], 60 - i * 9))
    c.ring(70, 70, 54, 2, (glow[0], glow[1], glow[2], 200))
    return c


def tips_bubble():
    c = Canvas(200, 34)
    c.round_rect(0, 0, 200, 28, 14, hexc('000000', 110))
    c.shape((92, 27, 108, 34), lambda x, y: max(y - 34, abs(x - 100) - (34 - y)), hexc('000000', 110))
    return c


def logo():
    c = Canvas(64, 64)
    c.circle(32, 32, 30, gradient(hexc('8f9bd6'), hexc('4b4a9a'), 0, 64))
    # A bell: dome, flared skirt and clapper.
    c.round_rect(20, 16, 44, 44, 12, hexc('f6d001'))
    c.round_rect(14, 38, 50, 44, 3, hexc('f6d001'))
    c.circle(32, 48, 4, hexc('f6d001'))
    c.capsule(32, 10, 32, 16, 3, hexc('f6d001'))
    return c


def push_frames():
    frames = []
    for f in range(8):
        c = Canvas(60, 30, (0x1d, 0x1b, 0x3a, 0))
        for i in range(5):
            level = 0.35 + 0.65 * abs(math.sin((f / 8.0) * math.pi * 2 + i * 0.9))
            hgt = 4 + 22 * level
            x = 8 + i * 11
            c.round_rect(x, 15 - hgt / 2, x + 6, 15 + hgt / 2, 3, GOLD)
        frames.append(c)
    return frames


def spinner_frames():
    frames = []
    for f in range(12):
        c = Canvas(40, 40)
        for i in range(12):
            ang = math.radians(i * 30)
            a = 40 + int(215 * (((i - f) % 12) / 11.0))
            c.capsule(20 + 9 * math.cos(ang), 20 + 9 * math.sin(ang), 20 + 16 * math.cos(ang),
                      20 + 16 * math.sin(ang), 3, hexc('f6d001', a))
        frames.append(c)
    return frames


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def png(name, canvas):
        write_png(os.path.join(out, name + '.png'), canvas)

    png('bg_login', window_bg(360, 320, 36))
    png('bg_main', window_bg(320, 440, 36))
    png('bg_dialog', window_bg(340, 200, 36))
    png('bg_update', window_bg(380, 260, 36))
    png('btn_close', title_button('close'))
    png('btn_min', title_button('min'))
    png('btn_primary', button(240, 40, hexc('f2b705')))
    png('btn_secondary', button(120, 36, hexc('4b4a9a')))
    png('edit_in', edit_frame(hexc('c8c8d8'), 1.5))
    png('edit_out', edit_frame(hexc('f6d001'), 2.5))
    png('start_btn', round_button(hexc('3a3780'), GOLD, None))

    def mic_on(c, s):
        mic(c, 48, 48, 1.4, hexc('ffffff', 235))
    png('mute_btn', round_button(hexc('1f9d6b'), hexc('9ff0c8'), mic_on))

    def mic_off(c, s):
        mic(c, 48, 48, 1.4, hexc('ffffff', 200))
        c.capsule(28, 26, 68, 72, 4, hexc('ff5a5a'))
    png('end_mute_btn', round_button(hexc('8a2c3c'), hexc('ff9aa8'), mic_off))

    def stop(c, s):
        c.round_rect(10, 10, 26, 26, 3, hexc('ffffff', 230))
    png('end_btn', strip(4, 36, 36, lambda c, s: (
        c.circle(18, 18, 17, hexc('c2334b') if s != 3 else hexc('55556a')),
        c.circle(18, 18, 17, hexc('ffffff', 30)) if s == 1 else None,
        stop(c, s))))
    png('stage_live', stage_bg(hexc('3ee39a')))
    png('stage_idle', stage_bg(MIST))
    png('stage_muted', stage_bg(hexc('ff5a5a')))
    png('tips_bubble', tips_bubble())
    png('logo', logo())
    write_gif(os.path.join(out, 'push.gif'), push_frames(), 10)
    write_gif(os.path.join(out, 'loading.gif'), spinner_frames(), 8)


if __name__ == '__main__':
    main()
