"""The snake, built in headless Blender: its head (content/models/snake_head.glb) and one body
segment (snake_segment.glb) that every segment object of the scene draws at its own size.

    blender -b --factory-startup --python tools/art/snake.py -- OUT_DIR [NAME ...]

The head is a skeleton graph (skull, snout, lower jaw, the neck) dressed with Skin and
Subdivision, with a hood spread behind it, yellow slit-pupil eyes, two fangs and a forked
tongue; its bones (head, jaw, tongue, hood) take one clip per state of the snake's controller
(content/anim/snake.json). The scene's head pivot is its origin, the snout toward +z.

The segment is a short rounded stretch of body, 1.1 m across and long enough to overlap its
neighbours 0.9 m away, its back and belly in vertex colours and the scales a texture; its paint
is a "*_tint" material, so the scene's alternating greens colour it. The segment objects swing
after the head, so the body waves without a skeleton of its own.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import controller_clips, mix, paint_parts, srgb  # noqa: E402

BACK, BELLY, DARK = "#558b2f", "#e6ee9c", "#1b3d10"


def head_graph():
    pts = {
        "neck": ((0, -0.12, -1.2), 0.5),
        "skull": ((0, 0.02, -0.25), (0.6, 0.4)),
        "crown": ((0, 0.08, 0.35), (0.62, 0.38)),
        "snout": ((0, 0.0, 1.05), (0.38, 0.24)),
        "jawback": ((0, -0.3, -0.1), (0.5, 0.2)),
        "jawtip": ((0, -0.36, 0.95), (0.3, 0.13)),
    }
    edges = [("neck", "skull"), ("skull", "crown"), ("crown", "snout"), ("skull", "jawback"),
             ("jawback", "jawtip")]
    return pts, edges


def head_bones():
    return [("head", (0, 0.0, -1.2), (0, 0.0, 1.1), None),
            ("jaw", (0, -0.28, -0.2), (0, -0.36, 1.0), "head"),
            ("tongue", (0, -0.2, 0.9), (0, -0.2, 1.5), "jaw"),
            ("hood", (0, 0.2, -0.7), (0, 0.9, -0.8), "head")]


def head_pose(state, bone, t, length):
    rot, off = [0.0, 0.0, 0.0], None
    x = t / length
    if bone == "jaw":
        if state in ("bite 0", "eat"):
            cycles = 1 if state == "bite 0" else 2
            rot[0] = 40 * math.sin(math.pi * ((x * cycles) % 1.0))
        elif state == "fire":
            rot[0] = 45 * rig.ease(x / 0.25) * (1 - rig.ease((x - 0.75) / 0.25))
        elif state == "complete":
            rot[0] = 35 * rig.ease(x * 3) * (1 - rig.ease((x - 0.7) / 0.3))
        else:
            rot[0] = 2 + 2 * rig.wave(t, length)
    elif bone == "tongue":
        # Flicks out and back twice a clip when the mouth is not busy.
        if state in ("idle", "slither"):
            flick = max(0.0, rig.wave(t, length, 2)) ** 2
            off = (0, 0.25 * flick - 0.25, 0)
            rot[0] = 10 * rig.wave(t, length, 8) * flick
        else:
            off = (0, -0.3, 0)
    elif bone == "hood":
        spread = {"fire": 1.0, "complete": 1.0, "bite 0": 0.6}.get(state, 0.3)
        rot[0] = -20 * spread + 4 * rig.wave(t, length)
    elif bone == "head":
        if state == "slither":
            rot[2] = 6 * rig.wave(t, length)
        elif state == "idle":
            rot[0] = 3 * rig.wave(t, length)
        elif state == "bite 0":
            rot[0] = -10 * math.sin(math.pi * x)
        elif state == "complete":
            rot[0] = -20 * rig.ease(x * 3) * (1 - rig.ease((x - 0.7) / 0.3))
    return rot, off


def build_head(out_dir, name="snake_head"):
    rig.reset_scene()
    pts, edges = head_graph()
    body = rig.skin_body(name, pts, edges, subdivisions=1)
    scales = rig.texture(name + "_scales", 128, rig.scale_pattern(128, 5, light=1.0, dark=0.66))
    body.data.materials.append(rig.material(name + "_skin", scales))
    body.data.materials.append(rig.material(name + "_parts", roughness=0.4))
    arm = rig.armature(name + "_rig", head_bones())
    parts = []
    back, belly, dark = srgb(BACK), srgb(BELLY), srgb(DARK)
    # The hood: a broad flap spread behind the head, in two halves on the hood bone.
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "sphere", (0.5 * sx, 0.25, -0.75), (1.1, 0.16, 1.0),
                                  "hood", back, 0, rot=(-20, 0, -25 * sx), segments=10))
    for sx in (-1, 1):
        parts.append(rig.add_part(body, "sphere", (0.4 * sx, 0.3, 0.5), (0.26, 0.26, 0.26),
                                  "head", srgb("#ffeb3b"), 1, segments=8))
        parts.append(rig.add_part(body, "sphere", (0.5 * sx, 0.32, 0.54), (0.06, 0.2, 0.12),
                                  "head", srgb("#111111"), 1, segments=6))
        # Brow scale over each eye.
        parts.append(rig.add_part(body, "sphere", (0.36 * sx, 0.42, 0.45), (0.3, 0.1, 0.4),
                                  "head", dark, 1, rot=(0, 0, 12 * sx), segments=6))
        parts.append(rig.add_part(body, "cone", (0.18 * sx, -0.22, 0.95), (0.07, 0.3, 0.07),
                                  "head", srgb("#fafafa"), 1, rot=(180, 0, 0)))
        parts.append(rig.add_part(body, "cone", (0.05 * sx, -0.2, 1.6), (0.04, 0.3, 0.03),
                                  "tongue", srgb("#c62828"), 1, rot=(90, 0, -12 * sx)))
    parts.append(rig.add_part(body, "box", (0, -0.2, 1.2), (0.07, 0.03, 0.55), "tongue",
                              srgb("#c62828"), 1))
    rig.bind(body, arm, rigid_groups=("head", "hood", "tongue"))
    rig.box_uvs(body, 1.5)

    def colour(p, n, mat):
        x, y, z = p
        c = mix(back, belly, rig.ease(max(0.0, -n[1]) * 1.8 - 0.1))
        if n[1] > 0.5 and abs(x) < 0.18:
            c = mix(c, dark, 0.6)  # a dark stripe down the crown
        if y < -0.2 and z > -0.3 and n[1] > 0.2:
            return srgb("#b71c1c")  # the inside of the mouth, seen when it opens
        return c
    rig.paint(body, colour)
    part_colour = {}
    for ids, c, _start in parts:
        for i in ids:
            part_colour[i] = c
    paint_parts(body, part_colour)
    rig.actions(arm, controller_clips("snake"), head_pose)
    rig.export(os.path.join(out_dir, name + ".glb"))


def build_segment(out_dir, name="snake_segment"):
    rig.reset_scene()
    pts = {"back": ((0, 0, -0.75), (0.5, 0.44)), "mid": ((0, 0, 0), (0.55, 0.48)),
           "front": ((0, 0, 0.75), (0.5, 0.44))}
    body = rig.skin_body(name, pts, [("back", "mid"), ("mid", "front")], subdivisions=2)
    scales = rig.texture(name + "_scales", 128, rig.scale_pattern(128, 6, light=1.0, dark=0.66))
    body.data.materials.append(rig.material(name + "_skin_tint", scales))
    arm = rig.armature(name + "_rig", [("root", (0, 0, -0.8), (0, 0, 0.8), None)])
    rig.bind(body, arm)
    rig.box_uvs(body, 1.5)
    belly = srgb("#f4f8d0")

    def colour(p, n, mat):
        x, y, z = p
        # White under the tint (its green), a pale belly, dark diamonds along the back.
        c = mix((1.0, 1.0, 1.0), belly, rig.ease(max(0.0, -n[1]) * 2.0 - 0.2))
        if n[1] > 0.55 and abs(x) < 0.3 - abs(z) * 0.3:
            c = mix(c, (0.15, 0.15, 0.12), 0.7)
        return c
    rig.paint(body, colour)
    rig.export(os.path.join(out_dir, name + ".glb"))


BUILDERS = {"snake_head": build_head, "snake_segment": build_segment}


if __name__ == "__main__":
    rig.run_builders(BUILDERS, "snake.py")
