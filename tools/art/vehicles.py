"""Vehicles, built in headless Blender and exported to content/models/<name>.glb.

    blender -b --factory-startup --python tools/art/vehicles.py -- OUT_DIR [NAME ...]

Box modelling with bevels: every vehicle is a handful of bevelled boxes, lofted hulls and
cylinders joined into one mesh. Each solid is rigidly bound to one bone: the body to "body",
each wheel to its own "wheel_*" bone whose head sits on the wheel's centre, so the renderer
can spin the wheels about the axle from the distance the vehicle moved. Windows, lights,
bumpers and tyres are vertex colours; the paint of the kinds whose colour the levels vary
(traffic cars, trucks, the set pieces' cars) is its own material named "*_tint", which the
scene's ModelRenderer tint colours. Sizes match the primitive parts each model stands in for:
the origin on the ground, facing +z.
"""

import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import srgb  # noqa: E402

GLASS = "#3d5566"
TYRE = "#1e1e1e"
HUB = "#b0bec5"
SPOKE = "#eceff1"
BUMPER = "#37474f"
HEAD_LIGHT = "#fff8d6"
TAIL_LIGHT = "#d50000"
SKIN = "#f1c27d"

PAINT, PARTS = 0, 1


class Builder:
    """Solids gathered into one mesh: per vertex its colour and its bone."""

    def __init__(self):
        self.bm = bmesh.new()
        self.colour = []
        self.bone = []

    def add(self, kind, center, size, colour, bone="body", mat=PARTS, rot=(0, 0, 0), bevel=0.0,
            segments=12, sections=None):
        """kind: "box", "cylinder" (axis along its y), "sphere" or "loft" (sections: [(z,
        [(x, y), ...])], the same number of points in each, counter-clockwise seen from +z).
        size: full extent along the solid's own x, y, z (game axes; ignored by a loft);
        rot: degrees about x, y, z applied z, x, y; colour '#rrggbb' or None for white."""
        tmp = bmesh.new()
        if kind == "loft":
            rings = []
            for z, pts in sections:
                rings.append([tmp.verts.new((x, y, z)) for x, y in pts])
            n = len(rings[0])
            for a, b in zip(rings, rings[1:]):
                for i in range(n):
                    j = (i + 1) % n
                    tmp.faces.new((a[i], a[j], b[j], b[i]))
            tmp.faces.new(list(reversed(rings[0])))
            tmp.faces.new(rings[-1])
        else:
            if kind == "box":
                bmesh.ops.create_cube(tmp, size=1.0)
            elif kind == "cylinder":
                bmesh.ops.create_cone(tmp, cap_ends=True, segments=segments, radius1=0.5,
                                      radius2=0.5, depth=1.0)
            else:
                bmesh.ops.create_uvsphere(tmp, u_segments=segments,
                                          v_segments=max(3, segments * 3 // 5), radius=0.5)
            # The primitive's (X, Y, Z) is the solid's (x, z, y): a cylinder stands up (+y).
            for v in tmp.verts:
                a, b, c = v.co
                v.co = Vector((a * size[0], c * size[1], b * size[2]))
        if bevel > 0:
            bmesh.ops.bevel(tmp, geom=list(tmp.verts) + list(tmp.edges), offset=bevel,
                            offset_type="OFFSET", segments=1, profile=0.5, affect="EDGES",
                            clamp_overlap=True)
        bmesh.ops.recalc_face_normals(tmp, faces=tmp.faces)
        rx, ry, rz = (math.radians(a) for a in rot)
        r = Matrix.Rotation(ry, 3, "Y") @ Matrix.Rotation(rx, 3, "X") @ Matrix.Rotation(rz, 3, "Z")
        # Game coordinates to Blender's is a reflection: flip the faces back afterwards.
        at = Vector(center or (0, 0, 0))
        new = [self.bm.verts.new(rig.to_blender(at + r @ v.co)) for v in tmp.verts]
        tmp.verts.index_update()
        for f in tmp.faces:
            face = self.bm.faces.new([new[v.index] for v in reversed(f.verts)])
            face.material_index = mat
            face.smooth = kind == "sphere"
        c = srgb(colour) if colour else (1.0, 1.0, 1.0)
        self.colour += [c] * len(new)
        self.bone += [bone] * len(new)
        tmp.free()

    def wheel(self, name, center, radius, width, bone_of):
        """A tyre, a hub and one spoke across it, on bone `name` (the spoke shows the turn)."""
        x, y, z = center
        out = 1 if x > 0 else -1
        self.add("cylinder", center, (2 * radius, width, 2 * radius), TYRE, name,
                 rot=(0, 0, 90), segments=12)
        hub = (x + out * 0.02, y, z)
        self.add("cylinder", hub, (1.1 * radius, width + 0.02, 1.1 * radius), HUB, name,
                 rot=(0, 0, 90), segments=6)
        self.add("box", (x + out * 0.03, y, z), (width + 0.04, 0.12 * radius, 1.0 * radius),
                 SPOKE, name)
        bone_of.append((name, center, (x + out * 0.3, y, z), "body"))

    def finish(self, name, materials):
        mesh = bpy.data.meshes.new(name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.collection.objects.link(obj)
        for m in materials:
            mesh.materials.append(m)
        for bone in sorted(set(self.bone)):
            group = obj.vertex_groups.new(name=bone)
            group.add([i for i, b in enumerate(self.bone) if b == bone], 1.0, "REPLACE")
        attr = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
        mesh.color_attributes.active_color = attr
        for i, c in enumerate(self.colour):
            attr.data[i].color = (c[0], c[1], c[2], 1.0)
        return obj


def build(out_dir, name, shape, tinted):
    """shape(builder, wheel_bones) fills the builder; tinted: the paint is a tint material."""
    rig.reset_scene()
    b = Builder()
    bones = []
    shape(b, bones)
    paint = rig.material(name + ("_paint_tint" if tinted else "_paint"), roughness=0.5)
    parts = rig.material(name + "_parts", roughness=0.6)
    body = b.finish(name, [paint, parts])
    lo_y = 0.0
    arm = rig.armature(name + "_rig", [("body", (0, lo_y, 0), (0, lo_y + 1.0, 0), None)] + bones)
    rig.select_only(body, arm)
    bpy.ops.object.parent_set(type="ARMATURE")
    rig.box_uvs(body, 1.0)
    rig.export(os.path.join(out_dir, name + ".glb"))


def lights(b, half_w, y, z_front, z_back, size=(0.38, 0.16, 0.06)):
    for sx in (-1, 1):
        b.add("box", (sx * (half_w - 0.3), y, z_front), size, HEAD_LIGHT)
        b.add("box", (sx * (half_w - 0.3), y, z_back), size, TAIL_LIGHT)


# --- Cars -----------------------------------------------------------------------------------

def car_shape(paint, length=4.2, width=2.0):
    """The traffic car: a low saloon with a glass house, 1.5 m tall."""
    def shape(b, bones):
        L, W = length, width
        b.add("box", (0, 0.6, 0), (W, 0.6, L), paint, mat=PAINT, bevel=0.1)
        # Glass house, its roof in the paint.
        b.add("box", (0, 1.12, -0.2), (W - 0.24, 0.48, L * 0.48), GLASS, bevel=0.12)
        b.add("box", (0, 1.38, -0.2), (W - 0.34, 0.07, L * 0.42), paint, mat=PAINT, bevel=0.03)
        b.add("box", (0, 0.5, L / 2 + 0.02), (1.0, 0.18, 0.05), BUMPER)
        b.add("box", (0, 0.34, L / 2), (W + 0.02, 0.16, 0.18), BUMPER, bevel=0.04)
        b.add("box", (0, 0.34, -L / 2), (W + 0.02, 0.16, 0.18), BUMPER, bevel=0.04)
        lights(b, W / 2, 0.72, L / 2 + 0.01, -L / 2 - 0.01)
        for i, (sx, sz) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)]):
            b.wheel("wheel_%s%s" % ("F" if sz > 0 else "B", "L" if sx < 0 else "R"),
                    (sx * 0.97, 0.35, sz * L * 0.32), 0.35, 0.3, bones)
    return shape


def suv_shape(paint, cabin, stripe=None, beacons=(), cross=False, length=4.6, width=2.1):
    """The set pieces' vehicles (police car, ambulance, getaway and thief cars): a tall
    box body 0.35-1.55 m with a cabin over its front half up to 2.4 m."""
    def shape(b, bones):
        L, W = length, width
        b.add("box", (0, 0.95, 0), (W, 1.2, L), paint, mat=PAINT if paint is None else PARTS,
              bevel=0.12)
        b.add("box", (0, 1.95, L * 0.2), (1.9, 0.9, L * 0.45), cabin, bevel=0.14)
        # Windows around the cabin: a glass band a little proud of it.
        b.add("box", (0, 2.0, L * 0.2 + 0.05), (1.94, 0.5, L * 0.4), GLASS, bevel=0.05)
        if stripe:
            b.add("box", (0, 1.1, 0), (W + 0.04, 0.25, L * 0.9), stripe)
        b.add("box", (0, 0.45, L / 2), (W + 0.02, 0.2, 0.2), BUMPER, bevel=0.05)
        b.add("box", (0, 0.45, -L / 2), (W + 0.02, 0.2, 0.2), BUMPER, bevel=0.05)
        b.add("box", (0, 0.95, L / 2 + 0.01), (1.1, 0.3, 0.05), BUMPER)
        lights(b, W / 2, 1.0, L / 2 + 0.02, -L / 2 - 0.02, size=(0.4, 0.2, 0.06))
        if beacons:
            b.add("box", (0, 2.45, 0.6), (1.5, 0.1, 0.36), BUMPER, bevel=0.03)
            for x, colour in beacons:
                b.add("box", (x, 2.55, 0.6), (0.55, 0.16, 0.32), colour, bevel=0.04)
        if cross:
            for sx in (-1, 1):
                b.add("box", (sx * (W / 2 + 0.01), 1.05, -1.0), (0.02, 0.22, 0.7), "#e53935")
                b.add("box", (sx * (W / 2 + 0.01), 1.05, -1.0), (0.02, 0.7, 0.22), "#e53935")
        for sx, sz in [(-1, 1), (1, 1), (-1, -1), (1, -1)]:
            b.wheel("wheel_%s%s" % ("F" if sz > 0 else "B", "L" if sx < 0 else "R"),
                    (sx * 1.02, 0.35, sz * L * 0.32), 0.35, 0.32, bones)
    return shape


def truck_shape(b, bones):
    """The box truck: a cab at the front, the cargo box in the paint behind, 2.8 m tall."""
    L = 7.0
    b.add("box", (0, 0.62, 0), (1.7, 0.3, L - 0.2), BUMPER)
    # Cargo box.
    b.add("box", (0, 1.75, -0.95), (2.1, 2.0, 5.0), None, mat=PAINT, bevel=0.06)
    # Cab with its windscreen and side windows.
    b.add("box", (0, 1.45, 2.6), (2.0, 1.5, 1.7), "#eceff1", bevel=0.12)
    b.add("box", (0, 1.85, 2.72), (2.04, 0.55, 1.2), GLASS, bevel=0.06)
    b.add("box", (0, 0.5, L / 2 - 0.05), (2.04, 0.22, 0.22), BUMPER, bevel=0.05)
    b.add("box", (0, 1.1, L / 2 - 0.05 + 0.02), (1.2, 0.35, 0.06), "#455a64")
    lights(b, 1.0, 0.95, L / 2 - 0.03, -L / 2 + 0.52, size=(0.3, 0.2, 0.06))
    for sx in (-1, 1):
        for k, z in enumerate((2.4, -1.6, -2.65)):
            b.wheel("wheel_%d%s" % (k, "L" if sx < 0 else "R"), (sx * 0.95, 0.45, z), 0.45,
                    0.36, bones)


# --- Boats ----------------------------------------------------------------------------------

def hull_sections(length, width, y0, y1, bow=0.35):
    """A hull lofted from stern to bow: a flat-sided boat shape narrowing to a point."""
    out = []
    for t in (0.0, 0.55, 0.8, 0.93, 1.0):
        z = -length / 2 + t * length
        narrow = 1.0 if t <= 0.55 else max(0.06, 1.0 - ((t - 0.55) / 0.45) ** 1.4)
        w = width / 2 * narrow
        bottom = y0 + (y1 - y0) * bow * max(0.0, (t - 0.55) / 0.45)
        out.append((z, [(-w * 0.55, bottom), (w * 0.55, bottom), (w, y1), (-w, y1)]))
    return out


def boat_shape(b, bones):
    """The motor boat: white hull with a blue band, a blue cabin with windows."""
    b.add("loft", None, None, "#fafafa", sections=hull_sections(5.6, 2.2, -0.2, 0.8))
    # A blue band round the top of the hull: its sides from 0.45 m up, a little proud.
    band = []
    for z, pts in hull_sections(5.6, 2.2, -0.2, 0.8):
        w = pts[2][0] * 1.03
        band.append((z, [(-w * 0.865, 0.45), (w * 0.865, 0.45), (w, 0.82), (-w, 0.82)]))
    b.add("loft", None, None, "#0277bd", sections=band)
    b.add("box", (0, 1.2, -0.8), (1.6, 1.0, 2.0), "#0277bd", bevel=0.1)
    b.add("box", (0, 1.35, -0.75), (1.64, 0.45, 1.7), GLASS, bevel=0.04)
    b.add("box", (0, 1.75, -0.8), (1.7, 0.08, 2.1), "#fafafa", bevel=0.02)
    b.add("box", (0, 0.85, 1.4), (0.06, 0.2, 0.06), HEAD_LIGHT)


def jet_ski_shape(b, bones):
    """The jet ski and its rider: yellow hull, dark seat, handlebars, a seated rider in red."""
    b.add("loft", None, None, "#ffca28", sections=hull_sections(3.0, 1.2, -0.1, 0.5, bow=0.5))
    b.add("box", (0, 0.62, -0.4), (0.5, 0.22, 1.4), "#263238", bevel=0.08)
    b.add("box", (0, 0.75, 0.55), (0.5, 0.35, 0.4), "#ffca28", bevel=0.1)
    b.add("box", (0, 1.0, 0.65), (0.9, 0.07, 0.07), "#263238")
    # Rider: legs astride, torso, arms to the bars, head.
    for sx in (-1, 1):
        b.add("box", (sx * 0.28, 0.72, -0.05), (0.18, 0.18, 0.7), "#283593", bevel=0.04)
        b.add("box", (sx * 0.3, 1.22, 0.17), (0.13, 0.13, 1.0), "#e53935", rot=(-25, 0, 0),
              bevel=0.03)
    b.add("box", (0, 1.2, -0.35), (0.55, 0.75, 0.35), "#e53935", rot=(-10, 0, 0), bevel=0.08)
    b.add("sphere", (0, 1.8, -0.3), (0.36, 0.4, 0.38), SKIN, segments=8)
    b.add("sphere", (0, 1.9, -0.33), (0.38, 0.24, 0.4), "#4e342e", segments=8)


# --- Aircraft -------------------------------------------------------------------------------

def jet_shape(b, bones):
    """The parked jet (a runway prop): fuselage along z, swept wings, tail fin, landing gear
    on its own wheels. It stays inside its 10 m long collider; the wings reach past its
    width as the wrecked jet's do."""
    grey, stripe = "#cfd8dc", "#1565c0"
    y = 1.35
    ring = [(0.75 * math.cos(a), 0.75 * math.sin(a)) for a in
            (2 * math.pi * k / 8 for k in range(8))]
    secs = []
    for z, s, dy in ((-5.0, 0.35, 0.35), (-3.6, 0.8, 0.15), (2.6, 1.0, 0.0), (4.0, 0.7, -0.1),
                     (5.0, 0.12, -0.2)):
        secs.append((z, [(x * s, y + dy + yy * s) for x, yy in ring]))
    b.add("loft", None, None, grey, sections=secs)
    b.add("box", (0, y + 0.55, 3.3), (0.8, 0.4, 1.4), GLASS, rot=(-8, 0, 0), bevel=0.12)
    for sx in (-1, 1):
        b.add("box", (sx * 2.2, y - 0.1, -0.2), (3.6, 0.16, 1.8), grey, rot=(0, -25 * sx, 0),
              bevel=0.05)
        b.add("box", (sx * 1.0, y - 0.05, -4.3), (1.6, 0.12, 0.9), grey, rot=(0, -25 * sx, 0),
              bevel=0.03)
        b.add("box", (sx * 3.6, y - 0.05, -0.95), (0.4, 0.18, 0.7), stripe, rot=(0, -25 * sx, 0))
    b.add("box", (0, y + 1.0, -4.3), (0.14, 1.5, 1.3), stripe, rot=(-25, 0, 0), bevel=0.03)
    b.add("box", (0, y + 0.05, 0), (1.52, 0.2, 6.0), stripe)
    for k, (x, z) in enumerate(((0, 3.2), (-1.2, -0.4), (1.2, -0.4))):
        b.add("box", (x, 0.6, z), (0.1, 0.8, 0.1), BUMPER)
        b.wheel("wheel_%d" % k, (x + (0.01 if x >= 0 else -0.01), 0.25, z), 0.25, 0.18, bones)


def helicopter_shape(b, bones):
    """The helicopter's body (its rotor is heli_rotor, spun by the scene): a rounded cabin,
    the tail boom and a tail rotor, skids below."""
    yellow = "#fdd835"
    b.add("sphere", (0, 0, 0.5), (1.6, 1.6, 2.6), yellow, segments=12)
    b.add("sphere", (0, 0.15, 1.1), (1.3, 1.0, 1.4), GLASS, segments=10)
    b.add("box", (0, 0.25, -2.2), (0.35, 0.35, 3.0), yellow, bevel=0.08)
    b.add("box", (0.22, 0.55, -3.6), (0.06, 0.9, 0.3), "#424242")
    b.add("box", (0, 0.8, -3.6), (0.12, 0.9, 0.6), yellow, rot=(-20, 0, 0), bevel=0.03)
    b.add("box", (0, 0.95, 0), (0.3, 0.3, 0.3), "#424242")
    for sx in (-1, 1):
        b.add("box", (sx * 0.7, -1.05, 0.3), (0.08, 0.08, 2.8), "#424242")
        b.add("box", (sx * 0.6, -0.85, 0.8), (0.07, 0.4, 0.07), "#424242", rot=(0, 0, 20 * sx))
        b.add("box", (sx * 0.6, -0.85, -0.3), (0.07, 0.4, 0.07), "#424242", rot=(0, 0, 20 * sx))


def heli_rotor_shape(b, bones):
    """Two crossed blades on a hub: the rotor the scene spins."""
    b.add("cylinder", (0, 0, 0), (0.35, 0.16, 0.35), "#424242", segments=8)
    b.add("box", (0, 0.02, 0), (7.0, 0.05, 0.32), "#37474f", bevel=0.02)
    b.add("box", (0, 0.02, 0), (0.32, 0.05, 7.0), "#37474f", bevel=0.02)


BUILDERS = {
    "car": lambda out: build(out, "car", car_shape(None), True),
    "truck": lambda out: build(out, "truck", truck_shape, True),
    "suv": lambda out: build(out, "suv", suv_shape(None, "#eceff1"), True),
    "police_car": lambda out: build(out, "police_car", suv_shape(
        "#1a237e", "#fafafa", "#fafafa", beacons=((-0.42, "#ff1744"), (0.42, "#2979ff"))),
        False),
    "ambulance": lambda out: build(out, "ambulance", suv_shape(
        "#fafafa", "#fafafa", "#e53935", beacons=((0.0, "#2979ff"),), cross=True), False),
    "boat": lambda out: build(out, "boat", boat_shape, False),
    "jet_ski": lambda out: build(out, "jet_ski", jet_ski_shape, False),
    "jet": lambda out: build(out, "jet", jet_shape, False),
    "helicopter": lambda out: build(out, "helicopter", helicopter_shape, False),
    "heli_rotor": lambda out: build(out, "heli_rotor", heli_rotor_shape, False),
}


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "vehicles.py")
