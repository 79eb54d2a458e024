#!/usr/bin/env python3
"""Draws the device pictures of the page shell: the whole phone and tablet
bodies (the screen left transparent) at the sizes the shell frame's metrics
expect, and the top and bottom centre pieces (speaker, camera, home button,
the notch) in a device and a wireframe look. Standard library only; writes
PNG files into the folder given (default resources/images/shell)."""
import math
import os
import struct
import sys
import zlib

BODY = (0x2B, 0x2B, 0x2E, 255)
EDGE = (0x55, 0x55, 0x5A, 255)
GLASS = (0x10, 0x10, 0x12, 255)
PART = (0x4A, 0x4A, 0x50, 255)
WIRE = (0xE0, 0xE0, 0xE0, 255)
CLEAR = (0, 0, 0, 0)


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def span(self, y, x0, x1, colour):
        x0, x1 = max(0, int(math.ceil(x0))), min(self.w, int(math.floor(x1)))
        if 0 <= y < self.h and x1 > x0:
            i = (y * self.w + x0) * 4
            self.px[i:i + (x1 - x0) * 4] = bytes(colour) * (x1 - x0)

    def round_rect(self, l, t, r, b, rad, colour):
        """Fills a rounded rectangle row by row."""
        rad = min(rad, (r - l) / 2, (b - t) / 2)
        for y in range(max(0, int(t)), min(self.h, int(math.ceil(b)))):
            cy = y + 0.5
            dx = 0.0
            if cy < t + rad:
                d = t + rad - cy
                dx = rad - math.sqrt(max(0.0, rad * rad - d * d))
            elif cy > b - rad:
                d = cy - (b - rad)
                dx = rad - math.sqrt(max(0.0, rad * rad - d * d))
            self.span(y, l + dx, r - dx, colour)

    def ring(self, l, t, r, b, rad, width, colour, inner=CLEAR):
        self.round_rect(l, t, r, b, rad, colour)
        self.round_rect(l + width, t + width, r - width, b - width, max(0, rad - width), inner)

    def circle(self, cx, cy, rad, colour):
        self.round_rect(cx - rad, cy - rad, cx + rad, cy + rad, rad, colour)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def device(w, h, screen, body_radius, screen_radius):
    """A body with a lighter rim and a transparent screen (l, t, r, b)."""
    p = Picture(w, h)
    p.round_rect(0, 0, w, h, body_radius, EDGE)
    rim = max(3, w // 120)
    p.round_rect(rim, rim, w - rim, h - rim, body_radius - rim, BODY)
    l, t, r, b = screen
    p.round_rect(l - rim, t - rim, r + rim, b + rim, screen_radius + rim, GLASS)
    p.round_rect(l, t, r, b, screen_radius, CLEAR)
    return p


def speaker(w, h, colour, camera=True):
    p = Picture(w, h)
    p.round_rect(w * 0.3, h * 0.4, w * 0.7, h * 0.6, h * 0.1, colour)
    if camera:
        p.circle(w * 0.18, h * 0.5, h * 0.16, colour)
    return p


def home_button(size, colour):
    p = Picture(size, size)
    p.ring(size * 0.1, size * 0.1, size * 0.9, size * 0.9, size * 0.4, max(2, size // 16), colour)
    return p


def nav_bar(w, h, colour):
    p = Picture(w, h)
    p.round_rect(w * 0.2, h * 0.42, w * 0.8, h * 0.58, h * 0.08, colour)
    return p


def notch():
    """The notch of the bezel-less phone at three times its size: 617 by 88."""
    p = Picture(617, 88)
    p.round_rect(0, -60, 617, 88, 60, GLASS)
    p.round_rect(150, 34, 467, 46, 6, PART)
    p.circle(500, 40, 14, PART)
    return p


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("resources", "images", "shell")
    os.makedirs(out, exist_ok=True)
    pics = {
        # whole pictures: metrics of the shell frame (size, screen inside)
        "iphone_whole": device(854, 1771, (48, 213, 48 + 760, 213 + 1342), 130, 4),
        "iphone_x_whole": device(1245, 2544, (60, 54, 60 + 1125, 54 + 2436), 180, 120),
        "ipad_whole": device(1404, 2000, (78, 162, 78 + 1251, 162 + 1663), 110, 4),
        "android_whole": device(756, 1434, (36, 117, 36 + 685, 117 + 1218), 90, 4),
        "tablet_whole": device(1009, 1633, (61, 172, 61 + 892, 172 + 1298), 90, 4),
        "iphone_x_top_center": notch(),
    }
    for suffix, colour in (("", PART), ("_wireframe", WIRE)):
        pics["iphone_top_center" + suffix] = speaker(240, 60, colour)
        pics["iphone_bottom_center" + suffix] = home_button(120, colour)
        pics["ipad_top_center" + suffix] = speaker(120, 40, colour)
        pics["ipad_bottom_center" + suffix] = home_button(100, colour)
        pics["android_top_center" + suffix] = speaker(240, 60, colour)
        pics["android_bottom_center" + suffix] = nav_bar(240, 40, colour)
        pics["tablet_top_center" + suffix] = speaker(200, 50, colour)
        pics["tablet_bottom_center" + suffix] = nav_bar(200, 40, colour)
    for name, pic in pics.items():
        pic.save(os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
