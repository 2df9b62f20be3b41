"""People and soldiers, built in headless Blender and exported to content/models/<name>.glb.

    blender -b --factory-startup --python tools/art/people.py -- OUT_DIR [NAME ...]

A person is a skeleton graph (hips, spine, head, arms, legs) dressed with Skin and Subdivision,
with eyes, nose and hair as solid parts, bound to a 14-bone armature. Three body types share one
shape with different proportions. The shirt is its own material, named "*_tint": the scene's
ModelRenderer tint colours it, so one model dresses people in the level's saturated shirts.
Soldiers wear olive with a helmet (their rifle is the scene's own Gun object, which the
game hides when the soldier is seized). Clips follow the walker and soldier
controllers (content/anim/person.json, soldier.json): about 1.9 m tall, facing +z.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import controller_clips, srgb, paint_parts  # noqa: E402

SKIN = "#f1c27d"


def person_points(girth, height):
    """Skeleton graph; girth scales the torso and limbs' thickness, height the whole."""
    g, h = girth, height
    pts = {
        "hips": ((0, 0.98 * h, 0), (0.2 * g, 0.15 * g)),
        "waist": ((0, 1.16 * h, 0), (0.19 * g, 0.14 * g)),
        "chest": ((0, 1.4 * h, 0), (0.22 * g, 0.15 * g)),
        "neck": ((0, 1.6 * h, 0), 0.075),
        "head": ((0, 1.8 * h, 0.02), 0.19),
        "crown": ((0, 1.93 * h, 0.0), 0.15),
    }
    for side, sx in (("L", -1), ("R", 1)):
        pts.update({
            "shoulder_" + side: ((0.25 * g * sx, 1.5 * h, 0), 0.085 * g),
            "elbow_" + side: ((0.33 * g * sx, 1.22 * h, 0), 0.065 * g),
            "hand_" + side: ((0.36 * g * sx, 0.97 * h, 0.02), 0.06),
            "hip_" + side: ((0.12 * g * sx, 0.92 * h, 0), 0.11 * g),
            "knee_" + side: ((0.13 * g * sx, 0.5 * h, 0.01), 0.08 * g),
            "ankle_" + side: ((0.13 * g * sx, 0.09, 0), 0.06),
            "toe_" + side: ((0.13 * g * sx, 0.05, 0.17), 0.05),
        })
    edges = [("hips", "waist"), ("waist", "chest"), ("chest", "neck"), ("neck", "head"),
             ("head", "crown")]
    for s in "LR":
        edges += [("chest", "shoulder_" + s), ("shoulder_" + s, "elbow_" + s),
                  ("elbow_" + s, "hand_" + s), ("hips", "hip_" + s), ("hip_" + s, "knee_" + s),
                  ("knee_" + s, "ankle_" + s), ("ankle_" + s, "toe_" + s)]
    return pts, edges


def person_bones(pts):
    P = {k: v[0] for k, v in pts.items()}
    bones = [("root", P["hips"], P["waist"], None),
             ("spine_1", P["waist"], P["chest"], "root"),
             ("neck", P["chest"], P["neck"], "spine_1"),
             ("head", P["neck"], P["crown"], "neck")]
    for s in "LR":
        bones += [("arm_%s_1" % s, P["shoulder_" + s], P["elbow_" + s], "spine_1"),
                  ("arm_%s_2" % s, P["elbow_" + s], P["hand_" + s], "arm_%s_1" % s),
                  ("leg_%s_1" % s, P["hip_" + s], P["knee_" + s], "root"),
                  ("leg_%s_2" % s, P["knee_" + s], P["ankle_" + s], "leg_%s_1" % s),
                  ("leg_%s_3" % s, P["ankle_" + s], P["toe_" + s], "leg_%s_2" % s)]
    return bones


def person_pose(state, bone, t, length):
    w = lambda c=1.0, ph=0.0: rig.wave(t, length, c, ph)
    rot, off = [0.0, 0.0, 0.0], None
    ph = 0.0 if "_L_" in bone else 0.5
    if state in ("walk", "run"):
        amp = 30 if state == "walk" else 45
        if bone.startswith("leg") and bone.endswith("_1"):
            rot[0] = amp * w(1, ph)
        elif bone.startswith("leg") and bone.endswith("_2"):
            rot[0] = -amp * 0.9 * max(0.0, w(1, ph + 0.25))
        elif bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = -amp * 0.8 * w(1, ph)
        elif bone.startswith("arm") and bone.endswith("_2"):
            rot[0] = -20 - (25 if state == "run" else 0)
        elif bone == "spine_1":
            rot[0] = 4 if state == "walk" else 12
            rot[2] = 4 * w(1)
        elif bone == "root":
            off = (0, 0, 0.03 * abs(w(1)) * (2 if state == "run" else 1))
    elif state == "pain":
        # Arms up and shaking: the person the creature holds.
        if bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = -150 + 15 * w(4, ph)
            rot[2] = (20 if "_L_" in bone else -20) + 10 * w(3)
        elif bone.startswith("arm") and bone.endswith("_2"):
            rot[0] = -30 * abs(w(4, ph))
        elif bone.startswith("leg") and bone.endswith("_1"):
            rot[0] = 35 * w(3, ph)
        elif bone.startswith("leg") and bone.endswith("_2"):
            rot[0] = -40 * abs(w(3, ph))
        elif bone == "head":
            rot[0] = -15 + 10 * w(4)
    elif state == "idle":
        if bone == "spine_1":
            rot[0] = 2 * w(1)
        elif bone == "head":
            rot[2] = 10 * w(1, 0.3)
        elif bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = -50 if "_R_" in bone else -20
        elif bone.startswith("arm") and bone.endswith("_2"):
            rot[0] = -60 if "_R_" in bone else -30
    elif state == "shoot":
        # Rifle held forward, kicking back twice a clip.
        kick = max(0.0, w(2)) ** 4
        if bone.startswith("arm") and bone.endswith("_1"):
            rot[0] = -80 + 8 * kick
            rot[2] = 15 if "_R_" in bone else -25
        elif bone.startswith("arm") and bone.endswith("_2"):
            rot[0] = -20 if "_R_" in bone else -50
        elif bone == "spine_1":
            rot[0] = -4 * kick
    return rot, off


def build_person(out_dir, name, girth, height, trousers, hair, controller="person", soldier=False):
    rig.reset_scene()
    pts, edges = person_points(girth, height)
    body = rig.skin_body(name, pts, edges, subdivisions=1)
    body.data.materials.append(rig.material(name + "_body"))
    shirt_name = name + ("_uniform" if soldier else "_shirt_tint")
    body.data.materials.append(rig.material(shirt_name))
    arm = rig.armature(name + "_rig", person_bones(pts))
    rig.bind(body, arm)
    # Shirt: the torso and the upper arms.
    for poly in body.data.polygons:
        x, y, z = rig.from_blender(poly.center)
        torso = 1.0 * height < y < 1.62 * height and abs(x) < 0.3 * girth
        sleeve = y > 1.2 * height and y < 1.62 * height and abs(x) >= 0.2 * girth
        poly.material_index = 1 if torso or sleeve else 0
    skin_c, trousers_c, hair_c = srgb(SKIN), srgb(trousers), srgb(hair)
    shoe_c = srgb("#3e2723")
    parts = []
    black = srgb("#1a1a1a")
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "sphere", (0.075 * sx, 1.84 * height, 0.175),
                                  (0.06, 0.07, 0.04), "head", black, 0, segments=6))
    parts.append(rig.add_part(body, "sphere", (0, 1.79 * height, 0.2), (0.06, 0.07, 0.06),
                              "head", skin_c, 0, segments=6))
    if soldier:
        helmet = srgb("#3b4a1f")
        parts.append(rig.add_part(body, "sphere", (0, 1.93 * height, -0.01), (0.44, 0.26, 0.46),
                                  "head", helmet, 0))
    else:
        parts.append(rig.add_part(body, "sphere", (0, 1.93 * height, -0.03), (0.38, 0.2, 0.4),
                                  "head", hair_c, 0))
    rig.box_uvs(body, 2.0)

    def colour(p, n, mat):
        x, y, z = p
        if mat == 1:
            return srgb("#556b2f") if soldier else (1.0, 1.0, 1.0)
        if y < 0.13:
            return shoe_c
        if y < 1.02 * height:
            return trousers_c
        return skin_c
    rig.paint(body, colour)
    part_colour = {}
    for ids, c, _start in parts:
        for i in ids:
            part_colour[i] = c
    paint_parts(body, part_colour)
    rig.actions(arm, controller_clips(controller), person_pose)
    rig.export(os.path.join(out_dir, name + ".glb"))


BUILDERS = {
    "person_slim": lambda out: build_person(out, "person_slim", 0.85, 1.0, "#283593", "#4e342e"),
    "person_average": lambda out: build_person(out, "person_average", 1.0, 0.97, "#37474f",
                                               "#212121"),
    "person_stocky": lambda out: build_person(out, "person_stocky", 1.25, 0.93, "#5d4037",
                                              "#8d6e63"),
    "soldier": lambda out: build_person(out, "soldier", 1.05, 1.0, "#4b5320", "#000000",
                                        controller="soldier", soldier=True),
}


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "people.py")
