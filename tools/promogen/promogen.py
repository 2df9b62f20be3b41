#!/usr/bin/env python3
"""Generates the bundled cross-promotion catalogue: a descriptor and one picture per app.

Writes, under the content folder:
  promo/catalogue.json     the descriptor the promotion window reads by default (file address)
  promo/<icon>.png         one promotion picture per app, drawn from flat primitives

Picture addresses in the descriptor are plain file names, read next to the descriptor. The apps
are the maker's other (invented) games. `promogen.py --check` regenerates into memory and exits 1
(listing the files) when the committed files differ.
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

W, H = 384, 192

# The catalogue: title, store identifier, picture file, drawing.
APPS = [
    ("Tidal Tumble", "com.jawbreak.tidaltumble", "tidaltumble.png", "boat"),
    ("Orbit Orchard", "com.jawbreak.orbitorchard", "orbitorchard.png", "planet"),
    ("Pocket Volcano", "com.jawbreak.pocketvolcano", "pocketvolcano.png", "volcano"),
    ("Marble Ferry", "com.jawbreak.marbleferry", "marbleferry.png", "marbles"),
]
VERSION = 1


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


# Signed distances (negative inside), in pixels.
def d_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def d_box(x, y, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def d_poly(x, y, pts):
    """Convex polygon, points in either order: the largest distance to an edge line (exact
    inside, a close bound outside)."""
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1]
               for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    d = -1e9
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        ln = math.hypot(ex, ey)
        nx, ny = sign * ey / ln, -sign * ex / ln
        d = max(d, (x - ax) * nx + (y - ay) * ny)
    return d


def d_ring(x, y, cx, cy, rx, ry, t):
    k = math.hypot((x - cx) / rx, (y - cy) / ry)
    return abs(k - 1) * min(rx, ry) - t


def cover(d):
    return min(1.0, max(0.0, 0.5 - d))


def scene(kind):
    """Layers of (distance function, colour) painted in order over a background colour."""
    L = []
    if kind == "boat":
        bg = "#4fc3f7"
        L.append((lambda x, y: d_circle(x, y, 300, 50, 26), "#ffeb3b"))
        L.append((lambda x, y: (128 + 7 * math.sin(x / 18.0)) - y, "#1565c0"))
        L.append((lambda x, y: d_poly(x, y, [(120, 112), (250, 112), (225, 140), (145, 140)]),
                  "#e53935"))
        L.append((lambda x, y: d_box(x, y, 185, 78, 3, 36), "#5d4037"))
        L.append((lambda x, y: d_poly(x, y, [(190, 46), (190, 106), (240, 106)]), "#ffffff"))
        L.append((lambda x, y: (150 + 6 * math.sin(x / 14.0 + 1.3)) - y, "#0d47a1"))
    elif kind == "planet":
        bg = "#311b92"
        stars = [(30, 30), (70, 150), (110, 60), (330, 30), (350, 150), (260, 170), (40, 100),
                 (300, 95)]
        for sx, sy in stars:
            L.append((lambda x, y, sx=sx, sy=sy: d_circle(x, y, sx, sy, 2.5), "#fff59d"))
        L.append((lambda x, y: d_circle(x, y, 192, 96, 52), "#43a047"))
        L.append((lambda x, y: d_circle(x, y, 176, 80, 14), "#66bb6a"))
        L.append((lambda x, y: max(d_ring(x, y, 192, 100, 96, 22, 5),
                                   -(y - 96) if math.hypot((x - 192) / 96, 0) < 0.55 else -1e9),
                  "#ffca28"))
        L.append((lambda x, y: d_circle(x, y, 300, 60, 15), "#e53935"))
        L.append((lambda x, y: d_box(x, y, 304, 41, 7, 3, 3), "#2e7d32"))
    elif kind == "volcano":
        bg = "#ff8a65"
        L.append((lambda x, y: d_circle(x, y, 150, 40, 22), "#bdbdbd"))
        L.append((lambda x, y: d_circle(x, y, 178, 26, 16), "#e0e0e0"))
        L.append((lambda x, y: d_poly(x, y, [(40, 192), (344, 192), (226, 70), (158, 70)]),
                  "#6d4c41"))
        L.append((lambda x, y: d_poly(x, y, [(158, 70), (226, 70), (206, 104), (178, 104)]),
                  "#ff3d00"))
        L.append((lambda x, y: d_circle(x, y, 192, 62, 16), "#ffab00"))
        L.append((lambda x, y: 176 - y, "#3e2723"))
    else:  # marbles
        bg = "#26a69a"
        L.append((lambda x, y: d_box(x, y, 192, 150, 150, 10, 5), "#8d6e63"))
        for cx, col in ((112, "#e53935"), (192, "#1e88e5"), (272, "#fdd835")):
            L.append((lambda x, y, cx=cx: d_circle(x, y, cx, 104, 36), col))
            L.append((lambda x, y, cx=cx: d_circle(x, y, cx - 12, 92, 9), "#ffffff"))
    return bg, L


def render(kind):
    bg, layers = scene(kind)
    rows = bytearray()
    base = hex_rgb(bg)
    cols = [(f, hex_rgb(c)) for f, c in layers]
    for y in range(H):
        rows.append(0)  # filter: none
        py = y + 0.5
        for x in range(W):
            px = x + 0.5
            r, g, b = base
            for f, (cr, cg, cb) in cols:
                a = cover(f(px, py))
                if a > 0:
                    r += (cr - r) * a
                    g += (cg - g) * a
                    b += (cb - b) * a
            # Rounded corners, as the interface's panels have.
            alpha = cover(d_box(px, py, W / 2, H / 2, W / 2, H / 2, 18))
            rows += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(255 * alpha + 0.5)))
    return png(W, H, bytes(rows))


def png(w, h, raw):
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def catalogue():
    apps = [{"AppTitle": t, "IconUrl": f, "Id": i} for t, i, f, _ in APPS]
    return json.dumps({"Version": VERSION, "AppsList-Android": apps, "AppsList-iOS": apps},
                      indent=2) + "\n"


def generate():
    files = {"promo/catalogue.json": catalogue().encode("utf-8")}
    for _, _, f, kind in APPS:
        files["promo/" + f] = render(kind)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")),
                    help="content folder (default: the source tree's)")
    ap.add_argument("--check", action="store_true",
                    help="compare with the committed files instead of writing them")
    args = ap.parse_args()
    stale = []
    for rel, data in sorted(generate().items()):
        path = os.path.join(args.content, rel)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old == data:
            continue
        if args.check:
            stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", rel)
    if stale:
        print("Generated promotion content differs from the committed files "
              "(run tools/promogen/promogen.py):")
        for rel in stale:
            print("  " + rel)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
