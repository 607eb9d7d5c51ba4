#!/usr/bin/python3
"""The home-screen icons of the browser build: a pink paw on the game's night purple, drawn
here (no image tools needed) as small palette PNGs. The paw keeps inside the middle 60 %,
so the same picture also serves as a maskable icon that a phone crops to its own shape.

    /usr/bin/python3 scripts/web_icons.py OUT_DIR      (writes icon-192.png, icon-512.png)
"""

import math
import os
import struct
import sys
import zlib

BACKGROUND = (0x2B, 0x1D, 0x45)
PAW = (0xFF, 0x4F, 0x7B)
SIZES = (192, 512)

# The paw in units of the icon's side, centred: (x, y, radius x, radius y) of each pad.
PADS = [
    (0.50, 0.60, 0.155, 0.125),  # the big pad
    (0.30, 0.43, 0.060, 0.075),
    (0.42, 0.33, 0.062, 0.080),
    (0.58, 0.33, 0.062, 0.080),
    (0.70, 0.43, 0.060, 0.075),
]


def coverage(px, py, size):
    """How much of the pixel at (px, py) the paw covers, 0..1 (one-pixel soft edge)."""
    best = 0.0
    for cx, cy, rx, ry in PADS:
        # Distance to an ellipse, approximated by scaling to a circle of the mean radius.
        dx = (px + 0.5) / size - cx
        dy = (py + 0.5) / size - cy
        r = math.sqrt((dx / rx) ** 2 + (dy / ry) ** 2)
        edge = (r - 1.0) * min(rx, ry) * size  # pixels outside the edge
        best = max(best, min(1.0, max(0.0, 0.5 - edge)))
        if best >= 1.0:
            break
    return best


def png(size):
    """A palette PNG of the icon: 256 blends from the background to the paw's colour."""
    palette = bytearray()
    for i in range(256):
        t = i / 255.0
        palette += bytes(round(b + (p - b) * t) for b, p in zip(BACKGROUND, PAW))
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        rows += bytes(round(255 * coverage(x, y, size)) for x in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", bytes(palette)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icons():
    """{file name: PNG bytes} of every icon."""
    return {f"icon-{size}.png": png(size) for size in SIZES}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, data in icons().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
