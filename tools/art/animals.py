"""The level animals (cow, sheep, deer), built in headless Blender and exported to
content/models/animal_<kind>.glb.

    blender -b --factory-startup --python tools/art/animals.py -- OUT_DIR [NAME ...]

One four-legged skeleton graph (body, neck, head, tail, four two-bone legs) dressed with Skin
and Subdivision, its proportions per kind, bound to a 14-bone armature; eyes, ears, horns or
antlers are solid parts on the head bone. Clips follow the animal controller
(content/anim/animal.json): walk and run in diagonal pairs, and pain (a flinch, head tossed).
Sizes fit the animal's collider (1.0 x 1.1 x 1.8 m), facing +z.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import controller_clips, mix, paint_parts, srgb  # noqa: E402

KINDS = {
    # girth, leg length, neck lift, hide, belly, patches (colour or None), head colour
    "cow": dict(girth=1.0, leg=0.62, neck=0.2, hide="#7b4a22", belly="#f2efe6",
                patches="#f5f2ea", head="#7b4a22", muzzle="#e8b4a0"),
    "sheep": dict(girth=1.25, leg=0.55, neck=0.15, hide="#f2efe6", belly="#e0dccf",
                  patches=None, head="#3e3a36", muzzle="#3e3a36"),
    "deer": dict(girth=0.8, leg=0.75, neck=0.42, hide="#a86b35", belly="#f3e6cf",
                 patches=None, head="#a86b35", muzzle="#3e2b1e"),
}


def animal_points(k):
    g, leg, nl = k["girth"], k["leg"], k["neck"]
    top = leg + 0.3
    pts = {
        "hips": ((0, top + 0.05, -0.6), (0.36 * g, 0.3 * g)),
        "belly": ((0, top + 0.05, 0.0), (0.4 * g, 0.34 * g)),
        "chest": ((0, top + 0.1, 0.55), (0.36 * g, 0.32 * g)),
        "neck": ((0, top + 0.3 + nl, 0.85), 0.16 * max(g, 0.9)),
        "head": ((0, top + 0.38 + nl, 1.05), 0.2),
        "snout": ((0, top + 0.25 + nl, 1.35), 0.13),
        "tail1": ((0, top + 0.12, -0.92), 0.07),
        "tail2": ((0, top - 0.3, -1.0), 0.05),
    }
    edges = [("hips", "belly"), ("belly", "chest"), ("chest", "neck"), ("neck", "head"),
             ("head", "snout"), ("hips", "tail1"), ("tail1", "tail2")]
    for s, sx in (("L", -1), ("R", 1)):
        for end, z, anchor in (("f", 0.55, "chest"), ("b", -0.6, "hips")):
            key = s + end
            pts["hip" + key] = ((0.24 * sx, top - 0.1, z), 0.13)
            pts["knee" + key] = ((0.26 * sx, leg * 0.5, z + (0.04 if end == "f" else -0.06)),
                                 0.07)
            pts["hoof" + key] = ((0.26 * sx, 0.05, z), 0.065)
            edges += [(anchor, "hip" + key), ("hip" + key, "knee" + key),
                      ("knee" + key, "hoof" + key)]
    return pts, edges


def animal_bones(pts):
    P = {k: v[0] for k, v in pts.items()}
    bones = [("root", P["hips"], P["belly"], None),
             ("spine_1", P["belly"], P["chest"], "root"),
             ("neck", P["chest"], P["head"], "spine_1"),
             ("head", P["head"], P["snout"], "neck"),
             ("tail_1", P["tail1"], P["tail2"], "root")]
    for s in "LR":
        for end, parent in (("f", "spine_1"), ("b", "root")):
            key = s + end
            name = "leg_%s_%s" % (s, end)
            bones += [(name + "1", P["hip" + key], P["knee" + key], parent),
                      (name + "2", P["knee" + key], P["hoof" + key], name + "1")]
    return bones


def animal_pose(state, bone, t, length):
    w = lambda c=1.0, ph=0.0: rig.wave(t, length, c, ph)
    rot, off = [0.0, 0.0, 0.0], None
    diag = 0.0 if bone.startswith(("leg_L_f", "leg_R_b")) else 0.5
    if state in ("walk", "run"):
        amp = 25 if state == "walk" else 40
        if bone.startswith("leg") and bone.endswith("1"):
            rot[0] = amp * w(1, diag)
        elif bone.startswith("leg") and bone.endswith("2"):
            rot[0] = -amp * 0.7 * max(0.0, w(1, diag + 0.25))
        elif bone == "neck":
            rot[0] = (3 if state == "walk" else 7) * w(2)
        elif bone == "tail_1":
            rot[2] = 12 * w(1)
        elif bone == "root":
            off = (0, 0, (0.03 if state == "walk" else 0.08) * abs(w(1)))
            rot[0] = 0 if state == "walk" else 3 * w(2)
    elif state == "pain":
        # A flinch: the head tossed up and back, the body squats and shakes.
        x = t / length
        jolt = math.sin(math.pi * min(1.0, x * 2.0))
        if bone == "neck":
            rot[0] = -30 * jolt
            rot[2] = 8 * math.sin(2 * math.pi * x * 3)
        elif bone == "head":
            rot[0] = -15 * jolt
        elif bone == "root":
            off = (0, 0, -0.08 * jolt)
            rot[2] = 4 * math.sin(2 * math.pi * x * 4)
        elif bone.startswith("leg") and bone.endswith("1"):
            rot[0] = 10 * jolt * (1 if "_f" in bone else -1)
        elif bone == "tail_1":
            rot[0] = -35 * jolt
    return rot, off


def build_animal(out_dir, kind):
    k = KINDS[kind]
    name = "animal_" + kind
    rig.reset_scene()
    pts, edges = animal_points(k)
    body = rig.skin_body(name, pts, edges, subdivisions=1)
    fur = rig.texture(name + "_fur", 64, fur_pattern(64, kind))
    body.data.materials.append(rig.material(name + "_hide", fur))
    body.data.materials.append(rig.material(name + "_parts", roughness=0.5))
    arm = rig.armature(name + "_rig", animal_bones(pts))
    rig.bind(body, arm)
    top = k["leg"] + 0.3
    nl = k["neck"]
    hy, hz = top + 0.38 + nl, 1.05
    parts = []
    dark = srgb("#111111")
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "sphere", (0.15 * sx, hy + 0.06, hz + 0.1),
                                  (0.07, 0.08, 0.07), "head", dark, 1, segments=6))
        parts.append(rig.add_part(body, "sphere", (0.2 * sx, hy + 0.1, hz - 0.08),
                                  (0.16, 0.07, 0.1), "head", srgb(k["head"]), 1,
                                  rot=(0, 0, -25 * sx), segments=6))
        if kind == "cow":
            parts.append(rig.add_part(body, "cone", (0.13 * sx, hy + 0.22, hz - 0.02),
                                      (0.06, 0.2, 0.06), "head", srgb("#f5f0e1"), 1,
                                      rot=(0, 0, -35 * sx)))
        elif kind == "deer":
            # Antlers: a beam and two tines a side.
            parts.append(rig.add_part(body, "cone", (0.1 * sx, hy + 0.32, hz - 0.06),
                                      (0.045, 0.42, 0.045), "head", srgb("#d7c4a0"), 1,
                                      rot=(-15, 0, -20 * sx)))
            for dz, dy in ((0.07, 0.3), (0.0, 0.45)):
                parts.append(rig.add_part(body, "cone", (0.16 * sx, hy + dy, hz + dz),
                                          (0.035, 0.2, 0.035), "head", srgb("#d7c4a0"), 1,
                                          rot=(40, 0, -10 * sx)))
    rig.box_uvs(body, 3.0)
    hide, belly, muzzle = srgb(k["hide"]), srgb(k["belly"]), srgb(k["muzzle"])
    head_c = srgb(k["head"])
    patch_c = srgb(k["patches"]) if k["patches"] else None

    def colour(p, n, mat):
        x, y, z = p
        if y < 0.12:
            return srgb("#2b2016")  # hooves
        if z > hz + 0.15 and y < hy + 0.05:
            return muzzle
        if z > 0.8 and y > top:
            return head_c
        if kind == "sheep" and y < k["leg"] + 0.05:
            return head_c  # dark legs under the wool
        c = mix(hide, belly, rig.ease(max(0.0, -n[1]) * 1.6 - 0.2))
        if patch_c and math.sin(z * 5.1 + 1.3) * math.sin(y * 4.3 + x * 2.0) > 0.35:
            c = patch_c
        return c
    rig.paint(body, colour)
    part_colour = {}
    for ids, c, _start in parts:
        for i in ids:
            part_colour[i] = c
    paint_parts(body, part_colour)
    rig.actions(arm, controller_clips("animal"), animal_pose)
    rig.export(os.path.join(out_dir, name + ".glb"))


def fur_pattern(size, kind):
    """Soft fur strokes (wool curls for the sheep): a light pattern multiplied into the hide."""
    def pixel(x, y):
        if kind == "sheep":
            fx, fy = (x % 8) / 8 - 0.5, (y % 8) / 8 - 0.5
            d = math.sqrt(fx * fx + fy * fy) * 2
            v = 1.0 if d < 0.7 else 0.86
        else:
            v = 0.93 + 0.07 * math.sin((x * 0.7 + y * 2.3) * 0.9) * math.sin(y * 0.45)
        return (v, v, v)
    return pixel


BUILDERS = {"animal_" + k: (lambda out, k=k: build_animal(out, k)) for k in KINDS}


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "animals.py")
