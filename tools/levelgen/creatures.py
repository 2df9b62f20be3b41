"""The playable creatures of the gameplay scene, built from the roster's one order.

Each creature is a rig of primitive parts with procedural motion, its own cameras, mouth anchors
and effect objects, its controller with every scene field set, and an animation controller whose
clip events call the controller's bound operations. The templates the controllers copy (wrecks,
thrown-out boat men, the spat-out ragdoll, the second dinosaur's bite blast) are here too.
"""

import copy

import sceneparts as lg
import roster

GREEN, DARK = "#4caf50", "#2e7d32"
CROC, CROC_DARK, CROC_BELLY = "#33691e", "#1b3d10", "#9e9d24"
SNAKE, SNAKE_DARK = "#7cb342", "#33691e"
REX2, REX2_DARK = "#6d4c41", "#3e2723"

CONTROLS = "/TouchControls"
MAIN_CAMERA = "/MainCamera"


def comp(*a, **k):
    return lg.comp(*a, **k)


def swing(states, amplitude, phase=0.0, axis=(1, 0, 0)):
    return comp("PartMotion", motion="Swing", states=states, axis=lg.vec(*axis),
                amplitude=amplitude, phase=phase)


def jaw_open(states, amplitude=35):
    return comp("PartMotion", motion="Open", states=states, axis=lg.vec(1, 0, 0),
                amplitude=amplitude, cycles=2)


def camera(name, pos, rot):
    return lg.obj(name, pos=pos, rot=rot, active=False,
                  comps=[comp("Camera", fieldOfView=55, depth=1)])


def sound(name, clip, loop=False):
    return lg.obj(name, active=False,
                  comps=[comp("AudioSource", clip=clip, playOnStart=True, loop=loop)])


def blood(pos):
    return lg.obj("BloodParticles", pos=pos, active=False, comps=[
        comp("ParticleEmitter", kind="Blood", rate=60, lifetime=0.7, speed=4, size=0.3,
             color="#c62828")])


def jaw_person(pos):
    """The person model held in the jaws (inactive until a meal shows it)."""
    return lg.obj("JawPerson", pos=pos, rot=(0, 90, 80), active=False, children=[
        lg.part("Body", "Capsule", (0.6, 0.9, 0.45), "#1e88e5", pos=(0, 0, 0)),
        lg.part("Head", "Sphere", (0.42, 0.42, 0.42), "#f1c27d", pos=(0, 0.75, 0))])


def body(size, center):
    return [comp("BoxCollider", size=lg.vec(*size), center=lg.vec(*center)),
            comp("RigidBody", mass=3000, isKinematic=True, useGravity=False),
            comp("AudioSource", playOnStart=False)]


def death_fall():
    return comp("PartMotion", motion="Fall", states=["death"], axis=lg.vec(0, 0, 1), amplitude=85)


# --- The crocodile ------------------------------------------------------------------------------

def crocodile():
    R = "/Crocodile"
    legs = []
    for i, (x, z) in enumerate([(-0.9, 1.6), (0.9, 1.6), (-0.9, -1.2), (0.9, -1.2)]):
        legs.append(lg.part("Leg%d" % i, "Box", (0.4, 0.6, 0.5), CROC_DARK, pos=(x, 0.3, z),
                            comps=[swing(["walk", "run", "swim"], 35, 0.5 * ((i + i // 2) % 2))]))
    tail = [lg.part("Tail%d" % s, "Box", (1.1 - s * 0.3, 0.5 - s * 0.1, 1.5), CROC,
                    pos=(0, 0.55, -2.8 - s * 1.4),
                    comps=[swing([], 10 + s * 6, s * 0.2, axis=(0, 1, 0))]) for s in range(3)]
    scutes = [lg.part("Scute%d" % s, "Box", (0.3, 0.2, 0.6), CROC_DARK, pos=(0, 1.05, 1.2 - s * 1.0))
              for s in range(4)]
    # The skinned model (content/models/crocodile.glb) stands in for the parts where the app
    # can draw it.
    model = lg.obj("Model", comps=[death_fall(), comp("ModelRenderer", model="crocodile")],
                   children=[
        lg.part("Body", "Box", (1.8, 0.8, 4.6), CROC, pos=(0, 0.65, 0)),
        lg.part("Belly", "Box", (1.6, 0.2, 4.2), CROC_BELLY, pos=(0, 0.22, 0)),
        lg.obj("HeadPivot", pos=(0, 0.7, 2.3), children=[
            lg.part("Snout", "Box", (1.2, 0.4, 2.2), CROC, pos=(0, 0.15, 1.1)),
            lg.part("Jaw", "Box", (1.1, 0.25, 2.1), CROC_DARK, pos=(0, -0.2, 1.05),
                    comps=[jaw_open(["bite 0", "eat"], 40)]),
            lg.part("EyeL", "Sphere", (0.25, 0.25, 0.25), "#ffeb3b", pos=(-0.4, 0.45, 0.3)),
            lg.part("EyeR", "Sphere", (0.25, 0.25, 0.25), "#ffeb3b", pos=(0.4, 0.45, 0.3))])]
        + legs + tail + scutes)
    return lg.obj("Crocodile", tag="Player", active=False, comps=body((2.0, 1.4, 6.0), (0, 1.0, 0.5)) + [
        comp("Animator", controller="croc"),
        comp("CrocodileController",
             MouthPeople=[R + "/JawPerson"], RotatingCamera=R + "/RotatingCamera",
             CFController=CONTROLS, MainCamera=MAIN_CAMERA, WaterSplash=R + "/WaterSplash",
             SmashedJet="SmashedJet", SmashedBoat="SmashedBoat", BoatMan="BoatMan",
             BoatMan2="BoatMan2", MouthObj=R + "/MouthObj", MouthObj2=R + "/MouthObj2",
             BloodParticles=R + "/BloodParticles", CrocoAttackSound="bite",
             BoatAttackSound="explosion", scalingFactor=0.5)],
        children=[model,
                  lg.obj("MouthObj", pos=(0, 0.9, 4.0)),
                  lg.obj("MouthObj2", pos=(0, 0.9, 4.3)),
                  jaw_person((0, 0.9, 4.0)),
                  lg.obj("CameraTarget", pos=(0, 1.0, 0)),
                  lg.obj("WaterSplash", pos=(0, 0.3, 3.0), active=False, comps=[
                      comp("ParticleEmitter", kind="Smoke", rate=40, lifetime=0.6, speed=3,
                           size=0.5, color="#e3f2fd")]),
                  blood((0, 0.9, 4.0)),
                  camera("RotatingCamera", (8, 5, 8), (20, -135, 0))])


# --- The snake ----------------------------------------------------------------------------------

def snake():
    R = "/Snake"
    # A chain of spheres behind the head; each swings a little later than the one before, so
    # the body waves from the head backward. Each draws the segment model at the sphere's size,
    # in the sphere's green.
    chain = [lg.part("Seg%d" % s, "Sphere", (1.1 - s * 0.06,) * 3, SNAKE if s % 2 else SNAKE_DARK,
                     pos=(0, 0.55, -0.9 * s),
                     comps=[swing(["slither", "idle"], 4 + s * 2.5, s * 0.1, axis=(0, 1, 0)),
                            comp("ModelRenderer", model="snake_segment",
                                 tint=SNAKE if s % 2 else SNAKE_DARK,
                                 scale=lg.vec(*(round((1.1 - s * 0.06) / 1.1, 4),) * 3))])
             for s in range(1, 11)]
    model = lg.obj("Model", children=[
        lg.obj("HeadPivot", pos=(0, 0.7, 0.6), comps=[comp("ModelRenderer", model="snake_head")],
               children=[
            lg.part("Head", "Sphere", (1.3, 0.9, 1.6), SNAKE_DARK, pos=(0, 0, 0.4)),
            lg.part("Jaw", "Box", (0.9, 0.2, 1.2), "#c62828", pos=(0, -0.35, 0.7),
                    comps=[jaw_open(["bite 0", "eat", "fire", "complete"], 45)]),
            lg.part("EyeL", "Sphere", (0.2, 0.2, 0.2), "#ffeb3b", pos=(-0.4, 0.3, 0.8)),
            lg.part("EyeR", "Sphere", (0.2, 0.2, 0.2), "#ffeb3b", pos=(0.4, 0.3, 0.8))])] + chain)
    return lg.obj("Snake", tag="Player", active=False, comps=body((1.6, 1.4, 3.0), (0, 0.9, 0.2)) + [
        comp("Animator", controller="snake"),
        comp("SnakeController",
             CFController=CONTROLS, controlfreak=CONTROLS, AttackCam=R + "/AttackCam",
             AttackCam2=R + "/AttackCam2", Human1Ragdoll="RagdollPerson",
             EnvPropsHitSpark="Spark", EnvPropsHitSound=R + "/EnvPropsHitSound",
             VehiclesExplosionSound=R + "/VehiclesExplosionSound", MouthMan=R + "/JawPerson",
             AttackPrefeb="FireAttack", AttackPoint=R + "/AttackPoint",
             RagdollInstPoint=R + "/RagdollInstPoint", LevCompCam=R + "/LevCompCam",
             LevCompSound=R + "/LevCompSound", BGSound=R + "/BGSound"),
        # The snake knocks a prop by the prop's own body, the dinosaur and the fire attack need
        # bodiless props: the props get bodies only in the runs where the snake plays.
        comp("StrikeableProps", tag="EnvProps", mass=40)],
        children=[model,
                  jaw_person((0, 0.9, 2.0)),
                  lg.obj("AttackPoint", pos=(0, 1.0, lg.FIRE_POINT_AHEAD)),
                  lg.obj("RagdollInstPoint", pos=(1.5, 0.5, 3.0)),
                  lg.obj("CameraTarget", pos=(0, 1.0, 0)),
                  sound("EnvPropsHitSound", "click"),
                  sound("VehiclesExplosionSound", "explosion"),
                  sound("LevCompSound", "roar"),
                  lg.obj("BGSound"),
                  camera("AttackCam", (6, 4, 7), (20, -140, 0)),
                  camera("AttackCam2", (0, 6, -10), (20, 0, 0)),
                  camera("LevCompCam", (-7, 5, 7), (25, 135, 0))])


# --- The second dinosaur ------------------------------------------------------------------------

def dinosaur2():
    R = "/Dinosaur2"
    leg = lambda nm, x, ph: lg.part(nm, "Box", (0.8, 2.1, 0.9), REX2_DARK, pos=(x, 1.05, -0.2),
                                    comps=[swing(["walk"], 30, ph)])
    tail = [lg.part("Tail%d" % s, "Capsule", (1.2 - s * 0.3, 1.3, 1.2 - s * 0.3), REX2,
                    pos=(0, 2.4 - s * 0.3, -1.8 - s * 1.2), rot=(80, 0, 0),
                    comps=[swing([], 8 + s * 4, s * 0.15, axis=(0, 1, 0))]) for s in range(3)]
    spikes = [lg.part("Spike%d" % s, "Cone", (0.4, 0.7, 0.4), "#ff8f00",
                      pos=(0, 4.0 - s * 0.45, 0.6 - s * 0.9)) for s in range(4)]
    # The skinned model (content/models/dinosaur2.glb) stands in for the parts where the app
    # can draw it.
    model = lg.obj("Model", comps=[death_fall(), comp("ModelRenderer", model="dinosaur2")],
                   children=[
        lg.part("Body", "Capsule", (2.2, 3.2, 2.6), REX2, pos=(0, 2.6, 0), rot=(70, 0, 0)),
        lg.obj("HeadPivot", pos=(0, 3.7, 1.6), children=[
            lg.part("Head", "Box", (1.6, 1.2, 2.2), REX2, pos=(0, 0.3, 0.9)),
            lg.part("Jaw", "Box", (1.4, 0.4, 2.0), REX2_DARK, pos=(0, -0.4, 0.9),
                    comps=[jaw_open(["bite", "eat"], 40)]),
            lg.part("EyeL", "Sphere", (0.28, 0.28, 0.28), "#ff5252", pos=(-0.55, 0.65, 1.3)),
            lg.part("EyeR", "Sphere", (0.28, 0.28, 0.28), "#ff5252", pos=(0.55, 0.65, 1.3))]),
        leg("LegL", -0.8, 0), leg("LegR", 0.8, 0.5),
        lg.part("ArmL", "Box", (0.3, 0.9, 0.3), REX2_DARK, pos=(-0.8, 3.0, 1.3), rot=(-40, 0, 0)),
        lg.part("ArmR", "Box", (0.3, 0.9, 0.3), REX2_DARK, pos=(0.8, 3.0, 1.3), rot=(-40, 0, 0))]
        + tail + spikes)
    return lg.obj("Dinosaur2", tag="Player", active=False,
                  comps=body((2.6, 4.4, 3.8), (0, lg.LIFT + 2.2, 0.3)) + [
        comp("Animator", controller="dino2"),
        comp("DinoControllerScript",
             MouthPeople=[R + "/JawPerson"], RotatingCamera=R + "/RotatingCamera",
             CFController=CONTROLS, managerScript="/GameManager", EnvPropsHitSpark="Spark",
             EnvPropsHitSound=R + "/EnvPropsHitSound",
             VehiclesExplosionSound=R + "/VehiclesExplosionSound",
             BlastVehicleClone1="TruckWreck", BlastVehicleClone2="GariWreck"),
        # The bite clip's event reaches this receiver too: a short blast at the jaws.
        comp("MMGorilaEffect", AttackPrefeb="BiteBlast", FirePoint=R + "/FirePoint")],
        children=[model,
                  jaw_person((0, 3.3, 3.4)),
                  lg.obj("FirePoint", pos=(0, 2.0, 4.0)),
                  lg.obj("CameraTarget", pos=(0, 2.2, 0)),
                  sound("EnvPropsHitSound", "click"),
                  sound("VehiclesExplosionSound", "explosion"),
                  camera("RotatingCamera", (9, 6, 9), (20, -135, 0))])


def creature_objects(dinosaur):
    """The scene objects of every creature, in roster order; `dinosaur` builds creature 0."""
    build = {"Dinosaur": dinosaur, "Crocodile": crocodile, "Snake": snake, "Dinosaur2": dinosaur2}
    return [build[name]() for name in roster.names()]


def main_players():
    return ["/" + name for name in roster.names()]


def showcase_model(name, dinosaur, obj_name, pos=(0, 0, 0), yaw=0, scale=None):
    """A still copy of creature `name`'s model for the menu scene: the very parts, sizes and
    colours it has in play (so the store cannot show another creature than the one that plays),
    without the part motion, which only the creature's animator drives."""
    built = next(o for o in creature_objects(dinosaur) if o["name"] == name)
    model = copy.deepcopy(next(c for c in built["children"] if c["name"] == "Model"))

    def still(o):
        comps = [c for c in o.get("components", []) if c["type"] != "PartMotion"]
        if comps:
            o["components"] = comps
        else:
            o.pop("components", None)
        for c in o.get("children", []):
            still(c)

    still(model)
    return lg.obj(obj_name, pos=pos, rot=(0, yaw, 0), scale=scale, children=[model])


# --- Level actors -------------------------------------------------------------------------------

def people_floor(kills):
    """People a level needs at least: the snake and the second dinosaur count people only, so
    every level keeps a few more people than its kills."""
    return kills + 3


# --- Level actors----------------------------------------------------------------------------

def jet_ski(name, pos, yaw, first_point):
    """A jet ski on a water loop: the crocodile wrecks it and throws its rider out."""
    return lg.obj(name, pos=pos, rot=(0, yaw, 0), tag="jet", layer=lg.L_VEHICLE, comps=[
        comp("BoxCollider", size=lg.vec(1.4, 1.2, 3.2), center=lg.vec(0, 0.4, 0)),
        comp("RigidBody", isKinematic=True, useGravity=False),
        comp("AudioSource", clip="scream", playOnStart=False),
        comp("BoatAiScript", target=first_point, ScreamVoice="scream"),
        comp("ModelRenderer", model="jet_ski")], children=[
        lg.part("Hull", "Box", (1.2, 0.6, 3.0), "#ffca28", pos=(0, 0.2, 0), layer=lg.L_VEHICLE),
        lg.part("Rider", "Capsule", (0.6, 0.9, 0.45), "#e53935", pos=(0, 1.0, -0.3),
                layer=lg.L_VEHICLE)])


# --- Templates ----------------------------------------------------------------------------------

def wreck(name, parts, smoke="#424242", explosion="ExploreBody", children=()):
    return lg.obj(name, tag="Untagged", layer=lg.L_VEHICLE, comps=[
        comp(explosion, radius=20, power=20, upforce=10),
        comp("ParticleEmitter", kind="Smoke", rate=15, lifetime=2.5, speed=1.5, size=1.2,
             color=smoke)], children=list(parts) + list(children))


def boat_man(name, shirt):
    """A person thrown out of a wrecked jet or boat: stands where it lands and stays."""
    return lg.obj(name, layer=lg.L_ACTOR, children=[
        lg.part("Body", "Capsule", (0.7, 1.0, 0.5), shirt, pos=(0, 1.2, 0), layer=lg.L_ACTOR),
        lg.part("Head", "Sphere", (0.45, 0.45, 0.45), "#f1c27d", pos=(0, 1.9, 0),
                layer=lg.L_ACTOR),
        lg.part("Legs", "Box", (0.5, 0.9, 0.3), "#37474f", pos=(0, 0.45, 0), layer=lg.L_ACTOR)])


def ragdoll_person():
    """The snake's spat-out person: a ragdoll from the moment it appears."""
    return lg.obj("RagdollPerson", layer=lg.L_ACTOR, comps=[
        comp("ActiveRagdoll", playerRoot="./Model", DeathSound="./DeathSound")], children=[
        lg.obj("Model", layer=lg.L_ACTOR, comps=[
            comp("RigidBody", mass=70, isKinematic=True, useGravity=True),
            comp("CapsuleCollider", enabled=False, radius=0.4, height=1.8,
                 center=lg.vec(0, 0.95, 0)),
            # The snake dresses the copy's model as the person it swallowed (body type, shirt,
            # last pose); drawn only.
            comp("ModelRenderer", model="person_average", tint="#8e24aa")], children=[
            lg.part("Body", "Capsule", (0.7, 1.0, 0.5), "#8e24aa", pos=(0, 1.2, 0),
                    layer=lg.L_ACTOR),
            lg.part("Head", "Sphere", (0.45, 0.45, 0.45), "#f1c27d", pos=(0, 1.9, 0),
                    layer=lg.L_ACTOR)]),
        lg.obj("DeathSound", active=False,
               comps=[comp("AudioSource", clip="death", playOnStart=True)])])


def templates():
    black = lambda nm, size, pos, rot=(0, 0, 12): lg.part(nm, "Box", size, "#212121", pos=pos,
                                                           rot=rot, layer=lg.L_VEHICLE)
    driver = lg.obj("Driver", pos=(1.8, 0, 0), layer=lg.L_ACTOR, comps=[
        comp("Armymandeath", DeathSound="./Driver/DeathSound")], children=[
        lg.part("Body", "Capsule", (0.6, 0.9, 0.45), "#5d4037", pos=(0, 0.4, 0), rot=(0, 0, 85),
                layer=lg.L_ACTOR),
        sound("DeathSound", "death")])
    return [
        wreck("SmashedJet", [black("Fuselage", (2.6, 1.6, 9.0), (0, 0.8, 0), (0, 0, 15)),
                             black("Wing", (9.0, 0.3, 2.2), (0, 0.9, 0.5), (0, 0, 15))],
              explosion="ExploreBody2"),
        wreck("SmashedBoat", [black("Hull", (2.2, 0.8, 5.0), (0, 0.2, 0), (0, 0, 25)),
                              black("Cabin", (1.5, 0.8, 1.8), (0.2, 0.9, -0.8), (0, 0, 25))],
              explosion="ExploreBody2"),
        boat_man("BoatMan", "#ff7043"),
        boat_man("BoatMan2", "#26a69a"),
        ragdoll_person(),
        wreck("TruckWreck", [black("Body", (2.2, 1.6, 7.0), (0, 0.8, 0)),
                             black("Cab", (2.0, 1.2, 2.2), (0, 2.0, 2.2))], children=[driver]),
        wreck("GariWreck", [black("Body", (2.0, 1.0, 4.2), (0, 0.55, 0)),
                            black("Cabin", (1.7, 0.6, 2.0), (0.1, 1.3, -0.2))]),
        lg.obj("BiteBlast", comps=[
            comp("ExploreBody2", radius=8, power=12, upforce=4),
            comp("ParticleEmitter", kind="Sparks", burst=25, lifetime=0.4, speed=5, size=0.2,
                 color="#ffcc80")]),
    ]


# --- Animation controllers ----------------------------------------------------------------------

def _params(names):
    return {p: False for p in names}


def croc_controller():
    move = [{"to": "bite 0", "when": {"IsBitLoop": True}},
            {"to": "swim", "when": {"inwater": True, "isRun": True}, "duration": 0.1},
            {"to": "run", "when": {"speedrun": True, "inwater": False}, "duration": 0.1},
            {"to": "walk", "when": {"isRun": True, "inwater": False}, "duration": 0.1}]
    # While it eats ("eat") the crocodile grows and while it rests ("idle") it returns to its
    # size: its frame step takes one size step per frame in those states. Clip events would
    # take them at the clip's pace, which no frame-time scaling can make frame-rate free.
    states = [
        {"name": "idle", "length": 2.0, "loop": True, "transitions": move},
        {"name": "walk", "length": 1.0, "loop": True, "transitions": move[:1] + move[1:3] + [
            {"to": "idle", "when": {"isRun": False, "speedrun": False}, "duration": 0.1}]},
        {"name": "run", "length": 0.6, "loop": True, "transitions": move[:2] + [
            {"to": "walk", "when": {"speedrun": False, "isRun": True}, "duration": 0.1},
            {"to": "idle", "when": {"speedrun": False, "isRun": False}, "duration": 0.1}]},
        {"name": "swim", "length": 1.2, "loop": True, "transitions": move[:1] + [
            {"to": "walk", "when": {"inwater": False}, "duration": 0.1},
            {"to": "idle", "when": {"isRun": False}, "duration": 0.1}]},
        {"name": "bite 0", "length": 0.6, "events": [{"time": 0.0, "op": "DinoDelay"}],
         "transitions": [{"to": "eat", "exitTime": 1.0}]},
        {"name": "eat", "length": 1.0, "loop": True,
         "transitions": [{"to": "idle", "when": {"IsBitLoop": False}}]},
        {"name": "complete", "length": 2.0, "loop": False,
         "events": [{"time": 0.0, "op": "OnLevelCompleteEffect"}], "transitions": []},
        # Back to idle when a watched video continues the run.
        {"name": "death", "length": 1.5, "loop": False,
         "transitions": [{"to": "idle", "when": {"isdeath": False}}]},
    ]
    anys = [{"to": "death", "when": {"isdeath": True}},
            {"to": "complete", "when": {"iscom": True, "isdeath": False}}]
    return {"parameters": _params(["isRun", "isrun", "speedrun", "isidle", "inwater", "isBite",
                                   "IsBitLoop", "iscom", "isdeath"]),
            "layers": [{"name": "Base", "defaultState": "idle", "states": states,
                        "anyState": anys}]}


def snake_controller():
    states = [
        {"name": "idle", "length": 2.0, "loop": True, "transitions": [
            {"to": "bite 0", "when": {"isBite": True}},
            {"to": "slither", "when": {"isRun": True}, "duration": 0.1}]},
        {"name": "slither", "length": 1.0, "loop": True, "transitions": [
            {"to": "bite 0", "when": {"isBite": True}},
            {"to": "idle", "when": {"isRun": False}, "duration": 0.1}]},
        {"name": "bite 0", "length": 0.5, "loop": True, "transitions": [
            {"to": "eat", "when": {"isBite": False, "IsBitLoop": True}},
            {"to": "idle", "when": {"isBite": False, "IsBitLoop": False}}]},
        {"name": "eat", "length": 0.8, "loop": True, "transitions": [
            {"to": "idle", "when": {"IsBitLoop": False}}]},
        # Held fire: the attack object comes once per clip pass while the button stays down.
        {"name": "fire", "length": 1.2, "events": [{"time": 0.3, "op": "AttackEffect"}],
         "transitions": [{"to": "idle", "exitTime": 1.0}]},
        # The level-complete pose ("iscom", set when the level is won) for good.
        {"name": "complete", "length": 2.0, "loop": False,
         "events": [{"time": 0.0, "op": "LevComp"}], "transitions": []},
    ]
    anys = [{"to": "complete", "when": {"iscom": True}},
            {"to": "fire", "when": {"IsFireAttack": True, "iscom": False}}]
    return {"parameters": _params(["isRun", "isBite", "IsBitLoop", "IsFireAttack", "iscom"]),
            "layers": [{"name": "Base", "defaultState": "idle", "states": states,
                        "anyState": anys}]}


def dino2_controller():
    states = [
        {"name": "idle", "length": 2.0, "loop": True, "transitions": [
            {"to": "bite", "when": {"isBite": True}},
            {"to": "walk", "when": {"isRun": True}, "duration": 0.1}]},
        {"name": "walk", "length": 0.8, "loop": True, "transitions": [
            {"to": "bite", "when": {"isBite": True}},
            {"to": "idle", "when": {"isRun": False}, "duration": 0.1}]},
        {"name": "bite", "length": 0.5, "loop": True,
         "events": [{"time": 0.25, "op": "AttackEffect"}], "transitions": [
            {"to": "eat", "when": {"isBite": False, "IsBitLoop": True}},
            {"to": "idle", "when": {"isBite": False, "IsBitLoop": False}}]},
        {"name": "eat", "length": 0.8, "loop": True, "transitions": [
            {"to": "idle", "when": {"IsBitLoop": False}}]},
    ]
    return {"parameters": _params(["isRun", "isBite", "IsBitLoop"]),
            "layers": [{"name": "Base", "defaultState": "idle", "states": states}]}


def anim_files():
    return {"anim/croc.json": croc_controller(), "anim/snake.json": snake_controller(),
            "anim/dino2.json": dino2_controller()}
