"""Shared model-building steps for the art scripts (run inside Blender: blender -b --python ...).

A model is described in game coordinates (metres; x to the model's right, y up, z forward) and
built in Blender's frame (the model faces -Y, its left side at +X, Z up), which the glTF exporter
turns into glTF's (+Y up, facing +Z). The engine's loader maps glTF back to game coordinates.

Steps, each a function here:
  - body from a skeleton graph: points with radii joined by edges, dressed with the Skin and
    Subdivision modifiers and applied, so the exported mesh is the smooth surface;
  - solid parts (eyes, teeth, claws, helmets) as small primitive meshes joined into the body
    with all their weight on one named bone;
  - an armature with named bones, bound with automatic (heat) weights, capped at 4 joints per
    vertex;
  - vertex colours painted by a function of position and normal, UVs by a box projection, and
    a small generated base-colour texture (power of two, at most 256 x 256);
  - one action per animation state, keyed every frame from a pose function of the clip time, so
    loops close exactly; each action sits on its own NLA track so that the exporter writes
    each as its own glTF animation, named after the state.

Same input, same model: nothing here is random, and patterns use a fixed-seed generator.
"""

import math
import os
import random
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

FPS = 30


def to_blender(p):
    """Game coordinates to Blender's (the model faces -Y with its left at +X)."""
    x, y, z = p
    return Vector((-x, -z, y))


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = 0
    return scene


# --- Meshes ---------------------------------------------------------------------------------

def skin_body(name, points, edges, subdivisions=1):
    """A mesh from a skeleton graph: points {key: (position, radius or (rx, ry))}, edges
    [(key, key)]. The Skin modifier makes a hull around the graph; Subdivision smooths it.
    Both are applied, so the result is an ordinary mesh."""
    keys = list(points)
    index = {k: i for i, k in enumerate(keys)}
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([to_blender(points[k][0]) for k in keys],
                     [(index[a], index[b]) for a, b in edges], [])
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    skin = obj.modifiers.new("Skin", "SKIN")
    skin.use_smooth_shade = True
    skin.branch_smoothing = 0.5
    for i, k in enumerate(keys):
        r = points[k][1]
        rx, ry = (r, r) if isinstance(r, (int, float)) else r
        sv = mesh.skin_vertices[0].data[i]
        sv.radius = (rx, ry)
        sv.use_root = i == 0
    sub = obj.modifiers.new("Subdivision", "SUBSURF")
    sub.levels = subdivisions
    sub.render_levels = subdivisions
    select_only(obj)
    bpy.ops.object.modifier_apply(modifier="Skin")
    bpy.ops.object.modifier_apply(modifier="Subdivision")
    return obj


def select_only(*objs):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[-1]


def add_part(body, kind, center, size, bone, color, material_index, rot=(0, 0, 0), segments=10):
    """Adds a small solid (kind "sphere", "cone" or "box") to the body mesh, all its weight on
    `bone`, painted `color`. size is the full extent along the part's own x, y, z (game axes);
    a cone points along its +y. rot: degrees about x, y, z (game axes), applied z, x, y."""
    bm = bmesh.new()
    if kind == "sphere":
        bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=max(3, segments * 3 // 5),
                                  radius=0.5)
    elif kind == "cone":
        bmesh.ops.create_cone(bm, cap_ends=True, segments=6, radius1=0.5, radius2=0.0, depth=1.0)
    else:
        bmesh.ops.create_cube(bm, size=1.0)
    # The primitive's own (X, Y, Z) is taken as the part's (x, z, y): a cone points up (+y).
    rx, ry, rz = (math.radians(a) for a in rot)
    r = Matrix.Rotation(ry, 3, "Y") @ Matrix.Rotation(rx, 3, "X") @ Matrix.Rotation(rz, 3, "Z")
    for v in bm.verts:
        a, b, c = v.co
        local = Vector((a * size[0], c * size[1], b * size[2]))
        v.co = to_blender(Vector(center) + r @ local)
    bm.normal_update()
    mesh = body.data
    start = len(mesh.vertices)
    bm2 = bmesh.new()
    bm2.from_mesh(mesh)
    offset = len(bm2.verts)
    new = [bm2.verts.new(v.co) for v in bm.verts]
    for f in bm.faces:
        face = bm2.faces.new([new[v.index] for v in f.verts])
        face.material_index = material_index
        face.smooth = kind == "sphere"
    bm2.to_mesh(mesh)
    bm.free()
    bm2.free()
    group = body.vertex_groups.get(bone) or body.vertex_groups.new(name=bone)
    ids = list(range(offset, len(mesh.vertices)))
    group.add(ids, 1.0, "REPLACE")
    return ids, color, start


# --- Armature -------------------------------------------------------------------------------

def armature(name, bones):
    """bones: [(name, head, tail, parent or None)] in game coordinates; roll 0."""
    data = bpy.data.armatures.new(name)
    arm = bpy.data.objects.new(name, data)
    bpy.context.collection.objects.link(arm)
    select_only(arm)
    bpy.ops.object.mode_set(mode="EDIT")
    for bname, head, tail, parent in bones:
        b = data.edit_bones.new(bname)
        b.head = to_blender(head)
        b.tail = to_blender(tail)
        b.roll = 0.0
        if parent:
            b.parent = data.edit_bones[parent]
            b.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    return arm


def bind(body, arm, rigid_groups=()):
    """Automatic weights from the bones, then at most 4 joints per vertex (renormalised).
    Vertices of rigid_groups (parts added with add_part) keep their single bone."""
    # Remember the rigid parts' weights: heat weighting replaces every group.
    keep = {}
    for gname in rigid_groups:
        g = body.vertex_groups.get(gname)
        if g is None:
            continue
        for v in body.data.vertices:
            for ge in v.groups:
                if ge.group == g.index and ge.weight > 0.99:
                    keep[v.index] = gname
    select_only(body, arm)
    bpy.ops.object.parent_set(type="ARMATURE_AUTO")
    names = {g.index: g.name for g in body.vertex_groups}
    by_name = {g.name: g for g in body.vertex_groups}
    for v in body.data.vertices:
        if v.index in keep:
            for ge in list(v.groups):
                by_name[names[ge.group]].remove([v.index])
            by_name[keep[v.index]].add([v.index], 1.0, "REPLACE")
            continue
        ws = sorted(((ge.weight, names[ge.group]) for ge in v.groups if ge.weight > 0),
                    reverse=True)
        if not ws:
            continue
        top = ws[:4]
        total = sum(w for w, _ in top)
        for w, gname in ws[4:]:
            by_name[gname].remove([v.index])
        for w, gname in top:
            by_name[gname].add([v.index], w / total, "REPLACE")
    # Vertices heat weighting missed get the nearest bone.
    bones = arm.data.bones
    for v in body.data.vertices:
        if any(ge.weight > 0 for ge in v.groups):
            continue
        best = min(bones, key=lambda b: dist_to_segment(v.co, b.head_local, b.tail_local))
        g = by_name.get(best.name) or body.vertex_groups.new(name=best.name)
        g.add([v.index], 1.0, "REPLACE")


def dist_to_segment(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-9)))
    return (a + ab * t - p).length


# --- Surface --------------------------------------------------------------------------------

def paint(body, colour_of):
    """Vertex colours: colour_of(position, normal, material index) in game coordinates ->
    (r, g, b) linear, or None for white. Stored per vertex (the exporter of this Blender
    release reads per-corner float colours in the wrong order)."""
    mesh = body.data
    attr = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
    mesh.color_attributes.active_color = attr
    material_of = [0] * len(mesh.vertices)
    for poly in mesh.polygons:
        for vi in poly.vertices:
            material_of[vi] = poly.material_index
    for v in mesh.vertices:
        c = colour_of(from_blender(v.co), from_blender(v.normal), material_of[v.index])
        if c is None:
            c = (1.0, 1.0, 1.0)
        attr.data[v.index].color = (c[0], c[1], c[2], 1.0)


def from_blender(v):
    return (-v[0], v[2], -v[1])


def box_uvs(body, scale=1.0):
    """UVs by projecting each face along its main axis (a tiling pattern hides the seams)."""
    mesh = body.data
    uv = mesh.uv_layers.new(name="UVMap")
    for poly in mesh.polygons:
        n = poly.normal
        ax = max(range(3), key=lambda i: abs(n[i]))
        for li in poly.loop_indices:
            co = mesh.vertices[mesh.loops[li].vertex_index].co
            a, b = [(1, 2), (0, 2), (0, 1)][ax]
            uv.data[li].uv = (co[a] * scale, co[b] * scale)


def texture(name, size, pixel):
    """A generated image: pixel(x, y) -> (r, g, b) in 0..1, size a power of two <= 256."""
    assert size & (size - 1) == 0 and size <= 256
    img = bpy.data.images.new(name, size, size, alpha=False)
    px = []
    for y in range(size):
        for x in range(size):
            r, g, b = pixel(x, y)
            px += [r, g, b, 1.0]
    img.pixels = px
    img.pack()
    return img


def scale_pattern(size, seed, light=1.0, dark=0.72):
    """Rounded scales in staggered rows, each a little different (seeded)."""
    rng = random.Random(seed)
    cell = size // 8
    shade = [[rng.uniform(0.9, 1.0) for _ in range(9)] for _ in range(9)]

    def pixel(x, y):
        row = y // cell
        ox = (x + (cell // 2 if row % 2 else 0)) % size
        col = ox // cell
        fx = (ox % cell) / cell - 0.5
        fy = (y % cell) / cell - 0.5
        d = math.sqrt(fx * fx + fy * fy) * 2
        v = light if d < 0.8 else dark + (light - dark) * max(0.0, 1.0 - (d - 0.8) * 3)
        v *= shade[row % 9][col % 9]
        return (v, v, v)
    return pixel


def material(name, image=None, roughness=0.8):
    """Base colour = vertex colour (x texture when given)."""
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    mat.use_backface_culling = True  # exported as single-sided
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Specular"].default_value = 0.2
    col = nt.nodes.new("ShaderNodeVertexColor")
    col.layer_name = "Col"
    if image is None:
        nt.links.new(col.outputs["Color"], bsdf.inputs["Base Color"])
    else:
        tex = nt.nodes.new("ShaderNodeTexImage")
        tex.image = image
        tex.interpolation = "Linear"
        mix = nt.nodes.new("ShaderNodeMixRGB")
        mix.blend_type = "MULTIPLY"
        mix.inputs["Fac"].default_value = 1.0
        nt.links.new(tex.outputs["Color"], mix.inputs["Color1"])
        nt.links.new(col.outputs["Color"], mix.inputs["Color2"])
        nt.links.new(mix.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


# --- Actions --------------------------------------------------------------------------------

def actions(arm, clips, pose):
    """clips: [(state name, length in seconds, loops)]; pose(state, bone, t, length) ->
    ((rx, ry, rz) degrees about the bone's own axes, (dx, dy, dz) bone-local offset or None).
    Each clip is keyed every frame from 0 to length x FPS and put on its own NLA track."""
    arm.animation_data_create()
    for pb in arm.pose.bones:
        pb.rotation_mode = "QUATERNION"
    for state, length, _loops in clips:
        act = bpy.data.actions.new(state)
        act.use_fake_user = True
        arm.animation_data.action = act
        frames = max(1, round(length * FPS))
        for f in range(frames + 1):
            t = f / FPS
            for pb in arm.pose.bones:
                rot, off = pose(state, pb.name, t, length)
                pb.rotation_quaternion = Euler([math.radians(a) for a in rot], "XYZ").to_quaternion()
                pb.keyframe_insert("rotation_quaternion", frame=f)
                if pb.parent is None:
                    pb.location = off or (0, 0, 0)
                    pb.keyframe_insert("location", frame=f)
        track = arm.animation_data.nla_tracks.new()
        track.name = state
        track.strips.new(state, 0, act)
        arm.animation_data.action = None
    for pb in arm.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)


def export(path):
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_colors=True, export_materials="EXPORT",
        export_skins=True, export_all_influences=False, export_animations=True,
        export_nla_strips=True, export_force_sampling=True, export_def_bones=False,
        export_optimize_animation_size=False, export_reset_pose_bones=True, export_cameras=False,
        export_lights=False, export_extras=False, export_image_format="AUTO")


def wave(t, length, cycles=1.0, phase=0.0):
    """sin over the clip, `cycles` whole periods per clip (so loops close)."""
    return math.sin(2 * math.pi * (cycles * t / length + phase))


def ease(x):
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


def run_builders(builders, script):
    """The command line of a model script: blender -b --python SCRIPT -- OUT_DIR [NAME ...]
    builds the named models (all of BUILDERS when none is named) into OUT_DIR."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        print("usage: blender -b --python %s -- OUT_DIR [NAME ...]" % script)
        sys.exit(2)
    out_dir, names = argv[0], argv[1:] or list(builders)
    os.makedirs(out_dir, exist_ok=True)
    for n in names:
        builders[n](out_dir)
