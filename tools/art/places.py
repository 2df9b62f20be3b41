"""Buildings, props, trees, rocks, water and the showroom set, built in headless Blender and
exported to content/models/<name>.glb.

    blender -b --factory-startup --python tools/art/places.py -- OUT_DIR [NAME ...]

These are still models (no skin, no clips), boxes and prisms modelled from code with flat
faces. Each is drawn in a unit box: x and z from -0.5 to 0.5, y from 0 to 1 (logs and pipes, which
lie on their side, from -0.5 to 0.5 on every axis), so that the level generator scales it to the
collider box it stands in (ModelRenderer.scale). Each model is drawn at a typical size in
metres, where its windows, planks and tiles get their density, and then divided by the extent
of its faces.

Materials: at most three per model (one draw call each): "<name>_tint" (the walls or the body,
coloured by the scene's tint, so one model serves every wall colour of a kind), "<name>_roof" and
"<name>_trim" (vertex colours only). Textures are small tiles (64 x 64) repeated over the faces.
The water surface's material is named "<name>_water": the renderer moves its vertices in waves.
"""

import math
import os
import random
import sys

import bpy
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import srgb  # noqa: E402

TILE = 64


# --- Textures (tiles repeated by the UVs, which are in metres / tile size) -----------------

def tex_windows(name, frame=0.9, glass=(0.18, 0.3, 0.45), floors=1):
    """One window per tile on a light wall (the wall takes the tint)."""
    def px(x, y):
        u, v = x / TILE, y / TILE
        fu, fv = abs(u - 0.5), v % (1.0 / floors) * floors
        if fu < 0.22 and 0.3 < fv < 0.82:
            if fu > 0.19 or fv < 0.34 or fv > 0.78 or abs(u - 0.5) < 0.015:
                return (frame, frame, frame)
            g = 1.0 + 0.35 * (fv - 0.3)
            return tuple(c * g for c in glass)
        if fu < 0.26 and 0.24 < fv < 0.3:
            return (0.75, 0.75, 0.75)
        n = 0.93 + 0.05 * ((x * 7 + y * 13) % 5) / 4
        return (n, n, n)
    return rig.texture(name, TILE, px)


def tex_curtain(name):
    """Glass curtain wall: panels with light mullions, a spandrel band per floor."""
    def px(x, y):
        u, v = x / TILE, y / TILE
        if v < 0.18:
            return (0.85, 0.85, 0.85)
        if abs(u - 0.5) < 0.03 or u < 0.03 or u > 0.97:
            return (0.8, 0.8, 0.82)
        s = 0.25 + 0.25 * (v - 0.18) + (0.08 if u > 0.5 else 0.0)
        return (s * 0.8, s * 1.05, s * 1.3)
    return rig.texture(name, TILE, px)


def tex_roof(name):
    """Rows of overlapping tiles."""
    def px(x, y):
        row = y // 8
        ox = (x + (4 if row % 2 else 0)) % 8
        shade = 1.0 - 0.35 * ((y % 8) / 8) ** 2
        if ox == 0:
            shade *= 0.7
        return (shade, shade, shade)
    return rig.texture(name, TILE, px)


def tex_planks(name, seed=3):
    rng = random.Random(seed)
    tone = [rng.uniform(0.82, 1.0) for _ in range(8)]

    def px(x, y):
        board = y // 8
        if y % 8 == 0:
            return (0.45, 0.45, 0.45)
        g = tone[board] * (0.94 + 0.06 * math.sin(x * 0.7 + board * 2.1))
        if (x + board * 23) % 64 == 0:
            g *= 0.6
        return (g, g, g)
    return rig.texture(name, TILE, px)


def tex_ribs(name):
    """Corrugated metal: vertical ribs."""
    def px(x, y):
        g = 0.78 + 0.22 * math.cos(x / TILE * 2 * math.pi * 8)
        return (g, g, g)
    return rig.texture(name, TILE, px)


def tex_leaves(name, seed=5):
    rng = random.Random(seed)
    blobs = [(rng.uniform(0, TILE), rng.uniform(0, TILE), rng.uniform(4, 9)) for _ in range(40)]

    def px(x, y):
        g = 0.78
        for bx, by, r in blobs:
            dx = min(abs(x - bx), TILE - abs(x - bx))
            dy = min(abs(y - by), TILE - abs(y - by))
            if dx * dx + dy * dy < r * r:
                g = 0.78 + 0.22 * (1 - (dx * dx + dy * dy) / (r * r))
        return (g, g, g)
    return rig.texture(name, TILE, px)


def tex_rock(name, seed=9):
    rng = random.Random(seed)
    cells = [(rng.uniform(0, TILE), rng.uniform(0, TILE), rng.uniform(0.8, 1.0)) for _ in range(24)]

    def px(x, y):
        best, second, shade = 1e9, 1e9, 1.0
        for cx, cy, s in cells:
            dx = min(abs(x - cx), TILE - abs(x - cx))
            dy = min(abs(y - cy), TILE - abs(y - cy))
            d = dx * dx + dy * dy
            if d < best:
                best, second, shade = d, best, s
            elif d < second:
                second = d
        edge = math.sqrt(second) - math.sqrt(best)
        g = shade * (0.7 if edge < 1.2 else 1.0)
        return (g, g, g)
    return rig.texture(name, TILE, px)


# --- Geometry ------------------------------------------------------------------------------

class Kit:
    """Flat-shaded faces in game coordinates (metres): each face has its own vertices, a
    material slot, a colour and UVs projected from its plane in metres / tile."""

    def __init__(self, name):
        self.name = name
        self.faces = []  # (points, normal, slot, colour, tile)

    def face(self, pts, normal, slot, colour, tile=1.0):
        self.faces.append(([Vector(p) for p in pts], Vector(normal).normalized(), slot,
                           colour, tile))

    def quad_box(self, c, s, slot, colour, tile=1.0, top=True, bottom=False, sides=True,
                 top_slot=None, top_colour=None):
        x, y, z = c
        hx, hy, hz = s[0] / 2, s[1] / 2, s[2] / 2
        P = lambda a, b, d: (x + a * hx, y + b * hy, z + d * hz)
        if sides:
            self.face([P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)], (0, 0, 1), slot,
                      colour, tile)
            self.face([P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1)], (0, 0, -1), slot,
                      colour, tile)
            self.face([P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1)], (1, 0, 0), slot,
                      colour, tile)
            self.face([P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)], (-1, 0, 0), slot,
                      colour, tile)
        if top:
            self.face([P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1)], (0, 1, 0),
                      slot if top_slot is None else top_slot,
                      colour if top_colour is None else top_colour, tile)
        if bottom:
            self.face([P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)], (0, -1, 0), slot,
                      colour, tile)

    def gable(self, c, w, d, h, slot, colour, gable_slot, gable_colour, tile=1.0,
              overhang=0.4):
        """A pitched roof over a w x d footprint centred at c (its eaves), ridge along x."""
        x, y, z = c
        hw, hd = w / 2 + overhang, d / 2 + overhang
        ridge = (y + h)
        for sz in (1, -1):
            a = (x - hw, y - 0.1, z + sz * hd)
            b = (x + hw, y - 0.1, z + sz * hd)
            r1 = (x + hw, ridge, z)
            r0 = (x - hw, ridge, z)
            n = (0, hd, sz * h) if sz > 0 else (0, hd, -h)
            self.face([a, b, r1, r0] if sz > 0 else [b, a, r0, r1], (0, n[1], n[2]), slot,
                      colour, tile)
        for sx in (1, -1):
            gx = x + sx * w / 2
            self.face([(gx, y, z + d / 2), (gx, y, z - d / 2), (gx, ridge - 0.05, z)],
                      (sx, 0, 0), gable_slot, gable_colour, tile)

    def cylinder(self, c, r, h, slot, colour, segments=8, tile=1.0, top=True, bottom=False,
                 r_top=None, top_colour=None, axis="y"):
        x, y, z = c
        rt = r if r_top is None else r_top
        ring = [(math.cos(2 * math.pi * k / segments), math.sin(2 * math.pi * k / segments))
                for k in range(segments)]

        def at(u, v, t, rad):
            if axis == "y":
                return (x + u * rad, y + t, z + v * rad)
            return (x + u * rad, y + v * rad, z + t)  # along z
        up = (0, 1, 0) if axis == "y" else (0, 0, 1)
        for k in range(segments):
            (u0, v0), (u1, v1) = ring[k], ring[(k + 1) % segments]
            um, vm = (u0 + u1) / 2, (v0 + v1) / 2
            n = (um, (r - rt) / max(h, 1e-6), vm) if axis == "y" else (um, vm, (r - rt) / h)
            if rt > 1e-4:
                self.face([at(u0, v0, 0, r), at(u1, v1, 0, r), at(u1, v1, h, rt),
                           at(u0, v0, h, rt)], n, slot, colour, tile)
            else:
                self.face([at(u0, v0, 0, r), at(u1, v1, 0, r), at(0, 0, h, 0)], n, slot,
                          colour, tile)
        if top and rt > 1e-4:
            self.face([at(u, v, h, rt) for u, v in ring], up, slot,
                      colour if top_colour is None else top_colour, tile)
        if bottom:
            self.face([at(u, v, 0, r) for u, v in reversed(ring)],
                      tuple(-a for a in up), slot, colour, tile)

    def blob(self, c, s, slot, colour, tile=1.0, seed=1, rough=0.12, rings=4, segments=7):
        """A lumpy ellipsoid (tree crowns, rocks, hedges): a low sphere with seeded jitter."""
        rng = random.Random(seed)
        grid = []
        for i in range(rings + 1):
            t = math.pi * i / rings
            row = []
            for k in range(segments):
                a = 2 * math.pi * (k + (0.5 if i % 2 else 0)) / segments
                j = 1.0 + (rng.uniform(-rough, rough) if 0 < i < rings else 0)
                row.append(Vector((c[0] + s[0] / 2 * math.sin(t) * math.cos(a) * j,
                                   c[1] + s[1] / 2 * math.cos(t) * j,
                                   c[2] + s[2] / 2 * math.sin(t) * math.sin(a) * j)))
            grid.append(row)
        centre = Vector(c)
        for i in range(rings):
            for k in range(segments):
                a, b = grid[i][k], grid[i][(k + 1) % segments]
                cc, d = grid[i + 1][(k + 1) % segments], grid[i + 1][k]
                for tri in ([a, b, cc], [a, cc, d]):
                    if (tri[0] - tri[1]).length < 1e-6 or (tri[1] - tri[2]).length < 1e-6 or \
                            (tri[0] - tri[2]).length < 1e-6:
                        continue
                    mid = (tri[0] + tri[1] + tri[2]) / 3
                    self.face(tri, mid - centre, slot, colour, tile)

    def build(self, materials, centred=False, metres=False):
        """The Blender object: vertices divided by the faces' extent (the unit box), faces
        wound to their normals, UVs from each face's plane in metres."""
        verts, polys, info = [], [], []
        # The faces' own extent is the box they fill: the model then fits its collider exactly
        # (eaves, awnings and porches included), whatever the design size was.
        allp = [p for f in self.faces for p in f[0]]
        floor = -max(abs(p.y) for p in allp) if centred else min(0.0, min(p.y for p in allp))
        design = (2 * max(abs(p.x) for p in allp),
                  (-2 * floor) if centred else max(p.y for p in allp) - floor,
                  2 * max(abs(p.z) for p in allp))
        shift = floor + design[1] / 2 if centred else floor
        if metres:
            design, shift = (1.0, 1.0, 1.0), 0.0
        for pts, n, slot, colour, tile in self.faces:
            base = len(verts)
            if abs(n.y) > 0.7:
                t1, t2 = Vector((1, 0, 0)), Vector((0, 0, 1))
            else:
                t1 = Vector((0, 1, 0)).cross(n).normalized()
                t2 = Vector((0, 1, 0))
            uvs = [(p.dot(t1) / tile, p.dot(t2) / tile) for p in pts]
            scaled = [Vector((p.x / design[0], (p.y - shift) / design[1], p.z / design[2]))
                      for p in pts]
            bl = [rig.to_blender(p) for p in scaled]
            want = rig.to_blender(Vector((n.x / design[0], n.y / design[1], n.z / design[2])))
            got = (bl[1] - bl[0]).cross(bl[2] - bl[0])
            order = list(range(len(pts)))
            if got.dot(want) < 0:
                order.reverse()
            verts += [bl[i] for i in order]
            polys.append(list(range(base, base + len(pts))))
            info.append(([uvs[i] for i in order], slot, colour))
        mesh = bpy.data.meshes.new(self.name)
        mesh.from_pydata(verts, [], polys)
        obj = bpy.data.objects.new(self.name, mesh)
        bpy.context.collection.objects.link(obj)
        for m in materials:
            mesh.materials.append(m)
        uv = mesh.uv_layers.new(name="UVMap")
        col = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
        mesh.color_attributes.active_color = col
        for poly, (uvs, slot, colour) in zip(mesh.polygons, info):
            poly.material_index = slot
            for li, (u, v) in zip(poly.loop_indices, uvs):
                uv.data[li].uv = (u, v)
            for vi in poly.vertices:
                col.data[vi].color = (colour[0], colour[1], colour[2], 1.0)
        mesh.validate()
        return obj


def materials(name, wall_tex=None, roof_tex=None, tinted=True):
    """The model's three slots: 0 walls/body (tinted), 1 roof, 2 trim."""
    return [rig.material(name + ("_tint" if tinted else "_body"), wall_tex),
            rig.material(name + "_roof", roof_tex), rig.material(name + "_trim")]


WHITE = (1.0, 1.0, 1.0)
DOOR = srgb("#5d4037")
GLASS = srgb("#3d5a78")
FRAME = srgb("#eceff1")
DARK = srgb("#37474f")


def finish(kit, mats, out_dir, centred=False, metres=False):
    kit.build(mats, centred, metres)
    rig.export(os.path.join(out_dir, kit.name + ".glb"))


# --- Buildings (footprint w x d, walls h, roof on top) ------------------------------------

def house(out_dir, name, w, d, h, roof_h, roof_colour, chimney=False, porch=False,
          planks=False, stilts=0.0, floors=1):
    rig.reset_scene()
    k = Kit(name)
    wall_tex = tex_planks(name + "_planks") if planks else tex_windows(name + "_win",
                                                                        floors=floors)
    mats = materials(name, wall_tex, tex_roof(name + "_tiles"))
    base = stilts
    wh = h - base
    k.quad_box((0, base + wh / 2, 0), (w, wh, d), 0, WHITE, tile=wh / floors if not planks
               else 2.0, top=False)
    k.gable((0, h, 0), w, d, roof_h, 1, srgb(roof_colour), 0, WHITE, tile=1.5)
    k.quad_box((0, base + 1.05, d / 2 + 0.06), (1.1, 2.1, 0.12), 2, DOOR)
    if planks:
        for sx in (-1, 1):
            k.quad_box((sx * w / 4, base + wh * 0.55, d / 2 + 0.05), (1.2, 1.0, 0.1), 2, GLASS)
    if chimney:
        k.quad_box((w * 0.28, h + roof_h * 0.6, -d * 0.15), (0.8, roof_h * 1.0, 0.8), 2,
                   srgb("#8d6e63"))
    if porch:
        k.quad_box((0, base + 2.3, d / 2 + 0.8), (2.6, 0.15, 1.6), 1, srgb(roof_colour))
        for sx in (-1, 1):
            k.quad_box((sx * 1.2, base + 1.15, d / 2 + 1.5), (0.15, 2.3, 0.15), 2, FRAME)
    if stilts > 0:
        for sx in (-1, 1):
            for sz in (-1, 1):
                k.quad_box((sx * (w / 2 - 0.3), stilts / 2, sz * (d / 2 - 0.3)),
                           (0.35, stilts, 0.35), 2, DOOR, top=False)
        k.quad_box((0, stilts / 2, d / 2 + 1.2), (1.2, 0.12, 2.4), 2, DOOR)
    finish(k, mats, out_dir)


def flat(out_dir, name, w, d, h, floor_h=3.0, tex="windows", roof_colour="#616161",
         awning=None, sign=None, chimney=False, big_door=False, parapet=0.5, balconies=False,
         setback=False):
    rig.reset_scene()
    k = Kit(name)
    wall_tex = {"windows": lambda: tex_windows(name + "_win"),
                "curtain": lambda: tex_curtain(name + "_glass"),
                "ribs": lambda: tex_ribs(name + "_ribs"),
                "planks": lambda: tex_planks(name + "_planks")}[tex]()
    mats = materials(name, wall_tex, tex_ribs(name + "_roofribs") if tex == "ribs" else None)
    top = h + parapet
    if setback:
        low = h * 0.6
        k.quad_box((0, low / 2, 0), (w, low, d), 0, WHITE, tile=floor_h, top=False)
        k.quad_box((0, low + 0.15, 0), (w, 0.3, d), 1, srgb(roof_colour), sides=True)
        k.quad_box((0, low + (h - low) / 2, 0), (w * 0.7, h - low, d * 0.7), 0, WHITE,
                   tile=floor_h, top=False)
        pw, pd = w * 0.7, d * 0.7
    else:
        k.quad_box((0, h / 2, 0), (w, h, d), 0, WHITE, tile=floor_h, top=False)
        pw, pd = w, d
    # Roof slab with a parapet rim.
    k.quad_box((0, h + 0.05, 0), (pw - 0.2, 0.1, pd - 0.2), 1, srgb(roof_colour), sides=False)
    if parapet > 0:
        for sx, sz, sw, sd in ((0, 1, pw, 0.3), (0, -1, pw, 0.3), (1, 0, 0.3, pd), (-1, 0, 0.3,
                                                                                     pd)):
            k.quad_box((sx * (pw / 2 - 0.15), h + parapet / 2, sz * (pd / 2 - 0.15)),
                       (sw, parapet, sd), 2, srgb("#bdbdbd"))
    if big_door:
        k.quad_box((0, h * 0.3, d / 2 + 0.05), (w * 0.45, h * 0.6, 0.1), 2, srgb("#546e7a"))
    else:
        k.quad_box((0, 1.1, d / 2 + 0.06), (1.6, 2.2, 0.12), 2, DOOR if tex != "curtain"
                   else GLASS)
    if awning:
        k.quad_box((0, 2.9, d / 2 + 0.7), (w * 0.8, 0.15, 1.4), 2, srgb(awning))
        k.quad_box((0, 2.75, d / 2 + 1.35), (w * 0.8, 0.35, 0.1), 2, WHITE)
    if sign:
        k.quad_box((0, h - 0.8, d / 2 + 0.15), (w * 0.6, 0.9, 0.2), 2, srgb(sign))
    if chimney:
        k.cylinder((w * 0.3, h, -d * 0.2), 0.7, top - h + 5.0, 2, srgb("#8d6e63"), segments=8)
        k.quad_box((-w * 0.2, h + 1.0, 0), (2.0, 2.0, 3.0), 2, srgb("#90a4ae"))
    if balconies:
        for f in range(1, int(h // floor_h)):
            k.quad_box((0, f * floor_h + 0.1, d / 2 + 0.5), (w * 0.9, 0.15, 1.0), 2, FRAME)
    if not setback and w > 12 and tex in ("windows", "curtain"):
        k.quad_box((w * 0.2, h + 1.2, d * 0.1), (2.5, 2.4, 2.5), 2, srgb("#9e9e9e"))
    finish(k, mats, out_dir)


def hangar(out_dir, name, w, d, h):
    rig.reset_scene()
    k = Kit(name)
    mats = materials(name, tex_ribs(name + "_ribs"), tex_ribs(name + "_roofribs"))
    k.quad_box((0, h / 2, 0), (w, h, d), 0, WHITE, tile=4.0, top=False)
    # Barrel roof along z over the walls, as a half cylinder.
    seg = 8
    r = w / 2
    for s in range(seg):
        a0, a1 = math.pi * s / seg, math.pi * (s + 1) / seg
        p = lambda a, zz: (r * math.cos(a), h + r * 0.5 * math.sin(a), zz)
        am = (a0 + a1) / 2
        k.face([p(a0, d / 2), p(a0, -d / 2), p(a1, -d / 2), p(a1, d / 2)],
               (math.cos(am), math.sin(am), 0), 1, srgb("#78909c"), tile=3.0)
    for sz in (1, -1):
        pts = [(r * math.cos(math.pi * s / seg), h + r * 0.5 * math.sin(math.pi * s / seg), sz * d / 2)
               for s in range(seg + 1)]
        k.face(pts, (0, 0, sz), 0, WHITE, tile=4.0)
    k.quad_box((0, h * 0.4, d / 2 + 0.05), (w * 0.7, h * 0.8, 0.1), 2, srgb("#546e7a"))
    finish(k, mats, out_dir)


def stand(out_dir, name, w, d, h):
    """Stadium stand: stepped seats rising to the back, a roof on posts."""
    rig.reset_scene()
    k = Kit(name)
    mats = materials(name, None, None)
    steps = 6
    for s in range(steps):
        sh = h * 0.7 * (s + 1) / steps
        z = d / 2 - (s + 0.5) * d / steps
        k.quad_box((0, sh / 2, z), (w, sh, d / steps), 0, WHITE, top=True,
                   top_colour=srgb(["#e53935", "#1e88e5"][s % 2]), top_slot=2)
    k.quad_box((0, h - 0.2, -d * 0.1), (w, 0.4, d * 0.9), 1, srgb("#37474f"))
    for sx in (-1, 0, 1):
        k.quad_box((sx * (w / 2 - 0.3), h / 2, -d / 2 + 0.3), (0.4, h, 0.4), 2, DARK, top=False)
    finish(k, mats, out_dir)


# --- Props (each the size of its collider; DESIGN is that size) ----------------------------

def prop_model(out_dir, name, design, build, wall_tex=None, centred=False, tinted=True):
    rig.reset_scene()
    k = Kit(name)
    mats = materials(name, wall_tex(name + "_tex") if wall_tex else None, None, tinted=tinted)
    build(k, *design)
    finish(k, mats, out_dir, centred=centred)


def p_bench(k, w, h, d):
    k.quad_box((0, 0.42, 0), (w, 0.08, d * 0.7), 0, WHITE, tile=0.5)
    k.quad_box((0, 0.7, -d * 0.4), (w, 0.35, 0.06), 0, WHITE, tile=0.5)
    for sx in (-1, 1):
        k.quad_box((sx * (w / 2 - 0.15), 0.2, 0), (0.08, 0.4, d * 0.7), 2, DARK)
        k.quad_box((sx * (w / 2 - 0.15), 0.6, -d * 0.4), (0.08, 0.5, 0.08), 2, DARK)


def p_bin(k, w, h, d):
    k.cylinder((0, 0, 0), w / 2 * 0.9, h * 0.9, 0, WHITE, segments=10, tile=0.3)
    k.cylinder((0, h * 0.9, 0), w / 2, h * 0.1, 2, DARK, segments=10)


def p_flowerbed(k, w, h, d):
    k.quad_box((0, h * 0.3, 0), (w, h * 0.6, d), 2, srgb("#8d6e63"), top=False)
    k.quad_box((0, h * 0.55, 0), (w * 0.9, 0.1, d * 0.9), 2, srgb("#5d4037"), sides=False)
    for i, (x, z) in enumerate(((-0.4, -0.4), (0.3, -0.3), (0, 0.1), (-0.35, 0.35), (0.35, 0.35))):
        k.blob((x * w * 0.8, h * 0.75, z * d * 0.8), (0.5, 0.45, 0.5), 0, WHITE, seed=i,
               rings=3, segments=5)


def p_haybale(k, w, h, d):
    k.cylinder((0, 0, 0), w / 2, h, 0, WHITE, segments=12, tile=0.5)


def p_fence(k, w, h, d):
    for i in range(5):
        x = -w / 2 + 0.1 + i * (w - 0.2) / 4
        k.quad_box((x, h / 2, 0), (0.12, h, d), 0, WHITE, tile=0.5)
    for y in (0.35, 0.75):
        k.quad_box((0, y * h, d * 0.2), (w, 0.12, d * 0.5), 0, WHITE, tile=0.5)


def p_crate(k, w, h, d):
    k.quad_box((0, h / 2, 0), (w, h, d), 0, WHITE, tile=w)
    for sz in (1, -1):
        k.quad_box((0, h / 2, sz * (d / 2 + 0.02)), (w, 0.14, 0.04), 2, srgb("#8d6e63"))
    for sx in (1, -1):
        k.quad_box((sx * (w / 2 + 0.02), h / 2, 0), (0.04, 0.14, d), 2, srgb("#8d6e63"))


def p_mailbox(k, w, h, d):
    k.quad_box((0, h * 0.35, 0), (0.12, h * 0.7, 0.12), 2, DARK)
    k.quad_box((0, h * 0.8, 0), (w, h * 0.3, d), 0, WHITE)
    k.quad_box((w / 2 + 0.02, h * 0.85, 0), (0.04, 0.2, 0.06), 2, srgb("#e53935"))


def p_hedge(k, w, h, d):
    for i in range(3):
        k.blob(((i - 1) * w / 3, h / 2, 0), (w / 2.4, h, d), 0, WHITE, seed=11 + i, rings=3,
               segments=6)


def p_stall(k, w, h, d):
    k.quad_box((0, 0.5, 0), (w, 1.0, d), 0, WHITE, tile=1.0)
    for sx in (-1, 1):
        for sz in (-1, 1):
            k.quad_box((sx * (w / 2 - 0.1), 1.6, sz * (d / 2 - 0.1)), (0.1, 1.2, 0.1), 2, DARK)
    k.gable((0, 2.2, 0), w, d, 0.4, 2, srgb("#fafafa"), 2, srgb("#fafafa"), overhang=0.2)
    for i, c in enumerate(("#e53935", "#fdd835", "#43a047", "#fb8c00")):
        k.blob((-w * 0.35 + i * w * 0.23, 1.1, d * 0.15), (0.5, 0.3, 0.5), 2, srgb(c), seed=i,
               rings=3, segments=5)


def p_barrel(k, w, h, d):
    k.cylinder((0, 0, 0), w * 0.42, h * 0.5, 0, WHITE, segments=10, r_top=w / 2, tile=0.4,
               top=False)
    k.cylinder((0, h * 0.5, 0), w / 2, h * 0.5, 0, WHITE, segments=10, r_top=w * 0.42,
               tile=0.4)
    for y in (0.15, 0.5, 0.85):
        k.cylinder((0, y * h - 0.04, 0), w / 2 * (0.95 if y != 0.5 else 1.02), 0.08, 2, DARK,
                   segments=10, top=False)


def p_lamp(k, w, h, d):
    k.cylinder((0, 0, 0), w * 0.5, 0.4, 2, DARK, segments=6)
    k.cylinder((0, 0.4, 0), w * 0.22, h - 0.9, 0, WHITE, segments=6)
    k.quad_box((0, h - 0.35, 0), (w * 1.6, 0.7, w * 1.6), 2, srgb("#fff59d"))
    k.cylinder((0, h - 0.05, 0), w * 1.1, 0.05, 2, DARK, segments=6, r_top=0.02)


def p_fountain(k, w, h, d):
    k.cylinder((0, 0, 0), w / 2, h * 0.45, 0, WHITE, segments=12, top=False, tile=0.6)
    k.cylinder((0, h * 0.3, 0), w / 2 * 0.9, 0.02, 2, srgb("#4fc3f7"), segments=12)
    k.cylinder((0, 0, 0), w * 0.1, h * 0.85, 0, WHITE, segments=8)
    k.cylinder((0, h * 0.85, 0), w * 0.22, h * 0.08, 0, WHITE, segments=8)
    k.blob((0, h * 0.95, 0), (w * 0.18, h * 0.12, w * 0.18), 2, srgb("#81d4fa"), seed=2,
           rings=3, segments=6)


def p_bollard(k, w, h, d):
    k.cylinder((0, 0, 0), w / 2 * 0.8, h * 0.85, 0, WHITE, segments=8)
    k.cylinder((0, h * 0.85, 0), w / 2 * 0.8, h * 0.15, 0, WHITE, segments=8, r_top=w * 0.2)
    k.cylinder((0, h * 0.6, 0), w / 2 * 0.84, 0.1, 2, srgb("#fdd835"), segments=8, top=False)


def p_tent(k, w, h, d):
    k.cylinder((0, 0, 0), w / 2, h, 0, WHITE, segments=6, r_top=0.0, tile=1.0)
    k.face([(-0.4, 0, w * 0.433 + 0.01), (0.4, 0, w * 0.433 + 0.01), (0, h * 0.55, w * 0.2)],
           (0, 0.3, 1), 2, srgb("#4e342e"))


def p_campfire(k, w, h, d):
    for i in range(7):
        a = 2 * math.pi * i / 7
        k.blob((math.cos(a) * w * 0.4, h * 0.25, math.sin(a) * w * 0.4), (0.3, h * 0.5, 0.3),
               2, srgb("#9e9e9e"), seed=30 + i, rings=2, segments=5)
    k.quad_box((0, h * 0.3, 0), (w * 0.7, 0.14, 0.14), 0, WHITE)
    k.quad_box((0, h * 0.42, 0), (0.14, 0.14, w * 0.7), 0, WHITE)
    k.cylinder((0, h * 0.3, 0), w * 0.2, h * 1.2, 2, srgb("#ff9800"), segments=6, r_top=0.0)
    k.cylinder((0.1, h * 0.3, 0.05), w * 0.12, h * 1.6, 2, srgb("#ffeb3b"), segments=5,
               r_top=0.0)


def p_log(k, w, h, d):
    # Built lying along y (the prop's own axis, turned to the ground by the scene), centred.
    k.cylinder((0, -h / 2, 0), w / 2, h, 0, WHITE, segments=8, bottom=True, tile=0.8,
               top_colour=srgb("#d7b98e"))


def p_barrier(k, w, h, d):
    k.quad_box((0, h * 0.65, 0), (w, h * 0.3, d * 0.3), 0, WHITE, tile=w / 3)
    for sx in (-1, 1):
        k.quad_box((sx * (w / 2 - 0.2), h * 0.25, 0), (0.15, h * 0.5, d), 2, DARK)
        k.quad_box((sx * (w / 2 - 0.2), h * 0.65, 0), (0.12, h * 0.7, 0.12), 2, DARK)
    for i in range(3):
        k.quad_box(((i - 1) * w / 3, h * 0.65, d * 0.16), (w / 6, h * 0.3, 0.02), 2,
                   srgb("#e53935"))


def p_pump(k, w, h, d):
    k.quad_box((0, 0.1, 0), (w * 1.2, 0.2, d * 1.2), 2, srgb("#9e9e9e"))
    k.quad_box((0, h * 0.45, 0), (w, h * 0.7, d * 0.7), 0, WHITE)
    k.quad_box((0, h * 0.9, 0), (w, h * 0.2, d * 0.8), 2, FRAME)
    k.quad_box((0, h * 0.6, d * 0.36), (w * 0.6, h * 0.2, 0.04), 2, srgb("#263238"))
    k.quad_box((w * 0.55, h * 0.45, 0), (0.1, 0.5, 0.1), 2, DARK)


def p_kiosk(k, w, h, d):
    k.quad_box((0, h * 0.35, 0), (w, h * 0.7, d), 0, WHITE)
    k.quad_box((0, h * 0.55, d / 2 + 0.02), (w * 0.7, h * 0.25, 0.04), 2, GLASS)
    k.quad_box((0, h * 0.85, 0), (w * 1.1, h * 0.3, d * 1.1), 2, srgb("#fafafa"))
    k.quad_box((0, h * 0.85, d * 0.55 + 0.02), (w * 0.9, h * 0.2, 0.04), 2, srgb("#fdd835"))


def p_container(k, w, h, d):
    k.quad_box((0, h / 2, 0), (w, h, d), 0, WHITE, tile=2.6)
    for sz in (1, -1):
        k.quad_box((0, h / 2, sz * (d / 2 + 0.02)), (w * 0.95, h * 0.95, 0.04), 2,
                   srgb("#9e9e9e"))


def p_pipe(k, w, h, d):
    k.cylinder((0, -h / 2, 0), w / 2, h, 0, WHITE, segments=10, bottom=True, tile=1.0)
    for y in (-0.45, 0.45):
        k.cylinder((0, y * h - 0.1, 0), w / 2 * 1.15, 0.2, 2, DARK, segments=10, bottom=True)


def p_parasol(k, w, h, d):
    k.cylinder((0, 0, 0), 0.05, h * 0.8, 2, FRAME, segments=4, top=False)
    k.cylinder((0, h * 0.7, 0), w / 2, h * 0.3, 0, WHITE, segments=8, r_top=0.0, bottom=True)


def p_deckchair(k, w, h, d):
    k.face([(-w / 2, 0.1, -d / 2), (w / 2, 0.1, -d / 2), (w / 2, h, d * 0.1),
            (-w / 2, h, d * 0.1)], (0, 1, -0.6), 0, WHITE, tile=0.5)
    k.face([(-w / 2, 0.3, d * 0.1), (w / 2, 0.3, d * 0.1), (w / 2, 0.3, d / 2),
            (-w / 2, 0.3, d / 2)], (0, 1, 0), 0, WHITE, tile=0.5)
    for sx in (-1, 1):
        k.quad_box((sx * w * 0.45, 0.15, 0), (0.05, 0.3, d * 0.9), 2, srgb("#a1887f"))


def p_sandbag(k, w, h, d):
    for row in range(2):
        n = 4 - row
        for i in range(n):
            x = (i - (n - 1) / 2) * w / 4
            k.blob((x, h * (0.25 + 0.5 * row), 0), (w / 4 * 1.05, h * 0.55, d * 0.95), 0,
                   WHITE, seed=40 + row * 5 + i, rough=0.05, rings=3, segments=6)


def p_wagon(k, w, h, d):
    k.quad_box((0, h * 0.55, 0), (w, h * 0.75, d), 0, WHITE, tile=2.0)
    k.quad_box((0, h * 0.95, 0), (w * 1.02, h * 0.06, d * 1.01), 2, DARK)
    k.quad_box((0, h * 0.12, 0), (w * 0.8, h * 0.1, d * 0.95), 2, DARK)
    for sz in (-0.35, 0.35):
        for sx in (-1, 1):
            k.cylinder((sx * w * 0.38, h * 0.12, sz * d), h * 0.12, 0.12, 2, srgb("#212121"),
                       segments=8, axis="z")


def p_planter(k, w, h, d):
    k.quad_box((0, h * 0.4, 0), (w, h * 0.8, d), 2, srgb("#9e9e9e"), top=False)
    k.quad_box((0, h * 0.75, 0), (w * 0.9, 0.05, d * 0.9), 2, srgb("#5d4037"), sides=False)
    k.blob((0, h * 0.95, 0), (w * 0.8, h * 0.6, d * 0.8), 0, WHITE, seed=7, rings=3,
           segments=6)


def p_cart(k, w, h, d):
    k.quad_box((0, h * 0.6, 0), (w, h * 0.45, d), 0, WHITE, tile=1.0)
    for sx in (-1, 1):
        k.cylinder((sx * (w / 2 + 0.06), h * 0.32, 0), h * 0.32, 0.1, 2, srgb("#4e342e"),
                   segments=8, axis="z")
    k.quad_box((0, h * 0.5, d / 2 + 0.6), (0.1, 0.1, 1.2), 2, srgb("#4e342e"))


PROPS = {
    # name: (size drawn at = the collider, builder, wall texture, centred)
    "bench": ((2.0, 0.9, 0.6), p_bench, tex_planks, False),
    "bin": ((0.6, 1.0, 0.6), p_bin, tex_ribs, False),
    "flowerbed": ((1.6, 0.6, 1.6), p_flowerbed, None, False),
    "haybale": ((1.6, 1.2, 1.6), p_haybale, tex_planks, False),
    "fence": ((3.0, 1.0, 0.15), p_fence, tex_planks, False),
    "crate": ((1.2, 1.2, 1.2), p_crate, tex_planks, False),
    "mailbox": ((0.4, 1.2, 0.4), p_mailbox, None, False),
    "hedge": ((3.0, 1.2, 1.0), p_hedge, tex_leaves, False),
    "stall": ((3.0, 2.2, 2.0), p_stall, tex_planks, False),
    "barrel": ((0.9, 1.2, 0.9), p_barrel, tex_planks, False),
    "lamp": ((0.25, 4.0, 0.25), p_lamp, None, False),
    "fountain": ((3.0, 1.0, 3.0), p_fountain, tex_rock, False),
    "bollard": ((0.6, 0.9, 0.6), p_bollard, None, False),
    "tent": ((3.0, 2.4, 3.0), p_tent, None, False),
    "campfire": ((1.2, 0.4, 1.2), p_campfire, tex_planks, False),
    "log": ((0.6, 3.0, 0.6), p_log, tex_planks, True),
    "barrier": ((3.0, 1.0, 0.5), p_barrier, None, False),
    "pump": ((1.0, 2.0, 1.0), p_pump, None, False),
    "kiosk": ((2.5, 2.5, 2.5), p_kiosk, tex_planks, False),
    "container": ((2.5, 2.6, 6.0), p_container, tex_ribs, False),
    "pipe": ((1.0, 6.0, 1.0), p_pipe, tex_ribs, True),
    "parasol": ((3.0, 0.8, 3.0), p_parasol, None, False),
    "deckchair": ((0.8, 0.5, 1.8), p_deckchair, None, False),
    "sandbag": ((2.5, 1.0, 1.0), p_sandbag, tex_planks, False),
    "wagon": ((3.0, 3.0, 10.0), p_wagon, tex_ribs, False),
    "planter": ((1.5, 0.8, 1.5), p_planter, tex_leaves, False),
    "cart": ((1.6, 1.2, 2.4), p_cart, tex_planks, False),
}


# --- Trees and rocks (designed 1 m tall: the scene scales them by the tree's height) -------

def tree_model(out_dir, name, kind, seed):
    rig.reset_scene()
    k = Kit(name)
    mats = [rig.material(name + "_leaves_tint", tex_leaves(name + "_leaves", seed)),
            rig.material(name + "_bark", tex_planks(name + "_bark", seed)),
            rig.material(name + "_trim")]
    bark = srgb("#6d4c41")
    if kind == "leafy":
        k.cylinder((0, 0, 0), 0.05, 0.5, 1, bark, segments=6, r_top=0.035, tile=0.2)
        k.blob((0, 0.72, 0), (0.62, 0.5, 0.62), 0, WHITE, seed=seed, tile=0.25)
        k.blob((0.13, 0.62, 0.1), (0.36, 0.3, 0.36), 0, WHITE, seed=seed + 1, tile=0.25)
    elif kind == "round":
        k.cylinder((0, 0, 0), 0.045, 0.45, 1, bark, segments=6, r_top=0.03, tile=0.2)
        for i, (x, y, z, s) in enumerate(((0, 0.68, 0, 0.5), (-0.15, 0.6, 0.08, 0.34),
                                          (0.14, 0.58, -0.08, 0.34), (0.02, 0.85, -0.03, 0.3))):
            k.blob((x, y, z), (s, s * 0.85, s), 0, WHITE, seed=seed + i, tile=0.25)
    elif kind == "pine":
        k.cylinder((0, 0, 0), 0.045, 0.3, 1, bark, segments=6, r_top=0.03, tile=0.2)
        for i, (y, r, hh) in enumerate(((0.2, 0.32, 0.4), (0.45, 0.25, 0.35), (0.68, 0.17,
                                                                               0.32))):
            k.cylinder((0, y, 0), r, hh, 0, WHITE, segments=7, r_top=0.0, bottom=True,
                       tile=0.25)
    elif kind == "palm":
        # A leaning trunk of rings and fronds drooping from the top.
        y, x = 0.0, 0.0
        for s in range(5):
            k.cylinder((x, y, 0), 0.045 - s * 0.004, 0.15, 1, bark, segments=6,
                       r_top=0.04 - s * 0.004, tile=0.1)
            y += 0.15
            x += 0.012 * s
        for f in range(7):
            a = 2 * math.pi * f / 7
            ca, sa = math.cos(a), math.sin(a)
            tip = (x + ca * 0.42, y - 0.12, sa * 0.42)
            mid = (x + ca * 0.22, y + 0.08, sa * 0.22)
            side = (-sa * 0.06, 0, ca * 0.06)
            base = (x, y + 0.02, 0)
            for a0, a1 in ((base, mid), (mid, tip)):
                k.face([a0, (a1[0] + side[0], a1[1], a1[2] + side[2]),
                        (a1[0] - side[0], a1[1], a1[2] - side[2])], (0, 1, 0), 0, WHITE,
                       tile=0.25)
        k.blob((x, y, 0), (0.08, 0.06, 0.08), 2, srgb("#6d4c41"), seed=seed, rings=3,
               segments=5)
    finish(k, mats, out_dir)


def rock_model(out_dir, name, seed):
    rig.reset_scene()
    k = Kit(name)
    mats = [rig.material(name + "_tint", tex_rock(name + "_stone", seed)),
            rig.material(name + "_roof"), rig.material(name + "_trim")]
    k.blob((0, 0.45, 0), (1.0, 0.9, 0.8), 0, WHITE, seed=seed, rough=0.22, rings=4,
           segments=7, tile=0.5)
    k.blob((0.3, 0.25, 0.2), (0.5, 0.5, 0.5), 0, WHITE, seed=seed + 3, rough=0.2, rings=3,
           segments=6, tile=0.5)
    finish(k, mats, out_dir)


# --- Water and the showroom set ------------------------------------------------------------

def water_model(out_dir, name, cells=12):
    """A flat grid one unit square (the scene scales it to the water's size); the renderer
    moves its vertices in waves (material "<name>_water")."""
    rig.reset_scene()
    mat = rig.material(name + "_water")
    mat.node_tree.nodes["Principled BSDF"].inputs["Roughness"].default_value = 0.2
    verts, polys = [], []
    for i in range(cells + 1):
        for j in range(cells + 1):
            verts.append(rig.to_blender((i / cells - 0.5, 0.0, j / cells - 0.5)))
    for i in range(cells):
        for j in range(cells):
            a = i * (cells + 1) + j
            polys.append([a, a + 1, a + cells + 2, a + cells + 1])
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], polys)
    mesh.materials.append(mat)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    for p in mesh.polygons:
        if rig.from_blender(p.normal)[1] < 0:
            p.flip()
    uv = mesh.uv_layers.new(name="UVMap")
    for p in mesh.polygons:
        for li in p.loop_indices:
            co = mesh.vertices[mesh.loops[li].vertex_index].co
            uv.data[li].uv = (co.x * 8, co.y * 8)
    col = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
    mesh.color_attributes.active_color = col
    deep, shallow = srgb("#1e88e5"), srgb("#4fc3f7")
    for v in mesh.vertices:
        x, _, z = rig.from_blender(v.co)
        t = max(abs(x), abs(z)) * 2
        c = tuple(a + (b - a) * t * t for a, b in zip(deep, shallow))
        col.data[v.index].color = (c[0], c[1], c[2], 1.0)
    rig.export(os.path.join(out_dir, name + ".glb"))


def showroom_set(out_dir, name):
    """The creature store's stage, in metres about the podium's centre (its top at 0.2, where
    the creature stands): a stone plinth 12 m across with a grass top, rocks and tufts around
    the rim."""
    rig.reset_scene()
    k = Kit(name)
    mats = [rig.material(name + "_tint", tex_rock(name + "_stone", 4)),
            rig.material(name + "_roof", tex_leaves(name + "_grass", 8)),
            rig.material(name + "_trim")]
    k.cylinder((0, -0.25, 0), 6.1, 0.37, 0, WHITE, segments=16, top=False, r_top=5.9, tile=1.0)
    k.cylinder((0, 0.12, 0), 5.9, 0.08, 1, srgb("#7cb342"), segments=16, r_top=5.8, tile=1.5)
    for i in range(7):
        a = 2 * math.pi * (i + 0.3) / 7
        s = 0.8 + 0.4 * (i % 3)
        k.blob((math.cos(a) * 5.0, 0.1 + s * 0.3, math.sin(a) * 5.0), (s * 1.2, s * 0.8, s),
               0, WHITE, seed=60 + i, rough=0.25, tile=0.6)
    for i in range(9):
        a = 2 * math.pi * (i + 0.75) / 9
        k.cylinder((math.cos(a) * 4.4, 0.18, math.sin(a) * 4.4), 0.3, 0.6, 2, srgb("#558b2f"),
                   segments=5, r_top=0.0)
    finish(k, mats, out_dir, metres=True)


def showroom_floor(out_dir, name):
    """The showroom's ground: a tiled stone floor (designed 20 x 0.2 x 20 m, tiled across
    the scene's floor box by its scale)."""
    rig.reset_scene()
    k = Kit(name)
    mats = [rig.material(name + "_tint", tex_rock(name + "_flags", 12)),
            rig.material(name + "_roof"), rig.material(name + "_trim")]
    k.quad_box((0, 0.1, 0), (20.0, 0.2, 20.0), 0, WHITE, tile=2.0)
    finish(k, mats, out_dir, centred=True)


# --- What gets built -----------------------------------------------------------------------

BUILDERS = {
    # Pitched roofs: villages, suburbs, old towns, the camp, the delta, the zoo.
    "house_a": lambda o: house(o, "house_a", 9.5, 8.0, 6.0, 3.2, "#6d4c41", chimney=True),
    "house_b": lambda o: house(o, "house_b", 9.5, 8.0, 6.0, 3.2, "#8d3b2f", porch=True),
    "cottage": lambda o: house(o, "cottage", 8.5, 7.0, 5.0, 3.0, "#a1553a", chimney=True),
    "townhouse": lambda o: house(o, "townhouse", 7.0, 8.0, 10.0, 2.5, "#7b4a32", floors=3),
    "cabin": lambda o: house(o, "cabin", 7.0, 6.0, 4.0, 2.4, "#4e342e", planks=True,
                             porch=True),
    "stilt": lambda o: house(o, "stilt", 8.0, 7.0, 4.5, 2.8, "#5d4037", planks=True,
                             stilts=1.6),
    "pavilion": lambda o: house(o, "pavilion", 10.5, 9.0, 5.0, 3.6, "#2e7d32", porch=True),
    # Flat roofs.
    "barn": lambda o: flat(o, "barn", 12.0, 12.0, 7.0, tex="planks", roof_colour="#5d4037",
                           big_door=True, parapet=0.0),
    "shop_a": lambda o: flat(o, "shop_a", 8.5, 8.0, 7.5, awning="#e53935", sign="#1e88e5"),
    "shop_b": lambda o: flat(o, "shop_b", 8.5, 8.0, 7.5, awning="#43a047", sign="#fdd835"),
    "warehouse": lambda o: flat(o, "warehouse", 17.0, 27.0, 8.5, tex="ribs",
                                roof_colour="#546e7a", big_door=True, parapet=0.0),
    "diner": lambda o: flat(o, "diner", 14.0, 14.0, 4.5, sign="#e53935", awning="#c62828"),
    "factory": lambda o: flat(o, "factory", 20.0, 20.0, 11.5, tex="ribs", roof_colour="#4e4e4e",
                              chimney=True, big_door=True),
    "barracks": lambda o: flat(o, "barracks", 17.0, 27.0, 4.5, roof_colour="#5b573d"),
    "shed": lambda o: flat(o, "shed", 14.0, 14.0, 6.0, tex="ribs", roof_colour="#4e342e",
                           big_door=True, parapet=0.0),
    "hotel": lambda o: flat(o, "hotel", 17.0, 17.0, 16.0, balconies=True, roof_colour="#90a4ae"),
    "block_a": lambda o: flat(o, "block_a", 18.0, 18.0, 26.0, floor_h=3.5),
    "block_b": lambda o: flat(o, "block_b", 18.0, 18.0, 26.0, floor_h=3.5, tex="curtain",
                              setback=True),
    "tower_a": lambda o: flat(o, "tower_a", 19.0, 19.0, 55.0, floor_h=4.0, tex="curtain"),
    "tower_b": lambda o: flat(o, "tower_b", 19.0, 19.0, 55.0, floor_h=4.0, setback=True,
                              tex="curtain"),
    "hangar": lambda o: hangar(o, "hangar", 24.0, 24.0, 11.5),
    "stand": lambda o: stand(o, "stand", 20.0, 32.0, 8.0),
    # Trees and rocks.
    "tree_leafy": lambda o: tree_model(o, "tree_leafy", "leafy", 21),
    "tree_round": lambda o: tree_model(o, "tree_round", "round", 22),
    "tree_pine": lambda o: tree_model(o, "tree_pine", "pine", 23),
    "tree_palm": lambda o: tree_model(o, "tree_palm", "palm", 24),
    "rock_a": lambda o: rock_model(o, "rock_a", 31),
    # Water and the showroom.
    "water": lambda o: water_model(o, "water"),
    "showroom_stage": lambda o: showroom_set(o, "showroom_stage"),
    "showroom_floor": lambda o: showroom_floor(o, "showroom_floor"),
}

for _kind, (_design, _fn, _tex, _centred) in PROPS.items():
    BUILDERS["prop_" + _kind] = (lambda kind, design, fn, tex, centred: lambda o: prop_model(
        o, "prop_" + kind, design, fn, tex, centred))(_kind, _design, _fn, _tex, _centred)


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "places.py")
