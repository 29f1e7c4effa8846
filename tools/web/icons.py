#!/usr/bin/env python3
"""icons.py: draws the home-screen icons of the browser build from the game's mark.

    icons.py MARK_SVG OUT_FOLDER

The mark (assets/sprites/flow/logo.svg) is a few rounded tiles: its <rect> shapes are read and
drawn, centred on the table's colour, into icon-192.png, icon-512.png (the mark over most of the
square, for launchers that show the icon as it is), icon-maskable-512.png (the mark inside the
central circle that every launcher's mask keeps) and apple-touch-icon.png (180 px). Edges are
anti-aliased from each pixel's distance to the rounded rectangle.
"""
import math
import os
import re
import struct
import sys
import zlib

# The table's colour, as the page's background and theme colour.
TABLE = (0xF4, 0xEC, 0xDC)


def parse_colour(text):
    text = text.strip().lstrip("#")
    if len(text) == 3:
        text = "".join(c * 2 for c in text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def read_mark(path):
    """The mark's tiles as (x, y, w, h, r, (R, G, B), opacity), in the SVG's units."""
    shapes = []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for tag in re.findall(r"<rect\b[^>]*>", text):
        attrs = dict(re.findall(r'([a-z-]+)="([^"]*)"', tag))
        x, y = float(attrs.get("x", 0)), float(attrs.get("y", 0))
        w, h = float(attrs["width"]), float(attrs["height"])
        r = float(attrs.get("rx", attrs.get("ry", 0)))
        fill = parse_colour(attrs.get("fill", "#000000"))
        opacity = float(attrs.get("fill-opacity", 1)) * float(attrs.get("opacity", 1))
        shapes.append((x, y, w, h, r, fill, opacity))
    if not shapes:
        raise SystemExit("icons.py: no tiles in " + path)
    return shapes


def draw(shapes, size, fraction):
    """The mark scaled so that its larger side covers `fraction` of a `size` square."""
    left = min(s[0] for s in shapes)
    top = min(s[1] for s in shapes)
    right = max(s[0] + s[2] for s in shapes)
    bottom = max(s[1] + s[3] for s in shapes)
    scale = fraction * size / max(right - left, bottom - top)
    ox = (size - (right - left) * scale) / 2 - left * scale
    oy = (size - (bottom - top) * scale) / 2 - top * scale
    pixels = [list(TABLE) for _ in range(size * size)]
    for x, y, w, h, r, fill, opacity in shapes:
        x0, y0, x1, y1 = ox + x * scale, oy + y * scale, ox + (x + w) * scale, oy + (y + h) * scale
        rr = min(r * scale, (x1 - x0) / 2, (y1 - y0) / 2)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - rr, (y1 - y0) / 2 - rr
        for py in range(max(0, int(y0) - 1), min(size, int(math.ceil(y1)) + 1)):
            dy = max(abs(py + 0.5 - cy) - hy, 0.0)
            row = py * size
            for px in range(max(0, int(x0) - 1), min(size, int(math.ceil(x1)) + 1)):
                dx = max(abs(px + 0.5 - cx) - hx, 0.0)
                # Distance outside the rounded rectangle; half a pixel either side is the edge.
                d = math.hypot(dx, dy) - rr
                cover = min(1.0, max(0.0, 0.5 - d)) * opacity
                if cover <= 0.0:
                    continue
                p = pixels[row + px]
                for k in range(3):
                    p[k] = p[k] + (fill[k] - p[k]) * cover
    return pixels


def write_png(path, size, pixels):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for p in pixels[y * size:(y + 1) * size]:
            raw.extend(int(round(min(255.0, max(0.0, c)))) for c in p)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


# name, size, part of the square the mark covers. A maskable icon keeps its content inside the
# central circle of 80% of the side: a mark of 56% fits it, corners included.
ICONS = [("icon-192.png", 192, 0.8), ("icon-512.png", 512, 0.8), ("icon-maskable-512.png", 512, 0.56),
         ("apple-touch-icon.png", 180, 0.72)]


def main_into(mark, out):
    shapes = read_mark(mark)
    os.makedirs(out, exist_ok=True)
    for name, size, fraction in ICONS:
        write_png(os.path.join(out, name), size, draw(shapes, size, fraction))


def main():
    main_into(*sys.argv[1:3])


if __name__ == "__main__":
    main()
