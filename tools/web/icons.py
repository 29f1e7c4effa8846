#!/usr/bin/env python3
"""icons.py: draws the home-screen icons of the browser build from the game's icon.

    icons.py ICON_SVG OUT_FOLDER

The icon (assets/icon.svg) is drawn with the few things it is made of: rounded rectangles filled
with a colour or a linear gradient, round-capped lines, and groups that translate and scale them.
It goes, as it is on a clear ground, into icon-192.png and icon-512.png; on the table's colour
inside the central circle every launcher's mask keeps into icon-maskable-512.png; and on the
table's colour, filling the square, into apple-touch-icon.png (180 px, which must be opaque).
Edges are anti-aliased from each pixel's distance to the shape.
"""
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

# The table's colour, as the page's background and theme colour.
TABLE = (0xF4, 0xEC, 0xDC)
NS = "{http://www.w3.org/2000/svg}"


def parse_colour(text):
    text = text.strip().lstrip("#")
    if len(text) == 3:
        text = "".join(c * 2 for c in text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def parse_transform(text, outer):
    """(sx, sy, tx, ty) of `outer` followed by the group's translate/scale list."""
    sx, sy, tx, ty = outer
    for kind, args in re.findall(r"(translate|scale)\s*\(([^)]*)\)", text or ""):
        v = [float(a) for a in re.split(r"[\s,]+", args.strip()) if a]
        if kind == "translate":
            dx, dy = v[0], v[1] if len(v) > 1 else 0.0
            tx, ty = tx + sx * dx, ty + sy * dy
        else:
            ax, ay = v[0], v[1] if len(v) > 1 else v[0]
            sx, sy = sx * ax, sy * ay
    return sx, sy, tx, ty


class Gradient:
    """A linear gradient in the icon's own units (gradientUnits="userSpaceOnUse")."""

    def __init__(self, el):
        self.x1, self.y1 = float(el.get("x1", 0)), float(el.get("y1", 0))
        self.x2, self.y2 = float(el.get("x2", 1)), float(el.get("y2", 0))
        self.stops = []
        for stop in el.iter(NS + "stop"):
            offset = stop.get("offset", "0")
            at = float(offset[:-1]) / 100 if offset.endswith("%") else float(offset)
            self.stops.append((at, parse_colour(stop.get("stop-color", "#000")),
                               float(stop.get("stop-opacity", 1))))

    def at(self, x, y):
        dx, dy = self.x2 - self.x1, self.y2 - self.y1
        t = ((x - self.x1) * dx + (y - self.y1) * dy) / max(1e-9, dx * dx + dy * dy)
        t = min(1.0, max(0.0, t))
        for (a, ca, oa), (b, cb, ob) in zip(self.stops, self.stops[1:]):
            if t <= b:
                f = 0.0 if b <= a else (t - a) / (b - a)
                return tuple(ca[k] + (cb[k] - ca[k]) * f for k in range(3)), oa + (ob - oa) * f
        return self.stops[-1][1], self.stops[-1][2]


def read_icon(path):
    """The icon's shapes, in order: ("rect", x0, y0, x1, y1, r) or ("line", x0, y0, x1, y1, half
    width), each with its paint (a colour or a Gradient), opacity and the transform to the icon's
    units; and the icon's size."""
    root = ET.parse(path).getroot()
    gradients = {el.get("id"): Gradient(el) for el in root.iter(NS + "linearGradient")}
    box = [float(v) for v in root.get("viewBox", "0 0 %s %s" % (root.get("width"), root.get("height"))).split()]
    shapes = []

    def paint(text):
        m = re.match(r"url\(#([^)]+)\)", text or "")
        return gradients[m.group(1)] if m else parse_colour(text)

    def walk(el, transform, inherited):
        style = dict(inherited)
        for k in ("fill", "fill-opacity", "stroke", "stroke-width", "opacity"):
            if el.get(k) is not None:
                style[k] = el.get(k)
        tag = el.tag.replace(NS, "")
        if tag in ("defs", "linearGradient"):
            return
        if tag == "g":
            inner = parse_transform(el.get("transform"), transform)
            for child in el:
                walk(child, inner, style)
            return
        opacity = float(style.get("opacity", 1))
        if tag == "rect":
            x, y = float(el.get("x", 0)), float(el.get("y", 0))
            w, h = float(el.get("width")), float(el.get("height"))
            r = min(float(el.get("rx", el.get("ry", 0))), w / 2, h / 2)
            shapes.append(("rect", (x, y, x + w, y + h, r), paint(style.get("fill", "#000")),
                           float(style.get("fill-opacity", 1)) * opacity, transform))
        elif tag == "line":
            coords = tuple(float(el.get(k, 0)) for k in ("x1", "y1", "x2", "y2"))
            shapes.append(("line", coords + (float(style.get("stroke-width", 1)) / 2,),
                           paint(style.get("stroke", "#000")), opacity, transform))

    for child in root:
        walk(child, (1.0, 1.0, 0.0, 0.0), {})
    if not shapes:
        raise SystemExit("icons.py: nothing to draw in " + path)
    return shapes, box


def draw(shapes, box, size, fraction, ground):
    """The icon scaled so that its viewBox covers `fraction` of a `size` square, centred on
    `ground` (an RGB colour, or None for a clear ground). RGBA pixels, straight alpha."""
    scale = fraction * size / max(box[2], box[3])
    ox = (size - box[2] * scale) / 2 - box[0] * scale
    oy = (size - box[3] * scale) / 2 - box[1] * scale
    pixels = [[*ground, 1.0] if ground else [0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for kind, geo, fill, opacity, (sx, sy, tx, ty) in shapes:
        # Icon units to pixels: the group's transform, then the icon's placement.
        ax, ay = scale * sx, scale * sy
        bx, by = ox + scale * tx, oy + scale * ty
        if kind == "rect":
            x0, y0, x1, y1, r = geo[0] * ax + bx, geo[1] * ay + by, geo[2] * ax + bx, geo[3] * ay + by, geo[4] * min(ax, ay)
            pad = 1
        else:
            px0, py0, px1, py1 = geo[0] * ax + bx, geo[1] * ay + by, geo[2] * ax + bx, geo[3] * ay + by
            half = geo[4] * min(ax, ay)
            x0, y0 = min(px0, px1) - half, min(py0, py1) - half
            x1, y1 = max(px0, px1) + half, max(py0, py1) + half
            pad = 1
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        for py in range(max(0, int(y0) - pad), min(size, int(math.ceil(y1)) + pad)):
            row = py * size
            for px in range(max(0, int(x0) - pad), min(size, int(math.ceil(x1)) + pad)):
                qx, qy = px + 0.5, py + 0.5
                if kind == "rect":
                    dx = max(abs(qx - cx) - ((x1 - x0) / 2 - r), 0.0)
                    dy = max(abs(qy - cy) - ((y1 - y0) / 2 - r), 0.0)
                    d = math.hypot(dx, dy) - r
                else:
                    # Distance to the segment, less half the stroke: a line with round caps.
                    vx, vy = px1 - px0, py1 - py0
                    t = max(0.0, min(1.0, ((qx - px0) * vx + (qy - py0) * vy) / max(1e-9, vx * vx + vy * vy)))
                    d = math.hypot(qx - px0 - t * vx, qy - py0 - t * vy) - half
                cover = min(1.0, max(0.0, 0.5 - d)) * opacity
                if cover <= 0.0:
                    continue
                if isinstance(fill, Gradient):
                    colour, alpha = fill.at((qx - bx) / ax, (qy - by) / ay)
                    cover *= alpha
                else:
                    colour = fill
                p = pixels[row + px]
                out = cover + p[3] * (1.0 - cover)
                if out > 0.0:
                    for k in range(3):
                        p[k] = (colour[k] * cover + p[k] * p[3] * (1.0 - cover)) / out
                p[3] = out
    return pixels


def write_png(path, size, pixels):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for p in pixels[y * size:(y + 1) * size]:
            raw.extend(int(round(min(255.0, max(0.0, c)))) for c in p[:3])
            raw.append(int(round(255.0 * min(1.0, max(0.0, p[3])))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


# name, size, part of the square the icon covers, ground. A maskable icon keeps what matters inside
# the central circle of 80% of the side: the icon's rounded square at 62% fits it, corners and all.
ICONS = [("icon-192.png", 192, 1.0, None), ("icon-512.png", 512, 1.0, None),
         ("icon-maskable-512.png", 512, 0.62, TABLE), ("apple-touch-icon.png", 180, 1.0, TABLE)]


def main_into(icon, out):
    shapes, box = read_icon(icon)
    os.makedirs(out, exist_ok=True)
    for name, size, fraction, ground in ICONS:
        write_png(os.path.join(out, name), size, draw(shapes, box, size, fraction, ground))


def main():
    main_into(*sys.argv[1:3])


if __name__ == "__main__":
    main()
