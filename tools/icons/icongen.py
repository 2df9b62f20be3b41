#!/usr/bin/env python3
"""Draws the menu's icons and pictures as PNG files from simple shapes (no outside art).

Writes content/sprites/<name>.png. Glyph icons are white on transparent so that a UI Image's
colour tints them; the coin, the badge, the creature pictures and the achievement medals carry
their own colours. `icongen.py --check` redraws into memory and exits 1 (listing the files) when
the committed files differ; the test suite runs it.

Every shape is drawn with 3x3 supersampling per pixel, so edges are smooth and the output is the
same on every machine (integer arithmetic on the final bytes, no platform fonts).
"""

import argparse
import math
import os
import struct
import sys
import zlib

SS = 3  # samples per pixel side


class Canvas:
    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, inside, color, bbox=None):
        """Blends color over every pixel, weighted by the fraction of its samples for which
        inside(x, y) holds (x, y in pixel units, y down)."""
        r, g, b, a = color
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        ss = self.ss
        offs = [(i + 0.5) / ss for i in range(ss)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for oy in offs:
                    for ox in offs:
                        if inside(x + ox, y + oy):
                            n += 1
                if n == 0:
                    continue
                k = a * n / (ss * ss)
                p = self.px[y * self.w + x]
                out_a = k + p[3] * (1 - k)
                if out_a <= 0:
                    continue
                for c, v in enumerate((r, g, b)):
                    p[c] = (v * k + p[c] * p[3] * (1 - k)) / out_a
                p[3] = out_a

    def circle(self, cx, cy, rad, color, inner=0.0):
        self.fill(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad, color,
                  (cx - rad, cy - rad, cx + rad, cy + rad))

    def rrect(self, x0, y0, x1, y1, rad, color):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            dx = max(x0 + rad - x, 0, x - (x1 - rad))
            dy = max(y0 + rad - y, 0, y - (y1 - rad))
            return dx * dx + dy * dy <= rad * rad
        self.fill(inside, color, (x0, y0, x1, y1))

    def poly(self, pts, color):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self.fill(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, ax, ay, bx, by, width, color):
        """A thick segment with round ends."""
        hw = width / 2
        vx, vy = bx - ax, by - ay
        ll = vx * vx + vy * vy or 1

        def inside(x, y):
            t = max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / ll))
            dx, dy = x - (ax + t * vx), y - (ay + t * vy)
            return dx * dx + dy * dy <= hw * hw
        self.fill(inside, color, (min(ax, bx) - hw, min(ay, by) - hw, max(ax, bx) + hw,
                                  max(ay, by) + hw))

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw += bytes(int(round(max(0, min(1, v)) * 255)) for v in p)

        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data +
                    struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8,
                                                                  6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


WHITE = (1, 1, 1, 1)
N = 64  # glyph icon size


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---- Glyphs (white, tinted by the Image colour) ------------------------------------------------

def icon_play(c):
    c.poly([(20, 12), (52, 32), (20, 52)], WHITE)


def icon_settings(c):
    for i in range(8):
        a = math.radians(i * 45)
        c.line(32 + 14 * math.cos(a), 32 + 14 * math.sin(a), 32 + 26 * math.cos(a),
               32 + 26 * math.sin(a), 10, WHITE)
    c.circle(32, 32, 20, WHITE, inner=8)


def icon_trophy(c):
    c.rrect(18, 8, 46, 34, 10, WHITE)
    c.circle(15, 18, 8, WHITE, inner=4)
    c.circle(49, 18, 8, WHITE, inner=4)
    c.rrect(28, 32, 36, 46, 2, WHITE)
    c.rrect(18, 46, 46, 56, 3, WHITE)


def icon_lock(c):
    c.circle(32, 24, 14, WHITE, inner=8)
    c.rrect(14, 26, 50, 56, 6, WHITE)
    c.circle(32, 40, 4, (0.2, 0.2, 0.2, 1))


def icon_star(c):
    c.poly(star_points(32, 34, 28, 12), WHITE)


def icon_more(c):
    for gx in (0, 1):
        for gy in (0, 1):
            c.rrect(10 + gx * 24, 10 + gy * 24, 30 + gx * 24, 30 + gy * 24, 5, WHITE)


def icon_video(c):
    c.rrect(6, 16, 44, 48, 6, WHITE)
    c.poly([(44, 32), (58, 20), (58, 44)], WHITE)
    c.poly([(20, 24), (32, 32), (20, 40)], (0.2, 0.2, 0.2, 1))


def icon_quit(c):
    c.fill(lambda x, y: 16 * 16 <= (x - 32) ** 2 + (y - 34) ** 2 <= 22 * 22 and
           not (y < 30 and abs(x - 32) < 10), WHITE, (8, 10, 56, 58))
    c.line(32, 8, 32, 30, 7, WHITE)


def icon_back(c):
    c.line(14, 32, 50, 32, 9, WHITE)
    c.line(14, 32, 30, 16, 9, WHITE)
    c.line(14, 32, 30, 48, 9, WHITE)


def icon_next(c):
    c.poly([(22, 10), (46, 32), (22, 54), (16, 48), (33, 32), (16, 16)], WHITE)


def icon_prev(c):
    c.poly([(42, 10), (18, 32), (42, 54), (48, 48), (31, 32), (48, 16)], WHITE)


def icon_check(c):
    c.line(14, 34, 27, 47, 9, WHITE)
    c.line(27, 47, 51, 18, 9, WHITE)


def icon_cart(c):
    c.poly([(8, 12), (16, 12), (22, 40), (50, 40), (56, 18), (18, 18), (17, 14)], WHITE)
    c.circle(24, 50, 5, WHITE)
    c.circle(46, 50, 5, WHITE)


def icon_sound(c):
    c.poly([(8, 24), (20, 24), (34, 12), (34, 52), (20, 40), (8, 40)], WHITE)
    c.fill(lambda x, y: x > 38 and 12 * 12 <= (x - 34) ** 2 + (y - 32) ** 2 <= 17 * 17, WHITE,
           (38, 14, 52, 50))
    c.fill(lambda x, y: x > 38 and 21 * 21 <= (x - 34) ** 2 + (y - 32) ** 2 <= 26 * 26, WHITE,
           (38, 5, 61, 59))


def icon_globe(c):
    c.circle(32, 32, 26, WHITE, inner=21)
    c.fill(lambda x, y: ((x - 32) / 11) ** 2 + ((y - 32) / 25) ** 2 <= 1 and
           ((x - 32) / 7) ** 2 + ((y - 32) / 22) ** 2 >= 1, WHITE, (20, 6, 44, 58))
    c.line(8, 32, 56, 32, 4, WHITE)
    c.line(12, 20, 52, 20, 3, WHITE)
    c.line(12, 44, 52, 44, 3, WHITE)


def icon_creature(c):
    # a jaw with teeth: the creature store
    c.rrect(8, 14, 56, 30, 8, WHITE)
    c.rrect(8, 36, 56, 50, 7, WHITE)
    for i in range(5):
        x = 14 + i * 9
        c.poly([(x, 29), (x + 6, 29), (x + 3, 36)], WHITE)


def icon_chase(c):
    # two arrows chasing
    c.poly([(6, 24), (30, 24), (30, 14), (46, 32), (30, 50), (30, 40), (6, 40)], WHITE)
    c.poly([(40, 20), (58, 32), (40, 44)], WHITE)


def icon_escape(c):
    # a running figure's door
    c.rrect(10, 8, 40, 56, 3, WHITE)
    c.rrect(15, 13, 35, 56, 2, (0.2, 0.2, 0.2, 1))
    c.poly([(38, 32), (50, 22), (50, 28), (60, 28), (60, 36), (50, 36), (50, 42)], WHITE)


GLYPHS = dict(icon_play=icon_play, icon_settings=icon_settings, icon_trophy=icon_trophy,
              icon_lock=icon_lock, icon_star=icon_star, icon_more=icon_more,
              icon_video=icon_video, icon_quit=icon_quit, icon_back=icon_back,
              icon_next=icon_next, icon_prev=icon_prev, icon_check=icon_check,
              icon_cart=icon_cart, icon_sound=icon_sound, icon_globe=icon_globe,
              icon_creature=icon_creature, icon_chase=icon_chase, icon_escape=icon_escape)


# ---- Coloured pictures --------------------------------------------------------------------------

def coin(c):
    c.circle(32, 32, 28, hexc("#b8860b"))
    c.circle(32, 32, 24, hexc("#ffd54f"))
    c.circle(32, 32, 17, hexc("#ffb300"), inner=14)
    c.poly(star_points(32, 33, 10, 4.5), hexc("#fff8e1"))


def gem(c):
    c.poly([(16, 10), (48, 10), (60, 26), (32, 58), (4, 26)], hexc("#00838f"))
    c.poly([(20, 14), (44, 14), (54, 26), (32, 52), (10, 26)], hexc("#26c6da"))
    c.poly([(20, 14), (44, 14), (38, 26), (26, 26)], hexc("#b2ebf2"))


def badge(c):
    c.circle(32, 32, 30, hexc("#ffffff"))
    c.circle(32, 32, 26, hexc("#e53935"))


def panel(c):
    c.rrect(0, 0, c.w, c.h, 28, hexc("#102a36", 0.94))
    c.rrect(5, 5, c.w - 5, c.h - 5, 24, hexc("#1c3f4f", 0.94))


def card(c):
    c.rrect(0, 0, c.w, c.h, 18, hexc("#ffffff"))


def tab_on(c):
    c.rrect(0, 0, c.w, c.h, 14, hexc("#ffffff"))


def tab_off(c):
    c.rrect(0, 0, c.w, c.h, 14, hexc("#ffffff", 0.25))


def glow(c):
    # soft round light behind the title and the showcase
    def inside_ring(k):
        return lambda x, y: (x - 64) ** 2 + (y - 64) ** 2 <= (60 - k * 6) ** 2
    for k in range(10):
        c.fill(inside_ring(k), (1, 1, 1, 0.08))


# The app's icon for the home screen (the web page's manifest and favicon): white jaws with
# teeth on the loading bar's red, drawn on a 64-unit grid and scaled to the icon's size.
def app_icon(c):
    k = c.w / 64.0
    c.rrect(0, 0, c.w, c.h, 14 * k, hexc("#c62828"))
    c.circle(32 * k, 32 * k, 27 * k, hexc("#e65100"))
    white = hexc("#ffffff")
    c.rrect(12 * k, 17 * k, 52 * k, 27 * k, 5 * k, white)
    c.rrect(12 * k, 37 * k, 52 * k, 47 * k, 5 * k, white)
    for i in range(5):
        x = 14 * k + i * 8 * k
        c.poly([(x, 26 * k), (x + 6 * k, 26 * k), (x + 3 * k, 34 * k)], white)
        c.poly([(x + 4 * k, 38 * k), (x + 10 * k, 38 * k), (x + 7 * k, 31 * k)], white)
    c.circle(46 * k, 21 * k, 2.5 * k, hexc("#212121"))


# Creature pictures for the store: a side view on a sky-and-grass card.
def creature_card(c, draw):
    c.rrect(0, 0, 128, 96, 16, hexc("#81d4fa"))

    def grass(x, y):
        dx = max(16 - x, 0, x - 112)
        dy = max(0, y - 80)
        return y > 70 and dx * dx + dy * dy <= 16 * 16
    c.fill(grass, hexc("#7cb342"), (0, 70, 128, 96))
    draw(c)


def dino_side(c, body, dark):
    c.poly([(10, 66), (40, 50), (44, 60)], body)                     # tail
    c.fill(lambda x, y: ((x - 58) / 24) ** 2 + ((y - 52) / 15) ** 2 <= 1, body, (34, 37, 82, 67))
    c.rrect(70, 22, 104, 42, 6, body)                                  # head
    c.rrect(74, 40, 102, 47, 3, dark)                                  # jaw
    c.line(72, 44, 66, 36, 10, body)                                   # neck
    c.rrect(50, 60, 58, 82, 3, dark)
    c.rrect(62, 60, 70, 82, 3, dark)
    c.line(74, 52, 82, 58, 4, dark)                                    # arm
    c.circle(94, 28, 3, hexc("#ffeb3b"))


def detail_dinosaur(c):
    creature_card(c, lambda c: dino_side(c, hexc("#4caf50"), hexc("#2e7d32")))


def detail_dinosaur2(c):
    creature_card(c, lambda c: dino_side(c, hexc("#ef6c00"), hexc("#bf360c")))


def detail_crocodile(c):
    def draw(c):
        c.poly([(6, 72), (40, 62), (40, 72)], hexc("#33691e"))
        c.rrect(34, 58, 92, 74, 7, hexc("#33691e"))
        c.poly([(88, 60), (122, 64), (122, 68), (88, 70)], hexc("#558b2f"))
        c.poly([(88, 70), (120, 70), (118, 74), (88, 74)], hexc("#1b5e20"))
        for x in (44, 58, 72):
            c.rrect(x, 70, x + 6, 80, 2, hexc("#1b5e20"))
        c.circle(92, 59, 3, hexc("#ffeb3b"))
    creature_card(c, draw)


def detail_snake(c):
    def draw(c):
        for i in range(9):
            x = 16 + i * 10
            y = 66 + 8 * math.sin(i * 0.9)
            c.circle(x, y, 8 - i * 0.2 if i < 8 else 9, hexc("#8e24aa" if i % 2 else "#ab47bc"))
        c.circle(106, 62, 10, hexc("#7b1fa2"))
        c.circle(109, 58, 2.5, hexc("#ffeb3b"))
        c.line(116, 64, 124, 66, 2, hexc("#e53935"))
    creature_card(c, draw)


# Achievement medals: a ribbon and a disc with a symbol, grey until complete.
def medal(symbol, done):
    def draw(c):
        ribbon = hexc("#1e88e5") if done else hexc("#78909c")
        c.poly([(20, 4), (30, 4), (36, 30), (26, 30)], ribbon)
        c.poly([(44, 4), (34, 4), (28, 30), (38, 30)], ribbon)
        c.circle(32, 40, 20, hexc("#b8860b") if done else hexc("#546e7a"))
        c.circle(32, 40, 16, hexc("#ffd54f") if done else hexc("#90a4ae"))
        symbol(c, hexc("#fff8e1") if done else hexc("#cfd8dc"))
    return draw


def sym_jaw(c, col):
    c.rrect(22, 32, 42, 38, 3, col)
    c.rrect(22, 42, 42, 48, 3, col)
    for i in range(3):
        c.poly([(24 + i * 6, 37), (29 + i * 6, 37), (26.5 + i * 6, 42)], col)


def sym_star(c, col):
    c.poly(star_points(32, 41, 11, 5), col)


def sym_flag(c, col):
    c.line(26, 30, 26, 52, 3, col)
    c.poly([(27, 30), (42, 35), (27, 41)], col)


def sym_coin(c, col):
    c.circle(32, 40, 9, col, inner=6)
    c.rrect(31, 35, 33, 45, 1, col)


def sym_crown(c, col):
    c.poly([(22, 48), (22, 34), (27, 40), (32, 31), (37, 40), (42, 34), (42, 48)], col)


ACHIEVEMENT_SYMBOLS = dict(kill=sym_jaw, level=sym_flag, stars=sym_star, gold=sym_coin,
                           creature=sym_crown)


def sprites():
    """{name: (width, height, draw function)} of every sprite."""
    out = {name: (N, N, fn) for name, fn in GLYPHS.items()}
    out.update(coin=(N, N, coin), gem=(N, N, gem), badge=(N, N, badge),
               panel=(256, 192, panel), tab_on=(128, 48, tab_on), tab_off=(128, 48, tab_off), card=(96, 96, card), glow=(128, 128, glow),
               detail_dinosaur=(128, 96, detail_dinosaur),
               detail_crocodile=(128, 96, detail_crocodile),
               detail_snake=(128, 96, detail_snake),
               detail_dinosaur2=(128, 96, detail_dinosaur2))
    # One sample per pixel at 512: smooth enough at that size, and fast to redraw.
    out.update(app_icon_192=(192, 192, app_icon), app_icon_512=(512, 512, app_icon, 1))
    for key, sym in ACHIEVEMENT_SYMBOLS.items():
        out["ach_%s_done" % key] = (N, N, medal(sym, True))
        out["ach_%s" % key] = (N, N, medal(sym, False))
    return out


def generate():
    files = {}
    for name, (w, h, draw, *ss) in sorted(sprites().items()):
        c = Canvas(w, h, *ss)
        draw(c)
        files["sprites/%s.png" % name] = c.png()
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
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
        print("Drawn icons differ from the committed files (run tools/icons/icongen.py):")
        for rel in stale:
            print("  " + rel)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
