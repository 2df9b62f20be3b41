"""The playable creatures, built in headless Blender and exported to content/models/<name>.glb.

    blender -b --factory-startup --python tools/art/creatures.py -- OUT_DIR [NAME ...]

Each creature is a skeleton graph dressed with Skin and Subdivision, solid eyes, teeth and claws,
an armature whose bones follow the graph, and one action per state of its animation controller
(content/anim/<controller>.json), each as long as the state so clip events land on the motion
they belong to (a bite closes at the event time, a roar peaks where its effect fires).
Proportions match the game's colliders: about 4 m tall, facing +z.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def controller_clips(name):
    """(state, length, loops) of every state of a controller, in file order."""
    with open(os.path.join(ROOT, "content", "anim", name + ".json")) as f:
        data = json.load(f)
    out = []
    for layer in data["layers"]:
        for s in layer["states"]:
            out.append((s["name"], float(s.get("length", 1.0)), bool(s.get("loop", False))))
    return out


def srgb(hex_colour):
    """'#rrggbb' to linear RGB (vertex colours are linear in glTF)."""
    h = hex_colour.lstrip("#")
    c = [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    return tuple(v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in c)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# --- The dinosaur ---------------------------------------------------------------------------

DINO_POINTS = {
    "hips": ((0, 2.35, -0.3), 0.95),
    "chest": ((0, 2.75, 0.75), 0.85),
    "neck": ((0, 3.3, 1.4), 0.58),
    "headback": ((0, 3.75, 1.75), 0.62),
    "snoutmid": ((0, 3.8, 2.4), 0.46),
    "snout": ((0, 3.72, 3.0), 0.33),
    "jawback": ((0, 3.2, 1.9), 0.4),
    "jawmid": ((0, 3.02, 2.45), 0.27),
    "jawtip": ((0, 2.98, 2.9), 0.19),
    "tail1": ((0, 2.35, -1.45), 0.7),
    "tail2": ((0, 2.22, -2.55), 0.48),
    "tail3": ((0, 2.02, -3.5), 0.32),
    "tail4": ((0, 1.8, -4.35), 0.19),
    "tail5": ((0, 1.6, -5.1), 0.07),
}
for side, sx in (("L", -1), ("R", 1)):
    DINO_POINTS.update({
        "thigh_" + side: ((0.78 * sx, 1.95, -0.1), 0.72),
        "knee_" + side: ((0.85 * sx, 1.15, 0.25), 0.44),
        "ankle_" + side: ((0.85 * sx, 0.36, -0.3), 0.24),
        "toe_" + side: ((0.85 * sx, 0.16, 0.45), 0.2),
        "shoulder_" + side: ((0.62 * sx, 2.85, 1.15), 0.2),
        "elbow_" + side: ((0.78 * sx, 2.5, 1.4), 0.12),
        "hand_" + side: ((0.72 * sx, 2.4, 1.75), 0.09),
    })
DINO_EDGES = [("hips", "chest"), ("chest", "neck"), ("neck", "headback"),
              ("headback", "snoutmid"), ("snoutmid", "snout"), ("neck", "jawback"),
              ("jawback", "jawmid"), ("jawmid", "jawtip"), ("hips", "tail1"), ("tail1", "tail2"),
              ("tail2", "tail3"), ("tail3", "tail4"), ("tail4", "tail5")]
for side in "LR":
    DINO_EDGES += [("hips", "thigh_" + side), ("thigh_" + side, "knee_" + side),
                   ("knee_" + side, "ankle_" + side), ("ankle_" + side, "toe_" + side),
                   ("chest", "shoulder_" + side), ("shoulder_" + side, "elbow_" + side),
                   ("elbow_" + side, "hand_" + side)]


def dino_bones():
    P = {k: v[0] for k, v in DINO_POINTS.items()}
    bones = [("root", P["hips"], (0, 2.35, 0.3), None),
             ("spine_1", P["hips"], P["chest"], "root"),
             ("neck", P["chest"], P["neck"], "spine_1"),
             ("head", P["neck"], P["snout"], "neck"),
             ("jaw", (0, 3.28, 1.7), P["jawtip"], "head"),
             ("tail_1", P["hips"], P["tail1"], "root"),
             ("tail_2", P["tail1"], P["tail2"], "tail_1"),
             ("tail_3", P["tail2"], P["tail3"], "tail_2"),
             ("tail_4", P["tail3"], P["tail4"], "tail_3"),
             ("tail_5", P["tail4"], P["tail5"], "tail_4")]
    for s in "LR":
        bones += [("leg_%s_1" % s, P["thigh_" + s], P["knee_" + s], "root"),
                  ("leg_%s_2" % s, P["knee_" + s], P["ankle_" + s], "leg_%s_1" % s),
                  ("leg_%s_3" % s, P["ankle_" + s], P["toe_" + s], "leg_%s_2" % s),
                  ("arm_%s_1" % s, P["shoulder_" + s], P["elbow_" + s], "spine_1"),
                  ("arm_%s_2" % s, P["elbow_" + s], P["hand_" + s], "arm_%s_1" % s)]
    return bones


def dino_parts(body, skin_colour):
    """Eyes, teeth and claws: solid parts on their bones (material 1: plain colour)."""
    parts = []
    eye_white, pupil = srgb("#ffeb3b"), srgb("#111111")
    for sx in (1, -1):
        parts.append(rig.add_part(body, "sphere", (0.43 * sx, 4.0, 2.05), (0.3, 0.3, 0.3),
                                  "head", eye_white, 1))
        parts.append(rig.add_part(body, "sphere", (0.52 * sx, 4.03, 2.12), (0.14, 0.2, 0.14),
                                  "head", pupil, 1))
        # Brow ridge over each eye: reads as a scowl from the follow camera.
        parts.append(rig.add_part(body, "sphere", (0.4 * sx, 4.14, 2.02), (0.3, 0.14, 0.5),
                                  "head", skin_colour, 1, rot=(0, 0, 15 * sx)))
    tooth = srgb("#fafafa")
    for i in range(6):
        z = 2.15 + i * 0.15
        for sx in (1, -1):
            half = 0.36 - i * 0.035
            # Upper teeth hang from the snout, lower ones stand on the jaw.
            parts.append(rig.add_part(body, "cone", (half * sx, 3.38 - i * 0.005, z),
                                      (0.09, 0.24, 0.09), "head", tooth, 1, rot=(180, 0, 0)))
            if i < 5:
                parts.append(rig.add_part(body, "cone", ((half - 0.1) * sx, 3.2, z + 0.05),
                                          (0.08, 0.18, 0.08), "jaw", tooth, 1))
    claw = srgb("#f5f0e1")
    for s, sx in (("L", -1), ("R", 1)):
        for dx in (-0.14, 0.0, 0.14):
            parts.append(rig.add_part(body, "cone", ((0.85 + dx) * sx, 0.12, 0.62),
                                      (0.1, 0.3, 0.1), "leg_%s_3" % s, claw, 1,
                                      rot=(90, 0, 0)))
        parts.append(rig.add_part(body, "cone", (0.72 * sx, 2.33, 1.85), (0.05, 0.14, 0.05),
                                  "arm_%s_2" % s, claw, 1, rot=(110, 0, 0)))
    return parts


def dino_pose(state, bone, t, length):
    """Bone rotations (degrees about the bone's x = pitch, y = twist, z = sway) per state."""
    w = lambda c=1.0, ph=0.0: rig.wave(t, length, c, ph)
    rot, off = [0.0, 0.0, 0.0], None
    side = 1 if "_L_" in bone else -1
    leg_phase = 0.0 if "_L_" in bone else 0.5
    tail_i = int(bone[-1]) if bone.startswith("tail_") else 0
    if state in ("walk", "run"):
        amp = 28 if state == "walk" else 40
        if bone.endswith("_1") and bone.startswith("leg"):
            rot[0] = amp * w(1, leg_phase)
        elif bone.startswith("leg") and bone.endswith("_2"):
            rot[0] = -amp * 0.6 * max(0.0, w(1, leg_phase + 0.25))
        elif bone.startswith("leg") and bone.endswith("_3"):
            rot[0] = amp * 0.4 * w(1, leg_phase + 0.1)
        elif bone == "root":
            off = (0, 0, 0.06 * (1 if state == "walk" else 2) * abs(w(1)))
            rot[2] = 3 * w(1)
        elif bone.startswith("tail"):
            rot[2] = (4 + tail_i * 2.5) * w(1, 0.1 * tail_i)
        elif bone == "neck":
            rot[0] = 4 * w(2)
        elif bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = 15 * w(1, leg_phase + 0.5)
    elif state == "idle":
        if bone == "spine_1":
            rot[0] = 2 * w(1)
        elif bone == "neck":
            rot[0] = -3 * w(1, 0.2)
            rot[2] = 6 * w(1, 0.4)
        elif bone.startswith("tail"):
            rot[2] = (3 + tail_i * 2) * w(1, 0.12 * tail_i)
        elif bone == "jaw":
            rot[0] = 4 + 4 * w(1)
        elif bone.startswith("arm") and bone.endswith("_2"):
            rot[0] = 10 * w(1, 0.3)
    elif state in ("bite 0", "bite", "eat"):
        # Two bites per clip: the jaw opens wide and snaps shut.
        cycles = 2
        ph = (t / length * cycles) % 1.0
        openness = math.sin(math.pi * ph)
        if bone == "jaw":
            rot[0] = 40 * openness
        elif bone == "head":
            rot[0] = -12 * openness
        elif bone == "neck":
            rot[0] = 10 * (1 - openness) - 4
        elif bone.startswith("tail"):
            rot[2] = (2 + tail_i) * w(1)
    elif state in ("fire", "roar", "combo", "throw"):
        # Rear back, then thrust the head forward with the jaw open at the event time.
        peak = {"fire": 0.3, "roar": 0.1, "combo": 0.7, "throw": 0.5}[state] / length
        x = t / length
        rise = rig.ease(x / max(peak, 0.05)) if x < peak else 1.0 - rig.ease(
            (x - peak) / max(1 - peak, 0.05)) * (0.0 if state == "throw" else 1.0)
        if state == "throw" and x > peak:
            rise = 1.0 - rig.ease((x - peak) / (1 - peak))
        if bone == "jaw":
            rot[0] = 45 * rise
        elif bone == "head":
            rot[0] = -25 * rise
        elif bone == "neck":
            rot[0] = -15 * rise + 10 * rise * math.sin(12 * t)
            if state == "combo":
                rot[2] = 25 * math.sin(2 * math.pi * x)
        elif bone == "spine_1":
            rot[0] = -8 * rise
        elif bone.startswith("tail"):
            rot[0] = 6 * rise
            rot[2] = (3 + tail_i) * math.sin(2 * math.pi * x * 2)
        elif bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = -30 * rise
    elif state == "death":
        x = rig.ease(t / (length * 0.8))
        if bone == "neck":
            rot[0] = 35 * x
        elif bone == "head":
            rot[0] = 20 * x
        elif bone == "jaw":
            rot[0] = 30 * x
        elif bone.startswith("tail"):
            rot[0] = 8 * x
        elif bone.startswith("leg") and bone.endswith("_1"):
            rot[0] = -25 * x
        elif bone.startswith("leg") and bone.endswith("_2"):
            rot[0] = 50 * x
        elif bone == "root":
            off = (0, 0, -0.6 * x)
    del side
    return rot, off


def dino_colour(base, belly, stripe):
    def colour(p, n, mat):
        if mat == 1:
            return None
        x, y, z = p
        c = base
        # Pale belly and throat, darker stripes across the back.
        under = max(0.0, -n[1])
        c = mix(c, belly, rig.ease(under * 1.6 - 0.2))
        if n[1] > 0.3 and math.sin(z * 3.2) > 0.55:
            c = mix(c, stripe, 0.7)
        return c
    return colour


def build_dinosaur(out_dir, name="dinosaur", controller="dino", base="#4caf50", belly="#c5e1a5",
                   stripe="#1b5e20", seed=1, girth=1.0, extras=None):
    rig.reset_scene()
    points = {k: (p, r * girth if isinstance(r, (int, float)) else tuple(x * girth for x in r))
              for k, (p, r) in DINO_POINTS.items()}
    body = rig.skin_body(name, points, DINO_EDGES, subdivisions=1)
    skin = rig.texture(name + "_scales", 128, rig.scale_pattern(128, seed))
    body.data.materials.append(rig.material(name + "_skin", skin))
    body.data.materials.append(rig.material(name + "_parts", roughness=0.4))
    base_c, belly_c, stripe_c = srgb(base), srgb(belly), srgb(stripe)
    arm = rig.armature(name + "_rig", dino_bones())
    rig.bind(body, arm)
    parts = dino_parts(body, base_c)
    if extras:
        parts += extras(body)
    rig.box_uvs(body, 1.5)
    part_colour = {}
    for ids, colour, _start in parts:
        for i in ids:
            part_colour[i] = colour
    body_colour = dino_colour(base_c, belly_c, stripe_c)
    rig.paint(body, lambda p, n, m: body_colour(p, n, m) if m == 0 else None)
    paint_parts(body, part_colour)
    rig.actions(arm, controller_clips(controller), dino_pose)
    rig.export(os.path.join(out_dir, name + ".glb"))


def paint_parts(body, part_colour):
    """Colours of the solid parts, by vertex index."""
    attr = body.data.color_attributes["Col"]
    for i, c in part_colour.items():
        attr.data[i].color = (c[0], c[1], c[2], 1.0)


# --- The crocodile --------------------------------------------------------------------------

def croc_graph():
    pts = {
        "hips": ((0, 0.6, -1.2), (0.85, 0.45)),
        "belly": ((0, 0.62, 0.2), (0.95, 0.5)),
        "shoulders": ((0, 0.62, 1.6), (0.8, 0.42)),
        "neck": ((0, 0.68, 2.4), (0.6, 0.36)),
        "headback": ((0, 0.8, 2.75), (0.55, 0.3)),
        "snoutmid": ((0, 0.82, 3.7), (0.38, 0.18)),
        "snout": ((0, 0.8, 4.5), (0.3, 0.14)),
        "jawback": ((0, 0.5, 2.8), (0.5, 0.2)),
        "jawmid": ((0, 0.5, 3.7), (0.34, 0.12)),
        "jawtip": ((0, 0.52, 4.45), (0.27, 0.1)),
        "tail1": ((0, 0.58, -2.4), (0.6, 0.36)),
        "tail2": ((0, 0.55, -3.6), (0.42, 0.3)),
        "tail3": ((0, 0.5, -4.8), (0.26, 0.22)),
        "tail4": ((0, 0.45, -5.9), (0.08, 0.08)),
    }
    edges = [("hips", "belly"), ("belly", "shoulders"), ("shoulders", "neck"),
             ("neck", "headback"), ("headback", "snoutmid"), ("snoutmid", "snout"),
             ("neck", "jawback"), ("jawback", "jawmid"), ("jawmid", "jawtip"),
             ("hips", "tail1"), ("tail1", "tail2"), ("tail2", "tail3"), ("tail3", "tail4")]
    for side, sx in (("L", -1), ("R", 1)):
        for leg, z, anchor in (("f", 1.6, "shoulders"), ("b", -1.2, "hips")):
            k = side + leg
            pts.update({
                "hip" + k: ((0.75 * sx, 0.55, z), 0.26),
                "knee" + k: ((1.05 * sx, 0.35, z + 0.1), 0.17),
                "foot" + k: ((1.1 * sx, 0.1, z + 0.35), 0.13),
            })
            edges += [(anchor, "hip" + k), ("hip" + k, "knee" + k), ("knee" + k, "foot" + k)]
    return pts, edges


def croc_bones(pts):
    P = {k: v[0] for k, v in pts.items()}
    bones = [("root", P["hips"], P["belly"], None),
             ("spine_1", P["belly"], P["shoulders"], "root"),
             ("neck", P["shoulders"], P["neck"], "spine_1"),
             ("head", P["neck"], P["snout"], "neck"),
             ("jaw", (0, 0.55, 2.55), P["jawtip"], "head"),
             ("tail_1", P["hips"], P["tail1"], "root"),
             ("tail_2", P["tail1"], P["tail2"], "tail_1"),
             ("tail_3", P["tail2"], P["tail3"], "tail_2"),
             ("tail_4", P["tail3"], P["tail4"], "tail_3")]
    for s in "LR":
        for leg, parent in (("f", "spine_1"), ("b", "root")):
            k = s + leg
            name = "leg_%s_%s" % (s, leg)
            bones += [(name + "1", P["hip" + k], P["knee" + k], parent),
                      (name + "2", P["knee" + k], P["foot" + k], name + "1")]
    return bones


def croc_pose(state, bone, t, length):
    w = lambda c=1.0, ph=0.0: rig.wave(t, length, c, ph)
    rot, off = [0.0, 0.0, 0.0], None
    tail_i = int(bone[-1]) if bone.startswith("tail_") else 0
    # Diagonal pairs step together: front left with back right.
    diag = 0.0 if bone.startswith(("leg_L_f", "leg_R_b")) else 0.5
    if state in ("walk", "run", "swim"):
        amp = {"walk": 30, "run": 45, "swim": 12}[state]
        if bone.startswith("leg") and bone.endswith("1"):
            rot[0] = amp * w(1, diag)
            if state == "swim":
                rot[2] = 35 if "_L_" in bone else -35  # legs folded back along the body
        elif bone.startswith("leg") and bone.endswith("2"):
            rot[0] = -amp * 0.5 * max(0.0, w(1, diag + 0.25))
        elif bone.startswith("tail"):
            rot[2] = (6 + tail_i * (7 if state == "swim" else 4)) * w(1, 0.15 * tail_i)
        elif bone in ("spine_1", "root"):
            rot[2] = 4 * w(1, 0.5 if bone == "root" else 0.0)
    elif state in ("idle", "complete"):
        if bone.startswith("tail"):
            rot[2] = (2 + tail_i * 2) * w(1, 0.1 * tail_i)
        elif bone == "jaw":
            rot[0] = 3 + 3 * w(1) + (25 * rig.ease(t / length * 3) if state == "complete" else 0)
        elif bone == "head" and state == "complete":
            rot[0] = -15 * rig.ease(t / length * 3)
    elif state in ("bite 0", "eat"):
        ph = (t / length * 2) % 1.0
        openness = math.sin(math.pi * ph)
        if bone == "jaw":
            rot[0] = 45 * openness
        elif bone == "head":
            rot[0] = -15 * openness
        elif bone == "neck":
            rot[2] = 10 * math.sin(2 * math.pi * t / length) if state == "eat" else 0
        elif bone.startswith("tail"):
            rot[2] = (3 + tail_i * 2) * w(1)
    elif state == "death":
        x = rig.ease(t / (length * 0.8))
        if bone == "jaw":
            rot[0] = 25 * x
        elif bone.startswith("leg") and bone.endswith("1"):
            rot[2] = (-50 if "_L_" in bone else 50) * x
        elif bone.startswith("tail"):
            rot[2] = 10 * x
    return rot, off


def build_crocodile(out_dir, name="crocodile"):
    rig.reset_scene()
    pts, edges = croc_graph()
    body = rig.skin_body(name, pts, edges, subdivisions=1)
    skin = rig.texture(name + "_scales", 128, rig.scale_pattern(128, 3, light=1.0, dark=0.6))
    body.data.materials.append(rig.material(name + "_skin", skin))
    body.data.materials.append(rig.material(name + "_parts", roughness=0.4))
    arm = rig.armature(name + "_rig", croc_bones(pts))
    rig.bind(body, arm)
    base, dark, belly = srgb("#33691e"), srgb("#1b3d10"), srgb("#c0ca33")
    parts = []
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "sphere", (0.36 * sx, 1.1, 2.85), (0.26, 0.26, 0.26),
                                  "head", srgb("#ffeb3b"), 1))
        parts.append(rig.add_part(body, "sphere", (0.4 * sx, 1.14, 2.93), (0.1, 0.18, 0.1),
                                  "head", srgb("#111111"), 1))
    tooth = srgb("#fafafa")
    for i in range(7):
        z = 3.0 + i * 0.2
        for sx in (-1, 1):
            half = 0.36 - i * 0.02
            parts.append(rig.add_part(body, "cone", (half * sx, 0.66, z), (0.07, 0.18, 0.07),
                                      "head", tooth, 1, rot=(180, 0, 0)))
            parts.append(rig.add_part(body, "cone", ((half - 0.04) * sx, 0.6, z + 0.1),
                                      (0.06, 0.14, 0.06), "jaw", tooth, 1))
    # Armoured back: two rows of scutes from the neck down the tail.
    for i in range(12):
        z = 2.2 - i * 0.62
        bone = "spine_1" if z > 0.2 else "root" if z > -1.2 else "tail_1" if z > -2.4 else \
            "tail_2" if z > -3.6 else "tail_3"
        y = 1.02 if z > -1.5 else 1.02 - (-1.5 - z) * 0.12
        for sx in (-1, 1):
            parts.append(rig.add_part(body, "cone", (0.25 * sx, y, z), (0.2, 0.22, 0.35), bone,
                                      dark, 1))
    rig.box_uvs(body, 1.5)

    def colour(p, n, mat):
        c = base
        c = mix(c, belly, rig.ease(max(0.0, -n[1]) * 1.8 - 0.2))
        if n[1] > 0.5:
            c = mix(c, dark, 0.5)
        return c
    rig.paint(body, colour)
    part_colour = {}
    for ids, c, _start in parts:
        for i in ids:
            part_colour[i] = c
    paint_parts(body, part_colour)
    rig.actions(arm, controller_clips("croc"), croc_pose)
    rig.export(os.path.join(out_dir, name + ".glb"))


def dino2_extras(body):
    """The second dinosaur's horns over the eyes and on the snout, and plates down its back."""
    horn, plate = srgb("#fff3e0"), srgb("#ff8f00")
    parts = []
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "cone", (0.42 * sx, 4.3, 1.95), (0.16, 0.55, 0.16),
                                  "head", horn, 1, rot=(-35, 0, 15 * sx)))
    parts.append(rig.add_part(body, "cone", (0, 4.2, 2.75), (0.14, 0.35, 0.14), "head", horn, 1,
                              rot=(-20, 0, 0)))
    spine = [((0, 3.55, 0.6), "spine_1", 0.55), ((0, 3.35, -0.1), "spine_1", 0.6),
             ((0, 3.2, -0.9), "tail_1", 0.5), ((0, 2.95, -1.8), "tail_2", 0.4),
             ((0, 2.6, -2.7), "tail_3", 0.3), ((0, 2.25, -3.5), "tail_4", 0.2)]
    for pos, bone, h in spine:
        parts.append(rig.add_part(body, "cone", pos, (0.16, h, 0.45), bone, plate, 1))
    return parts


BUILDERS = {
    "dinosaur": build_dinosaur,
    "crocodile": build_crocodile,
    "dinosaur2": lambda out: build_dinosaur(out, "dinosaur2", "dino2", base="#6d4c41",
                                            belly="#d7ccc8", stripe="#3e2723", seed=2, girth=1.15,
                                            extras=dino2_extras),
}


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "creatures.py")
