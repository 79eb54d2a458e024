#!/usr/bin/env python3
"""Draws the cover-flow wireframe picture (992 x 404): a front cover in the
middle, flanked by covers turned away in perspective on each side, with faint
reflections below. Standard library only; writes a PNG."""
import struct
import sys
import zlib

W, H = 992, 404
FRONT = (310, 45, 683, 337)  # the slot the user's picture fills
INK = (0x66, 0x66, 0x66, 255)
FAINT = (0xCC, 0xCC, 0xCC, 255)

pixels = bytearray(W * H * 4)  # transparent


def put(x, y, colour):
    if 0 <= x < W and 0 <= y < H:
        i = (y * W + x) * 4
        pixels[i:i + 4] = bytes(colour)


def line(x0, y0, x1, y1, colour):
    steps = int(max(abs(x1 - x0), abs(y1 - y0))) or 1
    for s in range(steps + 1):
        t = s / steps
        put(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), colour)


def quad(points, colour):
    for a, b in zip(points, points[1:] + points[:1]):
        line(a[0], a[1], b[0], b[1], colour)
    # the cover's diagonals, as the placeholder pictures have
    line(points[0][0], points[0][1], points[2][0], points[2][1], colour)
    line(points[1][0], points[1][1], points[3][0], points[3][1], colour)


def side_covers(direction):
    """Covers receding from the front one towards the edge."""
    l, t, r, b = FRONT
    edge = l if direction < 0 else r
    gap, width, shrink = 12, 70, 26
    for k in range(3):
        near = edge + direction * (gap + k * (width + 10))
        far = near + direction * width
        inset = shrink * (k + 1)
        pts = [(near, t + inset - shrink), (far, t + inset), (far, b - inset), (near, b - inset + shrink)]
        if direction < 0:
            pts = [pts[1], pts[0], pts[3], pts[2]]
        quad(pts, INK)
        # reflection
        top_y = max(p[1] for p in pts)
        for p, q in ((pts[3], pts[2]),):
            line(p[0], p[1] + 6, q[0], q[1] + 6, FAINT)


l, t, r, b = FRONT
quad([(l, t), (r, t), (r, b), (l, b)], INK)
line(l, b + 8, r, b + 8, FAINT)
line(l, b + 8, l + 20, H - 10, FAINT)
line(r, b + 8, r - 20, H - 10, FAINT)
side_covers(-1)
side_covers(1)


def png(width, height, rgba):
    raw = b''.join(b'\x00' + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


with open(sys.argv[1] if len(sys.argv) > 1 else 'coverflow.png', 'wb') as out:
    out.write(png(W, H, pixels))
