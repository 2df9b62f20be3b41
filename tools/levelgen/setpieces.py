"""Set pieces of the gameplay scene: rescue, escape and police-chase levels, their countdowns,
the map pictures of the objective panel, the pick button and the mission panel of the menu.

levelgen.py calls in here; the helpers it passes as `lg` are its scene-building functions
(obj, comp, part, ui, label, button, ...) and its RECIPES, whose "setpiece" key says which level
carries which set piece.

A set piece sits in the gameplay scene as extra children of its level object ("SetPiece"
under /Levels/Level_NN), not in the level template, so that it can point at the creature and
the HUD. Everything it needs is therefore switched on and off with its level group.

- Rescue: an ambulance sets off from the hospital after the creature (it glides toward it, a
  little slower than a walk). The pick button shows while the ambulance stands in the pick-up
  zone with the patient; a pick hides the patient, types the instruction and shows the
  hospital's zone ("Destination"), and the ambulance reaching it completes the level.
- Escape: a getaway car (tagged "EscPlayer") waits at the hideout until the creature comes for
  it, then follows it to the town gate ("Destination") where a road leaves the town; police
  cars set off after it and ram it.
- Chase: the thief's car drives a loop; police cars follow the creature, which leads them into
  the thief's way, and the thief rams them as it passes. When its bar is empty, time slows, the
  level gives way to the cut scene, where a police car takes the thief to the station
  ("Destination"), completing the level.
The vehicles follow the creature only while the run is on (GameManager::runOn), stopping short
of it so that the two bodies never meet (FollowsCreature's gap), and the goals
are placed so that each errand takes ERRAND_SECONDS of play. A countdown (three-two-one-go)
starts with the escape and the chase when the objective is confirmed and holds the run until GO.
"""

import math
import struct
import zlib

RESCUE_STEPS = 11  # rescue steps exist for levels 0 to 10 only
FOLLOW_SPEED = 9.0      # the ambulance and the getaway car: a walk is 15
THIEF_SPEED = 8.0
POLICE_SPEED = 12.0
SOLDIER_KEEP = 22.0     # set-piece goals and routes keep this far from soldiers
# An errand takes play, as a kill count does: its vehicles' way is at least this many seconds
# (the goals are placed for it), besides the creature's walk and the three-two-one-go.
ERRAND_SECONDS = 32.0
CREATURE_SPEED = 15.0   # the creature's walk, for the time it takes to fetch a waiting vehicle
COUNTDOWN_SECONDS = 4.0
HIDEOUT_WAKE = 10.0     # the getaway car sets off when the creature comes this close
CUT_SCENE = "ArrestCutScene"
MAP_PX = 96


def set_pieces(lg):
    """level index -> set piece, from the recipes."""
    out = {i: r["setpiece"] for i, r in enumerate(lg.RECIPES) if r.get("setpiece")}
    for i, kind in out.items():
        if kind not in ("rescue", "escape", "chase"):
            raise SystemExit("level %d: unknown set piece %r" % (i, kind))
        if kind == "rescue" and i >= RESCUE_STEPS:
            raise SystemExit("level %d: rescues need a rescue step (levels 0 to 10)" % i)
    return out


def level_path(i):
    return "/Levels/Level_%02d" % i


def sp_path(i, *rest):
    return "/".join([level_path(i), "SetPiece"] + list(rest))


# ------------------------------------------------------------------------------------------------
# Placement: road crossings away from soldiers
# ------------------------------------------------------------------------------------------------

def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def soldier_spots(lv):
    return [(o["position"][0], o["position"][2]) for o in lv.groups["Soldiers"]]


def route_clear(lv, pts):
    for s in soldier_spots(lv):
        for a, b in zip(pts, pts[1:]):
            if seg_dist(s, a, b) < SOLDIER_KEEP:
                return False
    return True


def crossings(lv, lo, hi):
    """Road crossings at a distance lo..hi from the spawn, inside the map, nearest first."""
    out = []
    for x in lv.lines:
        for z in lv.lines:
            d = math.hypot(x, z)
            if lo <= d <= hi and abs(x) < lv.half - 8 and abs(z) < lv.half - 8:
                out.append((d, x, z))
    return [(x, z) for _, x, z in sorted(out)]


def road_exits(lv):
    """Where the roads leave the map: a town gate stands there."""
    e = lv.half - 6
    inner = [x for x in lv.lines if abs(x) < lv.half - 8]
    return [(x, z) for x in inner for z in (-e, e)] + [(x, z) for z in inner for x in (-e, e)]


def errand_seconds(lv, kind, spots):
    """Game seconds a set piece's errand takes at least, from the confirmed objective: a rescue's
    ambulance drives from the hospital to the patient and back; the escape's creature walks to
    the hideout and the getaway car follows it from there to the gate, after the countdown."""
    d = lambda a, b: math.hypot(a[0] - b[0], a[1] - b[1])
    if kind == "rescue":
        p, h = spots
        return 2 * d(h, p) / FOLLOW_SPEED
    g, hide = spots
    return COUNTDOWN_SECONDS + d((0, 0), hide) / CREATURE_SPEED + d(hide, g) / FOLLOW_SPEED


def goals(lv, kind):
    """The spots of a set piece: (pick-up, hospital) for a rescue, (gate, hideout) for an escape.
    The first pair, nearest first, whose way keeps clear of the soldiers and whose errand takes
    ERRAND_SECONDS; failing that the longest clear one."""
    start = (0.0, 0.0)
    cands = crossings(lv, 55, 110)
    if kind == "rescue":
        pairs = [((p, h), [start, p, h]) for p in cands for h in cands if h != p]
    else:
        pairs = [((g, hide), [start, hide, g]) for hide in cands for g in road_exits(lv)]
    clear = [spots for spots, route in pairs if route_clear(lv, route)]
    for spots in clear:
        if errand_seconds(lv, kind, spots) >= ERRAND_SECONDS:
            return spots
    if clear:
        return max(clear, key=lambda spots: errand_seconds(lv, kind, spots))
    if lv.scale > 1:
        # A crowded benchmark population: the route may cross a soldier's zone.
        return max((spots for spots, _ in pairs), key=lambda spots: errand_seconds(lv, kind, spots))
    raise SystemExit("level %d: no room for its %s set piece" % (lv.i, kind))


def yaw_to(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


# ------------------------------------------------------------------------------------------------
# Pieces
# ------------------------------------------------------------------------------------------------

def beacon(lg, name, pos, color):
    """A roof light whose lens flare blinks."""
    return lg.obj(name, pos=pos, comps=[lg.shape("Sphere", (0.4, 0.3, 0.4), color, unlit=True),
                                         lg.comp("LensFlare", color=color, brightness=0.8),
                                         lg.comp("FlickeringLight")])


VEHICLE_WIDTH, VEHICLE_LENGTH = 2.1, 4.6


def vehicle_radius(length=VEHICLE_LENGTH):
    """Ground radius of a vehicle_model body about its position: what a follower keeps clear of
    the creature besides the creature's own reach."""
    return math.hypot(VEHICLE_WIDTH / 2, length / 2)


def vehicle_model(lg, body, cabin, stripe=None, length=VEHICLE_LENGTH):
    L = lg.L_VEHICLE
    parts = [lg.part("Body", "Box", (VEHICLE_WIDTH, 1.2, length), body, pos=(0, 0.95, 0), layer=L),
             lg.part("Cabin", "Box", (1.9, 0.9, length * 0.45), cabin, pos=(0, 1.95, length * 0.2),
                     layer=L)]
    if stripe:
        parts.append(lg.part("Stripe", "Box", (2.15, 0.25, length * 0.9), stripe,
                             pos=(0, 1.1, 0), layer=L))
    parts += [lg.part("Wheel%d" % i, "Cylinder", (0.7, 0.3, 0.7), "#1b1b1b",
                      pos=(sx * 1.05, 0.35, sz * length * 0.32), rot=(0, 0, 90), layer=L)
              for i, (sx, sz) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)])]
    return parts


def follower(lg, name, tag, pos, extra_comps, body, cabin, stripe, beacons, wake=0.0, yaw=0.0):
    """A vehicle that glides after the creature while the run is on, with a trigger zone around
    it; with `wake` it waits until the creature comes that close. Set-piece vehicles stay on the
    default layer: the vehicle layer does not meet itself."""
    return lg.obj(name, pos=pos, rot=(0, yaw, 0), tag=tag, comps=[
        lg.comp("SphereCollider", isTrigger=True, radius=3.0, center=lg.vec(0, 1.2, 0)),
        lg.comp("RigidBody", isKinematic=True, useGravity=False),
        lg.comp("MoveStreture", target="/Dinosaur", speed=FOLLOW_SPEED),
        # Whichever creature plays the level is the one followed, from a little way off.
        lg.comp("FollowsCreature", wakeRadius=wake, bodyRadius=vehicle_radius())] + extra_comps,
        children=vehicle_model(lg, body, cabin, stripe) + beacons)


def arrows(lg, frm, to, prefix, step=9.0):
    """Ground arrows from frm toward to, their texture scrolling along the way."""
    out = []
    d = math.hypot(to[0] - frm[0], to[1] - frm[1])
    yaw = yaw_to(frm, to)
    n = max(1, int(d // step) - 1)
    for k in range(1, n + 1):
        f = k * step / d
        x, z = frm[0] + (to[0] - frm[0]) * f, frm[1] + (to[1] - frm[1]) * f
        out.append(lg.obj("%s%02d" % (prefix, k), pos=(x, 0.06, z), rot=(0, yaw, 0),
                          layer=lg.L_BUILD, comps=[
                              lg.shape("Plane", (2.4, 1, 4.0), "#ffeb3b", texture="arrow",
                                       unlit=True, castShadows=False),
                              lg.comp("ScrollArrow", scrollSpeed=0.5)]))
    return out


def spinning_kits(lg, at, prefix, count=3):
    out = []
    for k in range(count):
        a = k * 2 * math.pi / count
        out.append(lg.obj("%s%d" % (prefix, k), pos=(at[0] + 4 * math.cos(a), 1.4,
                                                    at[1] + 4 * math.sin(a)), comps=[
            lg.shape("Box", (0.9, 0.9, 0.9), "#fafafa"),
            lg.comp("coinrotate", Rotationxaxis=0, Rotationyaxis=3, Rotationzaxis=0)],
            children=[lg.part("Cross", "Box", (0.95, 0.25, 0.6), "#e53935", pos=(0, 0, 0))]))
    return out


def zone_pad(lg, name, at, color, tag, size=8.0, active=True, extra=()):
    return lg.obj(name, pos=(at[0], 0, at[1]), tag=tag, active=active, comps=[
        lg.comp("BoxCollider", size=lg.vec(size, 3, size), center=lg.vec(0, 1.5, 0))],
        children=[lg.part("Pad", "Plane", (size, 1, size), color, pos=(0, 0.05, 0),
                          layer=lg.L_BUILD, unlit=True, castShadows=False)] + list(extra))


def patient(lg, at):
    return lg.obj("Patient", pos=(at[0] + 1.5, 0, at[1]), children=[
        lg.part("Stretcher", "Box", (0.9, 0.4, 2.2), "#eceff1", pos=(0, 0.45, 0)),
        lg.part("Body", "Capsule", (0.5, 1.7, 0.5), "#1e88e5", pos=(0, 0.9, 0), rot=(90, 0, 0)),
        lg.part("Head", "Sphere", (0.4, 0.4, 0.4), "#f1c27d", pos=(0, 0.9, 0.95))])


def hospital_building(lg, at, faces):
    return lg.obj("HospitalBuilding", pos=(at[0], 0, at[1]), rot=(0, faces, 0), static=True,
                  children=[
                      lg.part("Block", "Box", (14, 8, 8), "#eceff1", pos=(0, 4, 10),
                              layer=lg.L_BUILD),
                      lg.part("CrossV", "Box", (1.2, 4, 0.3), "#e53935", pos=(0, 5, 5.9),
                              layer=lg.L_BUILD, unlit=True),
                      lg.part("CrossH", "Box", (4, 1.2, 0.3), "#e53935", pos=(0, 5, 5.9),
                              layer=lg.L_BUILD, unlit=True)])


def rescue_piece(lg, lv):
    i = lv.i
    pick, hosp = goals(lv, "rescue")
    # The hospital (the level's trigger object) appears with the pick: its zone, the arrows of
    # the way there and a blinking flare over it.
    hosp_group = lg.obj("Hospital", active=False, children=[
        zone_pad(lg, "Zone", hosp, "#43a047", "Destination"),
        lg.obj("Flare", pos=(hosp[0], 12, hosp[1]), children=[
            beacon(lg, "Light", (0, 0, 0), "#ff1744")])] + arrows(lg, pick, hosp, "Arrow"))
    pick_zone = zone_pad(lg, "PickUpZone", pick, "#e53935", "PickingPoint", extra=[
        lg.obj("Kits", children=spinning_kits(lg, (0, 0), "Kit"))])
    # The ambulance sets off from the hospital when the run starts: it fetches the patient with
    # the creature and brings them back.
    ambulance = follower(lg, "Ambulance", "Untagged", (hosp[0], 0, hosp[1]), [
        lg.comp("AmbulanceScript"),
        lg.comp("PickAreaButton", pickButton="/HUD/GamePlayPanel/PickButton"),
        lg.comp("EscapePlayer"), lg.comp("ModelRenderer", model="ambulance")],
        "#fafafa", "#b3e5fc", "#e53935",
        [beacon(lg, "Beacon", (0, 2.55, 0.6), "#2979ff")], yaw=yaw_to(hosp, pick))
    heli = lg.obj("Helicopter", pos=(hosp[0] + 16, 14, hosp[1]), comps=[
        lg.comp("RotateArround", RotatingObj=sp_path(i, "HeliPad")),
        lg.comp("ModelRenderer", model="helicopter")], children=[
        lg.part("Hull", "Capsule", (1.6, 4.2, 1.6), "#fdd835", rot=(90, 0, 0)),
        lg.part("Rotor", "Box", (7, 0.1, 0.4), "#424242", pos=(0, 1.1, 0),
                comps=[lg.comp("CarRotate"), lg.comp("ModelRenderer", model="heli_rotor")])])
    return [ambulance, pick_zone, patient(lg, pick),
            lg.obj("ArrowsToPatient", children=arrows(lg, (0, 0), pick, "Arrow")),
            hosp_group, hospital_building(lg, hosp, yaw_to(hosp, pick) + 180),
            lg.obj("HeliPad", pos=(hosp[0], 0, hosp[1])), heli]


def police_car(lg, name, pos, yaw, first, comps):
    return lg.obj(name, pos=(pos[0], 0, pos[1]), rot=(0, yaw, 0), tag="Untagged", comps=[
                      lg.comp("BoxCollider", size=lg.vec(2.2, 1.6, 4.6), center=lg.vec(0, 1.0, 0)),
                      lg.comp("RigidBody", mass=1200, isKinematic=True, useGravity=False)] +
                  ([lg.comp("CarAiScript", target=first, speed=POLICE_SPEED)] if first else []) +
                  comps + [lg.comp("ModelRenderer", model="police_car")],
                  children=vehicle_model(lg, "#1a237e", "#fafafa", "#fafafa") +
                  [beacon(lg, "BeaconR", (-0.5, 2.5, 0.6), "#ff1744"),
                   beacon(lg, "BeaconB", (0.5, 2.5, 0.6), "#2979ff")])


def loop(lg, i, name, pts):
    """A waypoint chain inside the set piece; returns the paths of its points."""
    names = ["%s_P%d" % (name, k) for k in range(len(pts))]
    paths = [sp_path(i, "Run", "Waypoints", nm) for nm in names]
    wps = [lg.waypoint(names[k], (x, 0, z), paths[(k + 1) % len(pts)])
           for k, (x, z) in enumerate(pts)]
    return wps, paths


def countdown(lg, i):
    imgs = [lg.ui("CountDown%d" % k, size=(220, 220), active=False,
                  comps=[lg.comp("Image", color=c, raycastTarget=False)],
                  children=[lg.label("Label", t, (0.5, 0.5), (0, 0), (220, 220), font=120,
                                     key=key)])
            for k, (t, c, key) in enumerate([("3", "#e53935", None), ("2", "#fb8c00", None),
                                             ("1", "#fdd835", None), ("GO", "#43a047", "Go")])]
    p = lambda k: sp_path(i, "RaceCountdown", "CountDown%d" % k)
    # The countdown holds the run: the creature, the drain and the set piece's actors (under
    # "Run") start at GO.
    go = [lg.gm_call("ReleaseRun"),
          {"target": sp_path(i, "Run"), "component": "ObjectActivator", "op": "SetActive",
           "arg": True}]
    return lg.obj("RaceCountdown", layer=lg.L_UI, active=False, comps=[
        lg.comp("Canvas", sortOrder=2, screenMatchMode="Expand"),
        lg.comp("ObjectActivator"),
        lg.comp("RaceCountDown", text3=p(0), text2=p(1), text1=p(2), Go=p(3),
                onBegin=[lg.gm_call("HoldRun")], onGo=go)], children=imgs)


def escape_piece(lg, lv):
    i = lv.i
    gate, hideout = goals(lv, "escape")
    B = lv.B
    # The police loop crosses the way to the gate half-way.
    # Two police cars set off after the getaway car from behind the start when the run begins,
    # a little faster than it: they catch it up and ram it.
    back = yaw_to(gate, (0, 0))
    cops = []
    for k, side in enumerate((-6, 6)):
        a = math.radians(back)
        at = (20 * math.sin(a) + side * math.cos(a), 20 * math.cos(a) - side * math.sin(a))
        cops.append(police_car(lg, "AIPolice%d" % k, at, yaw_to(at, gate), None, [
            lg.comp("MoveStreture", target=sp_path(i, "GetawayCar"), speed=POLICE_SPEED),
            lg.comp("AIPoliceChasing", gamemanager="/GameManager")]))
    # The getaway car waits at the hideout until the creature comes for it.
    car = follower(lg, "GetawayCar", "EscPlayer", (hideout[0], 0, hideout[1]), [
        lg.comp("BoxCollider", size=lg.vec(2.2, 1.6, 4.6), center=lg.vec(0, 1.0, 0)),
        lg.comp("EscapePlayer"), lg.comp("ModelRenderer", model="suv", tint="#6d4c41")],
        "#6d4c41", "#d7ccc8", "#ffca28", [], wake=HIDEOUT_WAKE,
        yaw=yaw_to(hideout, gate))
    gate_zone = zone_pad(lg, "TownGate", gate, "#43a047", "Destination", extra=[
        lg.part("PillarL", "Box", (1.5, 7, 1.5), "#8d6e63", pos=(-5, 3.5, 0), layer=lg.L_BUILD),
        lg.part("PillarR", "Box", (1.5, 7, 1.5), "#8d6e63", pos=(5, 3.5, 0), layer=lg.L_BUILD),
        lg.part("Lintel", "Box", (11.5, 1.5, 1.5), "#8d6e63", pos=(0, 7.5, 0), layer=lg.L_BUILD),
        beacon(lg, "Flare", (0, 9.0, 0), "#ffea00")])
    gate_zone["rotation"] = lg.vec(0, yaw_to((0, 0), gate), 0)
    sign = lg.obj("SideArrowSign", pos=(-4, 3, 6), rot=(0, yaw_to((0, 0), hideout) + 90, 0), comps=[
        lg.shape("Box", (6, 1.5, 0.2), "#ffeb3b", texture="arrow", textureProperty="SideArrowPng1",
                 unlit=True),
        lg.comp("Example", scrollSpeed=0.5)])
    return [car, gate_zone, sign, countdown(lg, i),
            lg.obj("ArrowsToHideout", children=arrows(lg, (0, 0), hideout, "Arrow")),
            lg.obj("ArrowsToGate", children=arrows(lg, hideout, gate, "Arrow")),
            lg.obj("Run", active=False, comps=[lg.comp("ObjectActivator")], children=cops)]


def chase_piece(lg, lv):
    i = lv.i
    B = lv.B
    h = B * 0.45
    square = lambda c: [(c[0] - h, c[1] - h), (c[0] - h, c[1] + h), (c[0] + h, c[1] + h),
                        (c[0] + h, c[1] - h)]
    # The loop (and the creature watching it from outside) keeps clear of the soldiers.
    spots = [(sx * B, sz * B * 1.2) for sx in (1, -1) for sz in (1, -1)] + \
            [(sx * B * 1.2, sz * B) for sx in (1, -1) for sz in (1, -1)]
    clear = [c for c in spots if route_clear(lv, square(c) + [square(c)[0]])]
    if not clear and lv.scale == 1:
        raise SystemExit("level %d: no room for its chase" % i)
    c = (clear or spots)[0]
    pts = square(c)
    wps, paths = loop(lg, i, "ThiefLoop", pts)
    thief = lg.obj("TheifCar", pos=(pts[0][0], 0, pts[0][1]), rot=(0, yaw_to(pts[0], pts[1]), 0),
                   tag="TheifPlayer", comps=[
                       lg.comp("BoxCollider", size=lg.vec(2.2, 1.6, 4.6), center=lg.vec(0, 1.0, 0)),
                       lg.comp("RigidBody", mass=1200, isKinematic=True, useGravity=False),
                       lg.comp("CarAiScript", target=paths[1], speed=THIEF_SPEED),
                       lg.comp("TheifCarScript",
                               TheifHealthBar=sp_path(i, "ThiefBar", "Bar", "Fill")),
                       lg.comp("ModelRenderer", model="suv", tint="#212121")],
                   children=vehicle_model(lg, "#212121", "#ef5350", "#ef5350"))
    cut = [None] * (i + 1)
    cut[i] = CUT_SCENE
    # The police follow the creature from behind the start: the player leads them into the
    # thief's way, and the thief's car rams them as it passes. Left alone they only stand by.
    cops = []
    a = math.radians(yaw_to(c, (0, 0)))
    for k, side in enumerate((-7, 0, 7)):
        at = (18 * math.sin(a) + side * math.cos(a), 18 * math.cos(a) - side * math.sin(a))
        cops.append(police_car(lg, "PoliceCar%d" % k, at, yaw_to(at, c), None, [
            lg.comp("MoveStreture", target="/Dinosaur", speed=POLICE_SPEED),
            lg.comp("FollowsCreature", bodyRadius=vehicle_radius()),
            lg.comp("PoliceCarChasing", gamemanager="/GameManager", CutSceneObj=cut,
                    CutScenePlace=lg.vec(c[0], 0, c[1]))]))
    bar = lg.obj("ThiefBar", layer=lg.L_UI, comps=[lg.comp("Canvas", sortOrder=1,
                                                          screenMatchMode="Expand")], children=[
        lg.label("Title", "Thief", (0.5, 0), (-200, 120), (140, 40), font=24, key="Thief",
                 align="MiddleRight"),
        lg.ui("Bar", (0.5, 0), (40, 120), (300, 24), comps=[lg.comp("Image", color="#37474f",
                                                                   raycastTarget=False)],
              children=[lg.ui("Fill", stretch=True, comps=[lg.comp(
                  "Image", color="#e53935", fillMethod="LeftToRight", raycastTarget=False)])])])
    turntable = lg.obj("Showroom", pos=(-B * 0.6, 0, -B * 0.6), children=[
        lg.part("Plinth", "Cylinder", (7, 0.4, 7), "#b0bec5", pos=(0, 0.2, 0), layer=lg.L_PROP),
        lg.obj("ShowCar", pos=(0, 0.4, 0), comps=[lg.comp("CarRotate"),
                                                 lg.comp("ModelRenderer", model="suv",
                                                         tint="#d50000")],
               children=vehicle_model(lg, "#d50000", "#ffcdd2"))])
    return [bar, countdown(lg, i), turntable,
            lg.obj("Run", active=False, comps=[lg.comp("ObjectActivator")], children=[
                lg.obj("Waypoints", children=wps), thief] + cops)]


HINTS = {"rescue": ("Lead the ambulance to the patient, pick them up, then to the hospital",
                   "RescueHint"),
         "escape": ("Lead the getaway car to the town gate before the police stop it",
                    "EscapeHint"),
         "chase": ("Lead the police cars into the thief's way so they ram his car",
                   "ChaseHint")}


def hint(lg, kind):
    """The set piece's errand, shown under the HUD's top bar for the whole level."""
    text, key = HINTS[kind]
    return lg.obj("Hint", layer=lg.L_UI, comps=[lg.comp("Canvas", sortOrder=1,
                                                        screenMatchMode="Expand")], children=[
        outlined(lg.label("Text", text, lg.TOP, (0, 270), (1000, 44), font=24, color="#e0f7fa",
                          key=key, pivot=lg.TOP))])


def outlined(label):
    """The errand's lines stay readable over sky, road and walls alike: a dark outline."""
    text = next(c for c in label["components"] if c["type"] == "Text")
    text["fields"]["outlineColor"] = "#000000"
    return label


def level_children(lg, lv):
    """The set piece added to a level object of the gameplay scene (empty for most levels)."""
    kind = lv.r.get("setpiece")
    if kind is None:
        return []
    build = {"rescue": rescue_piece, "escape": escape_piece, "chase": chase_piece}[kind]
    return [lg.obj("SetPiece", children=[hint(lg, kind)] + build(lg, lv))]


def cut_scene_template(lg):
    """The arrest: the thief's car stopped between police cars, one of which drives to the
    station; reaching it completes the level. It brings its own camera."""
    L = lg.L_VEHICLE
    return lg.obj(CUT_SCENE, children=[
        lg.part("Ground", "Box", (120, 1, 120), "#7d8b6a", pos=(0, -0.5, 10), layer=lg.L_BUILD),
        lg.part("Road", "Plane", (10, 1, 60), "#55595e", pos=(0, 0.02, 10), layer=lg.L_BUILD),
        lg.obj("CutCamera", pos=(-14, 9, -16), rot=(22, 40, 0),
               comps=[lg.comp("Camera", fieldOfView=55, depth=2, farClip=300)]),
        lg.obj("Thief", pos=(0, 0, 0), rot=(0, 20, 0), children=vehicle_model(lg, "#212121",
                                                                             "#ef5350", "#ef5350")),
        lg.obj("PoliceA", pos=(-4, 0, 3), rot=(0, 60, 0), children=vehicle_model(
            lg, "#1a237e", "#fafafa", "#fafafa") + [beacon(lg, "Beacon", (0, 2.5, 0.6), "#ff1744")]),
        lg.obj("Station", pos=(0, 0, 24), tag="Destination", comps=[
            lg.comp("BoxCollider", size=lg.vec(8, 3, 8), center=lg.vec(0, 1.5, 0))],
            children=[lg.part("Block", "Box", (12, 6, 6), "#90a4ae", pos=(0, 3, 6), layer=L),
                      lg.part("Pad", "Plane", (8, 1, 8), "#1565c0", pos=(0, 0.05, 0), layer=L,
                              unlit=True)]),
        lg.obj("Escort", pos=(4, 0, 2), tag="Untagged", layer=L, comps=[
            lg.comp("SphereCollider", isTrigger=True, radius=2.0, center=lg.vec(0, 1.0, 0)),
            lg.comp("RigidBody", isKinematic=True, useGravity=False),
            lg.comp("MoveStreture", target="./Station", speed=5),
            lg.comp("EscapePlayer")],
            children=vehicle_model(lg, "#1a237e", "#fafafa", "#fafafa") +
            [beacon(lg, "Beacon", (0, 2.5, 0.6), "#2979ff")])])


# ------------------------------------------------------------------------------------------------
# HUD and objective panel
# ------------------------------------------------------------------------------------------------

def wire_hud(lg, hud):
    """Adds the pick button, the instruction text, the map picture of the objective panel and
    the set-piece starts of its confirm button to the HUD built by levelgen."""
    def child(o, name):
        return next(c for c in o["children"] if c["name"] == name)
    panel = child(hud, "GamePlayPanel")
    panel["children"].append(lg.button(
        "PickButton", "PICK", lg.BOTTOM_RIGHT, (-380, -25), (130, 130),
        [{"target": "/HUD/GamePlayPanel/PickButton", "component": "PickButtonClicked",
          "op": "ButtonClick"}, lg.gm_call("gameplayBtnClick", "btnpick")],
        color="#e53935", key="Pick", active=False, pivot=lg.BOTTOM_RIGHT))
    panel["children"][-1]["components"].append(lg.comp("PickButtonClicked"))
    hud["children"].insert(3, outlined(lg.label("InstructionText", "", lg.TOP, (0, 216),
                                                (1000, 56), font=30, color="#fff59d",
                                                pivot=lg.TOP)))
    objective = child(hud, "ObjectivePanel")

    def place(name, y, size=None):
        rt = next(c for c in child(objective, name)["components"] if c["type"] == "RectTransform")
        rt["fields"]["anchoredPosition"] = lg.vec(0, y)
        if size:
            rt["fields"]["sizeDelta"] = lg.vec(*size)
    # A taller frame makes room for the map between the text and the button.
    place("Frame", 0, (640, 560))
    place("Title", -210)
    place("Text", -115)
    place("btnOk", 195)
    objective["children"].insert(2, lg.ui("Map", (0.5, 0.5), (0, 40), (130, 130), comps=[
        lg.comp("Image", sprite="map_00", raycastTarget=False),
        lg.comp("ChangeMapImg", rend="/HUD/ObjectivePanel/Map",
                MapImgList=["map_%02d" % k for k in range(21)])]))
    ok = child(objective, "btnOk")
    calls = next(c for c in ok["components"] if c["type"] == "Button")["fields"]["onClick"]
    for i, kind in sorted(set_pieces(lg).items()):
        if kind in ("escape", "chase"):
            calls.append({"target": sp_path(i, "RaceCountdown"), "component": "ObjectActivator",
                          "op": "SetActive", "arg": True})


def trigger_switch(lg):
    """The scene's rescue step: per rescue level, the patient goes and the hospital comes."""
    hide, show = [], []
    kinds = set_pieces(lg)
    for k in range(RESCUE_STEPS):
        rescue = kinds.get(k) == "rescue"
        hide.append(sp_path(k, "Patient") if rescue else None)
        show.append(sp_path(k, "Hospital") if rescue else None)
    return lg.obj("RescueSteps", comps=[lg.comp(
        "TriggerSwitch", LevelTriggerObject=show, LevelHideObject=hide, gamemanager="/GameManager",
        gameplaypanel="/HUD/GamePlayPanel", instructionText="/HUD/InstructionText")])


# ------------------------------------------------------------------------------------------------
# Map pictures: a top view of each level drawn from its layout
# ------------------------------------------------------------------------------------------------

def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[k:k + 2], 16) for k in (0, 2, 4))


def png(width, height, rows):
    """A PNG (8-bit RGB) from rows of (r, g, b) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


KIND_COLORS = {"built": "#9e9e9e", "park": "#66bb6a", "water": "#4fc3f7", "field": "#d4e157",
               "pitch": "#43a047", "market": "#ffcc80", "plazas": "#e0e0e0", "runway": "#616161",
               "rails": "#8d6e63"}


def map_picture(lv):
    """The level seen from above: ground, blocks by kind, roads, soldiers (red), the spawn
    (white) and the set piece's goals (green destination, red pick-up)."""
    n = MAP_PX
    S = lv.r["size"]
    scale = n / S
    ground = hex_rgb(lv.r["ground"])
    img = [[ground] * n for _ in range(n)]

    def px(x, z):
        return int((x + S / 2) * scale), int((S / 2 - z) * scale)

    def fill(x0, z0, x1, z1, color):
        a, b = px(x0, z1)
        c, d = px(x1, z0)
        for yy in range(max(0, b), min(n, d)):
            row = img[yy]
            for xx in range(max(0, a), min(n, c)):
                row[xx] = color

    for k, blk in lv.blocks.items():
        cx, cz = blk["c"]
        h = lv.B / 2 - lv.r["road"] / 2
        fill(cx - h, cz - h, cx + h, cz + h, hex_rgb(KIND_COLORS.get(blk["kind"], "#9e9e9e")))
    road = hex_rgb(lv.r["road_color"])
    w = lv.r["road"] / 2
    for x in lv.lines:
        fill(x - w, -S / 2, x + w, S / 2, road)
        fill(-S / 2, x - w, S / 2, x + w, road)

    def dot(x, z, r, color):
        fill(x - r, z - r, x + r, z + r, color)

    for sx, sz in soldier_spots(lv):
        dot(sx, sz, 3, (229, 57, 53))
    kind = lv.r.get("setpiece")
    if kind == "rescue":
        p, hsp = goals(lv, kind)
        dot(p[0], p[1], 5, (255, 23, 68))
        dot(hsp[0], hsp[1], 5, (0, 200, 83))
    elif kind == "escape":
        g, hide = goals(lv, kind)
        dot(hide[0], hide[1], 5, (255, 23, 68))
        dot(g[0], g[1], 5, (0, 200, 83))
    dot(lv.spawn[0], lv.spawn[1], 3, (255, 255, 255))
    return png(n, n, img)


# ------------------------------------------------------------------------------------------------
# Menu: the mission panel between the level choice and the loading screen
# ------------------------------------------------------------------------------------------------

def mission_panel(lg, kills, root="/Menu", level_menu="/Menu/LevelButtons",
                  loading="/Menu/LoadingScreen"):
    """The mission panel (Vexa_MissionObjective) as a child of the menu canvas at `root`: the
    chosen level's kill and bomb counts, GO to the loading screen, BACK to the levels. `kills`
    is the kill count per level; no level plants bombs."""
    here = root + "/MissionPanel"
    details = [lg.obj("Mission_%02d" % k, comps=[lg.comp("MissionDetail", TotalKill=kv,
                                                         plantBomb=0)])
               for k, kv in enumerate(kills)]
    return lg.ui("MissionPanel", stretch=True, active=False, comps=[
        lg.comp("Image", color=[0, 0, 0, 0.7]),
        lg.comp("Vexa_MissionObjective", missionText=here + "/Frame/Kills",
                PlantBombText=here + "/Frame/BombRow/Bombs",
                PlantBombRow=here + "/Frame/BombRow", levelMenu=level_menu, loadingScreen=loading,
                objective=[here + "/Missions/Mission_%02d" % k for k in range(len(kills))])],
        children=[
            lg.ui("Frame", size=(620, 380), comps=[lg.comp("Image", color="#263238")], children=[
                lg.label("Title", "Mission", (0.5, 0), (0, 50), (560, 60), font=40,
                         key="Mission"),
                lg.label("KillsLabel", "Kills", (0.5, 0.5), (-90, -50), (260, 50), font=28,
                         key="MissionKills", align="MiddleRight"),
                lg.label("Kills", "0", (0.5, 0.5), (90, -50), (120, 50), font=34,
                         color="#ffeb3b"),
                # Shown only for a level with bombs (none has): no "Bombs 0".
                lg.ui("BombRow", stretch=True, children=[
                    lg.label("BombsLabel", "Bombs", (0.5, 0.5), (-90, 10), (260, 50), font=28,
                             key="MissionBombs", align="MiddleRight"),
                    lg.label("Bombs", "0", (0.5, 0.5), (90, 10), (120, 50), font=34,
                             color="#ffeb3b")]),
                lg.button("btnGo", "GO", (0.5, 0.5), (110, 120), (200, 70),
                          [{"target": here, "component": "Vexa_MissionObjective", "op": "BtnGO"}],
                          color="#43a047", key="Go", font=30),
                lg.button("btnBack", "Back", (0.5, 0.5), (-110, 120), (200, 70),
                          [{"target": here, "component": "Vexa_MissionObjective",
                            "op": "BtnBack"}], color="#546e7a", key="Back", font=30)]),
            lg.obj("Missions", children=details)])


# ------------------------------------------------------------------------------------------------
# The gameplay test screen (a developer's screen: --scene GamePlayTest)
# ------------------------------------------------------------------------------------------------

def test_screen(lg):
    R = "/TestScreen"
    call = lambda op: {"target": R, "component": "GamePlayTest_Jelk", "op": op}
    gp = lambda name: {"target": R, "component": "Vexa_GamePlay", "op": "gameplayBtnClick",
                       "arg": name}

    def panel(name, title, key, buttons, extra=()):
        return lg.ui(name, stretch=True, active=False, comps=[lg.comp("Image",
                                                                     color=[0, 0, 0, 0.6])],
                     children=[lg.ui("Frame", size=(560, 420), comps=[lg.comp("Image",
                                                                            color="#263238")]),
                               lg.label("Title", title, (0.5, 0.5), (0, -150), (520, 60),
                                        font=40, key=key)] + list(extra) +
                     [lg.button(bn, text, (0.5, 0.5), (0, -50 + 90 * k), (320, 70), calls,
                                key=bkey)
                      for k, (bn, text, bkey, calls) in enumerate(buttons)])
    back = [call("btnBack"), gp("btnResume")]
    return {"version": 1, "objects": [
        lg.obj("TestCamera", pos=(0, 4, -10), rot=(15, 0, 0),
               comps=[lg.comp("Camera", fieldOfView=60)]),
        lg.obj("Ambient", comps=[lg.comp("Light", kind="Ambient", color="#cfd8dc",
                                          intensity=0.8)]),
        lg.obj("Turntable", children=[
            lg.part("Plinth", "Cylinder", (6, 0.4, 6), "#b0bec5", pos=(0, 0.2, 0)),
            lg.obj("Car", pos=(0, 0.4, 0), comps=[lg.comp("CarRotate")],
                   children=vehicle_model(lg, "#fafafa", "#b3e5fc", "#e53935") +
                   [beacon(lg, "Beacon", (0, 2.55, 0.6), "#2979ff")])]),
        lg.obj("TestScreen", layer=lg.L_UI, comps=[
            lg.comp("Canvas", screenMatchMode="Expand"),
            lg.comp("GamePlayTest_Jelk", pasuePannel=R + "/PausePanel",
                    gameOverPannel=R + "/GameOverPanel", gameSuccessPannel=R + "/SuccessPanel",
                    gameOn=R + "/GameOn"),
            lg.comp("Vexa_GamePlay", gameoOver_P=R + "/GameOverPanel", pause_P=R + "/PausePanel",
                    watchVideoToContinue=R + "/WatchVideoOffer",
                    countDownTimeText=R + "/WatchVideoOffer/Count", countDownTime=5.0),
            lg.comp("FPSDisplay")], children=[
            lg.ui("GameOn", stretch=True, children=[
                lg.label("Title", "Test screen", lg.TOP, (0, 40), (800, 60), font=40,
                         key="TestScreen", pivot=lg.TOP),
                lg.button("btnPause", "II", lg.TOP_RIGHT, (-16, 8), (72, 72),
                          [call("btnPause"), gp("btnPause")], color="#546e7a",
                          pivot=lg.TOP_RIGHT, font=36),
                lg.button("btnGameOver", "Game Over", (0.5, 1), (-180, -40), (300, 80),
                          [gp("btnGameOver")], color="#e53935", key="GameOver",
                          pivot=(0.5, 1)),
                lg.button("btnGameSuccess", "Success", (0.5, 1), (180, -40), (300, 80),
                          [call("btnGameSuccess")], color="#43a047", key="Success",
                          pivot=(0.5, 1))]),
            lg.ui("WatchVideoOffer", (0.5, 0.5), (0, 0), (520, 260), active=False, comps=[
                lg.comp("Image", color="#37474f")], children=[
                lg.label("Text", "Watch a video to continue?", (0.5, 0), (0, 50), (480, 60),
                         font=28, key="WatchToContinue"),
                lg.label("Count", "5", (0.5, 0.5), (0, 0), (120, 60), font=44, color="#ffeb3b"),
                lg.button("btnWatch", "Watch Video", (0.5, 1), (0, -50), (300, 70),
                          [gp("btnWatchVideoToCountinue"),
                           {"target": R, "component": "Vexa_GamePlay", "op": "IsRecoverHealth"}],
                          key="WatchVideo")]),
            panel("PausePanel", "Pause", "Pause", [
                ("btnResume", "Resume", "Resume", back),
                # Time runs again before the menu loads (a load outside a frame is at once).
                ("btnMenu", "Main Menu", "MainMenu", [gp("btnResume"), call("btnBackMainMenu")])]),
            panel("GameOverPanel", "Level Failed", "LevelFailed", [
                ("btnBack", "Back", "Back", back + [{"target": R, "component": "Vexa_GamePlay",
                                                      "op": "IsRecoverHealth"}]),
                ("btnMenu", "Main Menu", "MainMenu", [call("btnBackMainMenu")])]),
            panel("SuccessPanel", "Level Complete", "LevelComplete", [
                ("btnBack", "Back", "Back", back),
                ("btnMenu", "Main Menu", "MainMenu", [call("btnBackMainMenu")])])])]}
