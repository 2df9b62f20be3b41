"""The building blocks every generated scene is made of, shared by the level, creature and menu
modules: numbers as the files write them, objects, components, shapes, UI rectangles, the layer
numbers and the few measures more than one module places things by.
"""

# Layers: buildings and ground marks 8, props and trees 9, people and animals 10, vehicles 11
# (the follow camera draws these four layers up to 200 units), UI 5.
L_BUILD, L_PROP, L_ACTOR, L_VEHICLE, L_UI = 8, 9, 10, 11, 5
# Soldier zones sit on a layer of their own that the physics layer matrix keeps away from the
# scenery, the actors and the vehicles: a zone only needs to see the creature (layer 0), and an
# 18 m zone against every prop it covers was a third of a level's physics time.
L_ZONE = 12
# People, animals and vehicles only react to waypoints (layer 0) and to the creature; their
# pairs with props, trees and each other would be narrow-phase work with no receiver. They
# keep the ground (8), where ragdolls and wrecks come to rest.
# What blocks the follow camera's view (buildings, walls) carries a collider on a layer of its
# own that meets no layer at all: the camera's sweeps find it, nothing in the simulation does.
L_SIGHT = 13
# The ground's surface is drawn on the default layer, which has no culling distance: culled by the
# distance to its centre like the buildings' layer, a big map's ground vanished under the camera.
L_GROUND_SURFACE = 0
# Colliders of everything that moves start this far above the ground's surface: a body resting
# on the ground collider would be a touching pair in every physics step. Actors use box
# colliders: boxes against the boxes and spheres of zones and waypoints are the cheap pairs.
LIFT = 0.35
# The fire attack appears this far in front of the creature, whichever way it turns (levelgen.py
# keeps the rest of its reach).
FIRE_POINT_AHEAD = 8.0
# The HUD's smallest touch target and font (levelgen.py's hud() says how they scale).
HUD_MIN_TOUCH = 48
HUD_MIN_FONT = 11


def r3(x):
    v = round(float(x), 3)
    return 0.0 if v == 0 else v


def vec(*a):
    return [r3(x) for x in a]


def comp(type_name, enabled=True, **fields):
    c = {"type": type_name}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def shape(kind, size, color, **extra):
    return comp("ShapeRenderer", shape=kind, size=vec(*size), color=color, **extra)


def obj(name, pos=None, rot=None, tag=None, layer=None, active=True, static=False, comps=None,
        children=None, template=None, scale=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if static:
        o["static"] = True
    if pos is not None and any(abs(p) > 1e-9 for p in pos):
        o["position"] = vec(*pos)
    if rot is not None and any(abs(p) > 1e-9 for p in rot):
        o["rotation"] = vec(*rot)
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def part(name, kind, size, color, pos=(0, 0, 0), rot=None, layer=None, comps=None, children=None,
         **extra):
    return obj(name, pos=pos, rot=rot, layer=layer,
               comps=[shape(kind, size, color, **extra)] + (comps or []), children=children)


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), stretch=False, anchor_max=None,
         pivot=None):
    """A RectTransform: a point anchor (or anchor..anchor_max), pivoted at pivot (the centre by
    default); stretch covers the parent."""
    if stretch:
        return comp("RectTransform", anchorMin=vec(0, 0), anchorMax=vec(1, 1),
                    sizeDelta=vec(0, 0))
    fields = dict(anchorMin=vec(*anchor), anchorMax=vec(*(anchor_max or anchor)))
    if pivot is not None:
        fields["pivot"] = vec(*pivot)
    fields.update(anchoredPosition=vec(*pos), sizeDelta=vec(*size))
    return comp("RectTransform", **fields)


def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=None, children=None,
       active=True, stretch=False, anchor_max=None, pivot=None):
    return obj(name, layer=L_UI, active=active,
               comps=[rect(anchor, pos, size, stretch, anchor_max, pivot)] + (comps or []),
               children=children)
