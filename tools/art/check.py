#!/usr/bin/env python3
"""Checks the committed models in content/models against what matters to the game.

    check.py            validate the committed .glb files (no Blender needed)
    check.py --rebuild  also rebuild every model with Blender into a temporary folder and
                        compare it with the committed one

Validation: each file parses; one skin of at most 64 joints, 4 influences per vertex (JOINTS_0
only) whose weights sum to 1 and name existing joints; indices inside their vertex ranges; the
clips are exactly the states of the model's animation controller, each as long as its state
(none for a skinned model whose controller is null, such as a vehicle's wheels);
a still model (no "controller" in models.json) has no skin, no clips and no joint attributes,
and its vertices lie in the unit box the scenes scale it by ("box": "ground" from y 0 to 1,
"centred" from -0.5 to 0.5; x and z from -0.5 to 0.5 either way, with "slack" beyond; "metres":
a set piece drawn at its own size, not checked);
triangles within the budget in models.json; every model in models.json is committed, every
committed model is listed, and every model a scene, level or template names is listed.

Rebuild comparison: the same node names, the same bones in the same order, the same clips with
the same lengths, and vertex and triangle counts within 2% (Blender's automatic weights and
floating-point rounding may move a few vertices between runs on other machines).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import glb  # noqa: E402

MAX_JOINTS = 64
TOLERANCE = 0.02
# The exit status ctest reads as a skipped test.
SKIPPED = 77


def manifest():
    with open(os.path.join(HERE, "models.json")) as f:
        return {k: v for k, v in json.load(f).items() if not k.startswith("_")}


def controller_states(name):
    with open(os.path.join(ROOT, "content", "anim", name + ".json")) as f:
        data = json.load(f)
    return {s["name"]: float(s.get("length", 1.0)) for layer in data["layers"]
            for s in layer["states"]}


def validate(name, entry, path):
    errors = []
    try:
        g = glb.Glb.load(path)
        s = g.summary()
    except (OSError, ValueError, KeyError, IndexError) as e:
        return ["%s: does not parse: %s" % (name, e)]
    j = g.json
    if "controller" not in entry:
        return validate_still(name, entry, g, s)
    if len(s["skins"]) != 1:
        errors.append("%s: %d skins, want 1" % (name, len(s["skins"])))
    for joints in s["skins"]:
        if len(joints) > MAX_JOINTS:
            errors.append("%s: %d joints, at most %d" % (name, len(joints), MAX_JOINTS))
    njoints = max((len(x) for x in s["skins"]), default=0)
    tris = 0
    for m in j.get("meshes", []):
        for p in m["primitives"]:
            a = p["attributes"]
            if "JOINTS_1" in a or "WEIGHTS_1" in a:
                errors.append("%s: more than 4 influences per vertex" % name)
            for need in ("POSITION", "NORMAL", "TEXCOORD_0", "JOINTS_0", "WEIGHTS_0"):
                if need not in a:
                    errors.append("%s: a primitive has no %s" % (name, need))
            if errors:
                continue
            count = j["accessors"][a["POSITION"]]["count"]
            idx = g.accessor(p["indices"])
            tris += len(idx) // 3
            if idx and max(idx) >= count:
                errors.append("%s: an index past its %d vertices" % (name, count))
            for joints, weights in zip(g.accessor(a["JOINTS_0"]), g.accessor(a["WEIGHTS_0"])):
                if abs(sum(weights) - 1) > 0.01:
                    errors.append("%s: weights sum to %.3f" % (name, sum(weights)))
                    break
                if any(w > 0 and jt >= njoints for jt, w in zip(joints, weights)):
                    errors.append("%s: a weight on joint past the skin's %d" % (name, njoints))
                    break
    if tris > entry["maxTriangles"]:
        errors.append("%s: %d triangles, budget %d" % (name, tris, entry["maxTriangles"]))
    # A model no animator drives (vehicles, a body segment) has no clips.
    states = controller_states(entry["controller"]) if entry.get("controller") else {}
    if set(s["clips"]) != set(states):
        errors.append("%s: clips %s, controller %s has states %s" % (
            name, sorted(s["clips"]), entry["controller"], sorted(states)))
    for clip, length in s["clips"].items():
        want = states.get(clip)
        if want is not None and abs(length - want) > 1.0 / 30 + 1e-4:
            errors.append("%s: clip %r lasts %.3f s, its state %.3f s" % (name, clip, length, want))
    return errors


def validate_still(name, entry, g, s):
    errors = []
    j = g.json
    if s["skins"] or s["clips"]:
        errors.append("%s: a still model with %d skins and %d clips" % (
            name, len(s["skins"]), len(s["clips"])))
    lo_y = -0.5 if entry.get("box") == "centred" else 0.0
    slack = entry.get("slack", 0.02)
    tris = 0
    for m in j.get("meshes", []):
        for p in m["primitives"]:
            a = p["attributes"]
            missing = [k for k in ("POSITION", "NORMAL", "TEXCOORD_0") if k not in a]
            if missing or "JOINTS_0" in a:
                errors.append("%s: a primitive with %s" % (
                    name, "no " + missing[0] if missing else "joints"))
                continue
            pos = g.accessor(a["POSITION"])
            idx = g.accessor(p["indices"])
            tris += len(idx) // 3
            if idx and max(idx) >= len(pos):
                errors.append("%s: an index past its %d vertices" % (name, len(pos)))
            for x, y, z in pos if entry.get("box") != "metres" else ():
                if abs(x) > 0.5 + slack or abs(z) > 0.5 + slack or not (
                        lo_y - slack <= y <= lo_y + 1 + slack):
                    errors.append("%s: vertex (%.3f, %.3f, %.3f) outside its unit box" % (
                        name, x, y, z))
                    break
    if tris == 0:
        errors.append("%s: no triangles" % name)
    if tris > entry["maxTriangles"]:
        errors.append("%s: %d triangles, budget %d" % (name, tris, entry["maxTriangles"]))
    return errors


def blender_env():
    """The environment without a private Python's folders on PATH: Blender's embedded Python
    finds its standard library (and numpy) from the first python3 it sees there."""
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(p for p in env.get("PATH", "").split(os.pathsep)
                                  if ".pyenv" not in p and "virtualenv" not in p) or "/usr/bin:/bin"
    for key in ("PYTHONHOME", "PYTHONPATH", "VIRTUAL_ENV"):
        env.pop(key, None)
    return env


def compare(name, committed, rebuilt):
    a, b = glb.Glb.load(committed).summary(), glb.Glb.load(rebuilt).summary()
    errors = []
    for key in ("nodes", "skins", "clips", "materials", "textures"):
        if a[key] != b[key]:
            errors.append("%s: %s differ: committed %s, rebuilt %s" % (name, key, a[key], b[key]))
    if set(a["meshes"]) != set(b["meshes"]):
        errors.append("%s: meshes differ: %s vs %s" % (name, sorted(a["meshes"]),
                                                      sorted(b["meshes"])))
    for mesh in set(a["meshes"]) & set(b["meshes"]):
        for key in ("vertices", "triangles"):
            x, y = a["meshes"][mesh][key], b["meshes"][mesh][key]
            if abs(x - y) > TOLERANCE * max(x, 1):
                errors.append("%s: mesh %s has %d %s committed, %d rebuilt" % (
                    name, mesh, x, key, y))
    return errors


def models_named_by_content():
    """Every model a ModelRenderer in the committed scenes, levels and templates names, with
    the file that names it first."""
    named = {}

    def walk(node, where):
        if isinstance(node, dict):
            if node.get("type") == "ModelRenderer":
                model = node.get("fields", {}).get("model")
                if isinstance(model, str) and model:
                    named.setdefault(model, where)
            for v in node.values():
                walk(v, where)
        elif isinstance(node, list):
            for v in node:
                walk(v, where)

    for folder in ("scenes", "levels", "templates"):
        path = os.path.join(ROOT, "content", folder)
        for f in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            if f.endswith(".json"):
                with open(os.path.join(path, f), encoding="utf-8") as fh:
                    walk(json.load(fh), "content/%s/%s" % (folder, f))
    return named


def main():
    rebuild = "--rebuild" in sys.argv[1:]
    if rebuild and shutil.which("blender") is None:
        print("art check: skipped: blender is not installed (tools/art/build.sh installs it)")
        return SKIPPED
    models = manifest()
    out = os.path.join(ROOT, "content", "models")
    errors = []
    committed = {f[:-4] for f in os.listdir(out) if f.endswith(".glb")} if os.path.isdir(
        out) else set()
    for extra in sorted(committed - set(models)):
        errors.append("%s.glb is committed but not listed in tools/art/models.json" % extra)
    # A model a scene names but nobody built would leave its object drawn as parts for good.
    for model, where in sorted(models_named_by_content().items()):
        if model not in models:
            errors.append("%s names the model %s, which tools/art/models.json does not list" % (
                where, model))
    for name, entry in sorted(models.items()):
        path = os.path.join(out, name + ".glb")
        if not os.path.exists(path):
            errors.append("%s: content/models/%s.glb is missing" % (name, name))
            continue
        errors += validate(name, entry, path)
    if rebuild:
        with tempfile.TemporaryDirectory() as tmp:
            for script in sorted({e["script"] for e in models.values()}):
                names = [n for n, e in models.items() if e["script"] == script]
                cmd = ["blender", "-b", "--factory-startup", "--python",
                       os.path.join(HERE, script), "--", tmp] + sorted(names)
                r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, env=blender_env())
                if r.returncode != 0:
                    errors.append("%s failed:\n%s" % (script, r.stdout[-2000:]))
            for name in sorted(models):
                rebuilt = os.path.join(tmp, name + ".glb")
                if not os.path.exists(rebuilt):
                    errors.append("%s: the rebuild made no %s.glb" % (name, name))
                    continue
                errors += validate(name, models[name], rebuilt)
                errors += compare(name, os.path.join(out, name + ".glb"), rebuilt)
    for e in errors:
        print("art check: " + e)
    print("art check: %d model(s), %s" % (len(models), "failed" if errors else "ok"))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
