#!/usr/bin/env python3
"""Generates the gameplay content of Jawbreak from a compact recipe per level.

Writes, under the content folder:
  levels/level_NN.json        one template file per level: the level group "Level_NN"
  templates/gameplay.json     the fire attack, the car wreck and the spark
  templates/ads.json          the ad loading overlay (ads_scene.py)
  anim/*.json                 animation controllers of the dinosaur, people, animals, soldiers
  scenes/first.json, scenes/gameplay.json
  scenes/menu.json, templates/menu.json (built by menu.py)

The output is committed. `levelgen.py --check` regenerates into memory and exits 1 (listing the
files) when the committed files differ; the test suite runs it. `levelgen.py --scale K --content
DIR` writes the same content with K times the people, animals, soldiers and cars of every level
into another folder (the population benchmark).

Every level is its own place: the recipe picks the street grid, the block size, the buildings,
trees, props, water and the special features of the place, and a seeded random source (the
level index) varies the layout. People and animals walk waypoint loops spread over the map, all of them
out of the fire attack's reach of the spawn point, the nearest just outside it; cars drive loops
on the road centre lines away from the spawn; soldiers guard clusters of loops away from the
spawn. Each level group carries its edge (LevelBounds), which keeps the creature on the map.
"""

import argparse
import json
import math
import os
import random
import sys
import zlib

import ads_scene
import creatures
import menu
import roster
import setpieces
from promo import promo_window
from sceneparts import (  # noqa: F401  (also reached through LG by the set-piece module)
    FIRE_POINT_AHEAD, HUD_MIN_FONT, HUD_MIN_TOUCH, L_ACTOR, L_BUILD, L_GROUND_SURFACE, L_PROP,
    L_SIGHT, L_UI, L_VEHICLE, L_ZONE, LIFT, comp, obj, part, r3, rect, shape, ui, vec)

# ------------------------------------------------------------------------------------------------
# Level recipes: place, kills, health drain, map size, people, animals, soldiers, cars, style.
# ------------------------------------------------------------------------------------------------

STYLE_DEFAULTS = dict(block=30, road=8, ground="#6fbf4a", road_color="#55595e", building="house",
                      tree_density=0.3, props=["bench", "bin"], water=None, feature=None,
                      park_blocks=1, walls=False, per_loop=1, setpiece=None)

# setpiece: "rescue" (levels 0 to 10 only), "escape" or "chase"; tools/levelgen/setpieces.py
# builds it.
# per_loop: people on each waypoint loop but the two next to the spawn. One spreads them widest;
# two keeps the long levels with a fast drain or many soldiers within a player's reach.
RECIPES = [
    dict(place="village green", kills=2, drain=1.0, size=120, people=6, animals=2, soldiers=0,
         cars=0, building="cottage", props=["bench", "flowerbed", "bin"], tree_density=0.6,
         road_color="#b59a6a", feature="green"),
    dict(place="farmyard", kills=3, drain=1.0, size=140, people=4, animals=6, soldiers=0, cars=1,
         building="barn", props=["haybale", "fence", "crate"], ground="#8cc152",
         road_color="#a0825a", park_blocks=3, feature="fields"),
    dict(place="suburban streets", kills=4, drain=0.5, size=160, people=8, animals=2, soldiers=1,
         cars=4, building="house", props=["bin", "mailbox", "hedge"], parked=4),
    dict(place="market square", setpiece="rescue", kills=5, drain=0.5, size=160, people=12, animals=2, soldiers=2,
         cars=3, block=26, building="shop", props=["stall", "crate", "barrel"], ground="#c9b79c",
         feature="market"),
    dict(place="park and lake", kills=6, drain=0.5, size=180, people=10, animals=4, soldiers=2,
         cars=2, building="house", props=["bench", "bin", "lamp"], tree_density=0.8,
         water="lake", park_blocks=3),
    dict(place="old town", setpiece="escape", kills=7, drain=0.5, size=180, people=12, animals=2, soldiers=3, cars=4,
         block=22, road=6, building="townhouse", props=["fountain", "barrel", "bench"],
         ground="#b8ad9a", road_color="#8a7f70", tree_density=0.15),
    dict(place="harbour", kills=8, drain=0.3, size=200, people=12, animals=2, soldiers=3, cars=4,
         building="warehouse", props=["crate", "barrel", "bollard"], ground="#a9a9a2",
         water="sea", tree_density=0.1),
    dict(place="forest camp", kills=6, drain=0.3, size=200, people=6, animals=6, soldiers=4,
         cars=1, block=40, building="cabin", props=["tent", "campfire", "log"], ground="#4f8a3c",
         road_color="#7a6448", tree_density=3.0, park_blocks=4),
    dict(place="highway rest stop", setpiece="chase", kills=5, drain=0.3, size=200, people=8, animals=1,
         soldiers=4, cars=8, block=50, road=12, building="diner", props=["bin", "barrier", "pump"],
         ground="#7fae5a", feature="highway", parked=6, trucks=3),
    dict(place="downtown", setpiece="rescue", kills=11, drain=0.2, size=220, people=18, animals=2, soldiers=5,
         cars=8, block=36, road=10, building="block", props=["bin", "lamp", "kiosk"],
         ground="#9a9a9a", tree_density=0.1, parked=6),
    dict(place="stadium", kills=12, drain=0.1, size=220, people=22, animals=0, soldiers=5, cars=6,
         block=40, building="stand", props=["barrier", "bin", "kiosk"], ground="#8fb866",
         feature="pitch"),
    dict(place="industrial zone", per_loop=2, kills=13, drain=0.5, size=240, people=16, animals=2,
         soldiers=6, cars=6, block=40, building="factory", props=["container", "barrel", "pipe"],
         ground="#8d8a80", tree_density=0.05, parked=4, trucks=2),
    dict(place="airfield", per_loop=2, kills=14, drain=0.5, size=260, people=18, animals=2, soldiers=6,
         cars=6, block=44, road=10, building="hangar", props=["jet", "crate", "barrier"],
         ground="#93b46a", feature="runway", tree_density=0.05),
    dict(place="beach resort", per_loop=2, kills=15, drain=0.5, size=260, people=20, animals=2, soldiers=6,
         cars=4, block=36, building="hotel", props=["parasol", "deckchair", "kiosk"],
         ground="#e8d49a", road_color="#6a6a6a", water="sea", tree_density=0.2, palm=True),
    dict(place="military checkpoint", per_loop=2, kills=16, drain=0.5, size=260, people=18, animals=2,
         soldiers=8, cars=6, block=40, building="barracks", props=["sandbag", "barrier", "crate"],
         ground="#9c9a72", walls=True, tree_density=0.1),
    dict(place="rail yard", per_loop=2, kills=17, drain=0.3, size=280, people=22, animals=2, soldiers=7,
         cars=6, block=40, building="shed", props=["wagon", "crate", "barrel"], ground="#8e8474",
         feature="rails", tree_density=0.05),
    dict(place="zoo", kills=18, drain=0.3, size=280, people=14, animals=14, soldiers=6, cars=4,
         block=40, building="pavilion", props=["fence", "bench", "kiosk"], ground="#79b94f",
         park_blocks=6, tree_density=0.7),
    dict(place="skyscraper block", per_loop=2, kills=19, drain=0.3, size=300, people=26, animals=2,
         soldiers=8, cars=10, block=44, road=10, building="tower", props=["lamp", "bin", "planter"],
         ground="#a3a3a3", tree_density=0.1, feature="plazas", parked=6),
    dict(place="fortified town", per_loop=2, kills=20, drain=0.2, size=300, people=22, animals=2,
         soldiers=10, cars=6, block=34, building="townhouse", props=["barrel", "cart", "crate"],
         ground="#a59f84", road_color="#7d7566", walls=True, tree_density=0.2),
    dict(place="river delta", kills=21, drain=0.3, size=320, people=22, animals=6, soldiers=8,
         cars=4, block=40, building="stilt", props=["crate", "boatprop", "log"],
         ground="#76a860", water="river", tree_density=0.6, park_blocks=2),
    dict(place="army base", per_loop=2, kills=22, drain=0.2, size=340, people=22, animals=2, soldiers=14,
         cars=8, block=44, road=10, building="barracks", props=["jet", "sandbag", "container"],
         ground="#b0aa8a", walls=True, feature="runway", tree_density=0.05, trucks=3),
]

# The layer numbers themselves are in sceneparts.py; these pairs never meet.
LAYER_IGNORES = [[L_ZONE, L_BUILD], [L_ZONE, L_PROP], [L_ZONE, L_ACTOR], [L_ZONE, L_VEHICLE],
                 [L_ZONE, L_ZONE], [L_ACTOR, L_PROP], [L_ACTOR, L_ACTOR], [L_ACTOR, L_VEHICLE],
                 [L_VEHICLE, L_PROP], [L_VEHICLE, L_VEHICLE]] + [[L_SIGHT, k] for k in range(32)]

SHIRTS = ["#e53935", "#1e88e5", "#fdd835", "#43a047", "#8e24aa", "#fb8c00", "#00acc1"]
ANIMAL_COLORS = ["#8d5a2b", "#a0703c", "#f2efe6", "#6d4c33", "#c98e52"]
SOLDIER_ZONE = 9.0
SPAWN_CALM = 30.0
# The fire attack appears FIRE_POINT_AHEAD in front of the creature (whichever way it turns) and
# hits everything within FIRE_RADIUS of that point. No target starts or walks within that reach
# of the spawn point; the margin covers the targets' colliders and the steps they take while the
# attack starts.
FIRE_RADIUS = 30
FIRE_CLEAR = FIRE_POINT_AHEAD + FIRE_RADIUS + 4.0
# Cars keep off the spawn point: the first seconds of a level are the creature's own.
CAR_CLEAR = 24.0
# The creature's centre stays this far past the outer road (the ground reaches 20 further, and
# the walls of a walled level stand 6 out); a body that goes past the ground's edge or falls
# below it has left the map.
EDGE_OUT = 3.0
GROUND_OUT = 20.0
FALL_DEPTH = 10.0




# ------------------------------------------------------------------------------------------------
# Actors
# ------------------------------------------------------------------------------------------------

def held_in_jaws():
    """Draws a person held at the dinosaur's mouth anchor lying across the model's jaws (its
    middle between snout and lower jaw) rather than standing on the head; the anchor and the
    held body keep their simulated places."""
    # Turned 90 degrees about z the person's up axis lies along -x: its middle (1 m up) then
    # sits 1 m to the left of the offset point.
    return comp("DrawnOffset", position=vec(1.0, 0.4, -0.35), rotation=vec(0, 0, 90))


PERSON_MODELS = ["person_slim", "person_average", "person_stocky"]


def person_model(name):
    """A body type per person, fixed by the name (crc32: the same in every run)."""
    return PERSON_MODELS[zlib.crc32(name.encode("utf-8")) % len(PERSON_MODELS)]


def person(name, pos, yaw, first_point, shirt, root):
    legs = [part("LegL", "Box", (0.22, 0.9, 0.22), "#37474f", pos=(-0.14, 0.45, 0), layer=L_ACTOR,
                 comps=[comp("PartMotion", motion="Swing", states=["walk", "run"], axis=vec(1, 0, 0),
                             amplitude=35)]),
            part("LegR", "Box", (0.22, 0.9, 0.22), "#37474f", pos=(0.14, 0.45, 0), layer=L_ACTOR,
                 comps=[comp("PartMotion", motion="Swing", states=["walk", "run"], axis=vec(1, 0, 0),
                             amplitude=35, phase=0.5)])]
    # The skinned person (content/models/person_*.glb, body type by name) in the shirt's colour
    # stands in for the parts where the app can draw it.
    model = obj("Model", layer=L_ACTOR, comps=[
        comp("RigidBody", mass=70, isKinematic=True, useGravity=True),
        comp("CapsuleCollider", enabled=False, radius=0.4, height=1.8, center=vec(0, 0.95, 0)),
        comp("ModelRenderer", model=person_model(name), tint=shirt)],
        children=[part("Body", "Capsule", (0.7, 1.0, 0.5), shirt, pos=(0, 1.2, 0), layer=L_ACTOR),
                  part("Head", "Sphere", (0.45, 0.45, 0.45), "#f1c27d", pos=(0, 1.9, 0),
                       layer=L_ACTOR)] + legs)
    return obj(name, pos=pos, rot=(0, yaw, 0), tag="Human1", layer=L_ACTOR, comps=[
        comp("BoxCollider", size=vec(0.8, 1.8, 0.6), center=vec(0, LIFT + 0.9, 0)),
        comp("RigidBody", mass=70, isKinematic=True, useGravity=False),
        comp("AudioSource", clip="scream", playOnStart=False),
        comp("Animator", controller="person"),
        comp("MoveAiPointsScript", target=first_point, ScreamVoice="scream"),
        comp("ActiveRagdoll", enabled=False, playerRoot=root + "/Model",
             DeathSound=root + "/DeathSound")],
        children=[model, obj("DeathSound", active=False,
                             comps=[comp("AudioSource", clip="death", playOnStart=True)])])


# The animal model a hide colour reads as: browns are cows, tans deer, white sheep.
ANIMAL_MODELS = {"#8d5a2b": "animal_cow", "#a0703c": "animal_deer", "#f2efe6": "animal_sheep",
                 "#6d4c33": "animal_cow", "#c98e52": "animal_deer"}


def animal(name, pos, yaw, first_point, color, root):
    legs = []
    for i, (lx, lz) in enumerate([(-0.35, 0.6), (0.35, 0.6), (-0.35, -0.6), (0.35, -0.6)]):
        legs.append(part("Leg%d" % i, "Box", (0.2, 0.6, 0.2), color, pos=(lx, 0.3, lz),
                         layer=L_ACTOR,
                         comps=[comp("PartMotion", motion="Swing", states=["walk", "run"],
                                     axis=vec(1, 0, 0), amplitude=30, phase=0.5 * (i % 2))]))
    return obj(name, pos=pos, rot=(0, yaw, 0), tag="Animal", layer=L_ACTOR, comps=[
        comp("BoxCollider", size=vec(1.0, 1.1, 1.8), center=vec(0, LIFT + 0.55, 0)),
        comp("RigidBody", mass=120, isKinematic=True, useGravity=False),
        comp("AudioSource", clip="animal", playOnStart=False),
        comp("Animator", controller="animal"),
        comp("MoveAiPointsScript", target=first_point, ScreamVoice="animal"),
        comp("AnimalDeath", enabled=False, Blood=root + "/Blood"),
        comp("ModelRenderer", model=ANIMAL_MODELS.get(color, "animal_cow"))],
        children=[part("Body", "Box", (0.9, 0.7, 1.6), color, pos=(0, 0.95, 0), layer=L_ACTOR),
                  part("Head", "Sphere", (0.55, 0.55, 0.55), color, pos=(0, 1.3, 1.0),
                       layer=L_ACTOR)] + legs +
                 [obj("Blood", active=False, pos=(0, 1, 0), comps=[
                     comp("ParticleEmitter", kind="Blood", rate=40, lifetime=0.8, speed=3,
                          size=0.25, color="#b71c1c")])])


def soldier(name, pos, yaw, root):
    return obj(name, pos=pos, rot=(0, yaw, 0), tag="ArmyMan", layer=L_ACTOR, comps=[
        comp("BoxCollider", size=vec(0.8, 1.8, 0.6), center=vec(0, LIFT + 0.9, 0)),
        comp("RigidBody", mass=80, isKinematic=True, useGravity=False),
        comp("Animator", controller="soldier"),
        comp("ArmyManScript", fireeffect=root + "/FireEffect", Gun=root + "/Gun"),
        comp("ActiveRagdoll", enabled=False, playerRoot=root + "/Model",
             DeathSound=root + "/DeathSound")],
        children=[
            obj("ShootZone", layer=L_ZONE, comps=[
                comp("BoxCollider", isTrigger=True, size=vec(2 * SOLDIER_ZONE, 4, 2 * SOLDIER_ZONE),
                     center=vec(0, LIFT + 2.05, 0))]),
            obj("Model", layer=L_ACTOR, comps=[
                comp("RigidBody", mass=80, isKinematic=True, useGravity=True),
                comp("CapsuleCollider", enabled=False, radius=0.4, height=1.8,
                     center=vec(0, 0.95, 0)),
                comp("ModelRenderer", model="soldier")],
                children=[part("Body", "Capsule", (0.75, 1.0, 0.55), "#556b2f", pos=(0, 1.2, 0),
                               layer=L_ACTOR),
                          part("Head", "Sphere", (0.45, 0.45, 0.45), "#d9a066", pos=(0, 1.9, 0),
                               layer=L_ACTOR),
                          part("Helmet", "Sphere", (0.52, 0.3, 0.52), "#3b4a1f", pos=(0, 2.05, 0),
                               layer=L_ACTOR),
                          part("Legs", "Box", (0.55, 0.9, 0.3), "#4b5320", pos=(0, 0.45, 0),
                               layer=L_ACTOR)]),
            part("Gun", "Box", (0.15, 0.15, 0.9), "#222222", pos=(0.3, 1.3, 0.4), layer=L_ACTOR),
            obj("FireEffect", active=False, pos=(0.3, 1.3, 0.95), comps=[
                comp("ParticleEmitter", kind="Sparks", rate=30, lifetime=0.15, speed=6, size=0.15,
                     color="#ffe082"),
                comp("AudioSource", clip="gunshot", loop=True, playOnStart=True)]),
            obj("DeathSound", active=False,
                comps=[comp("AudioSource", clip="death", playOnStart=True)])])


def car(name, pos, yaw, color, first_point=None, truck=False, wreck_tags=False):
    length, height = (7.0, 2.8) if truck else (4.2, 1.5)
    comps = [comp("BoxCollider", size=vec(2.2, height, length), center=vec(0, height / 2 + LIFT, 0)),
             comp("RigidBody", mass=1200, isKinematic=True, useGravity=False),
             # The car or truck model in the car's colour stands in for the parts.
             comp("ModelRenderer", model="truck" if truck else "car", tint=color)]
    if first_point:
        comps.append(comp("CarAiScript", target=first_point))
    wheels = [part("Wheel%d" % i, "Cylinder", (0.7, 0.3, 0.7), "#1b1b1b",
                   pos=(sx * 1.05, 0.35, sz * length * 0.32), rot=(0, 0, 90), layer=L_VEHICLE)
              for i, (sx, sz) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)])]
    body = [part("Body", "Box", (2.0, height * 0.55, length), color, pos=(0, height * 0.4, 0),
                 layer=L_VEHICLE),
            part("Cabin", "Box", (1.8, height * 0.45, length * (0.35 if truck else 0.5)),
                 "#cfd8dc" if not truck else color,
                 pos=(0, height * 0.85, length * (0.3 if truck else -0.05)), layer=L_VEHICLE)]
    # With wreck_tags (the trucking levels), trucks and parked cars are the second dinosaur's
    # to wreck; every other vehicle is traffic.
    tag = "TrafficCar"
    if wreck_tags and (truck or not first_point):
        tag = "Truck" if truck else "Gari"
    return obj(name, pos=pos, rot=(0, yaw, 0), tag=tag, layer=L_VEHICLE, comps=comps,
               children=body + wheels)


def waypoint(name, pos, next_path):
    return obj(name, pos=pos, tag="AiPoint", comps=[
        comp("SphereCollider", isTrigger=True, radius=1.5, center=vec(0, LIFT + 1.55, 0)),
        comp("NextAiPointAssign", nextPoint=next_path)])


# ------------------------------------------------------------------------------------------------
# Scenery
# ------------------------------------------------------------------------------------------------

BUILDINGS = {
    # kind: (width range, height range, wall colours, roof kind, roof colour)
    "cottage": ((7, 10), (4, 6), ["#f3e5ab", "#efd9b4", "#e8e0d0"], "Cone", "#a1553a"),
    "barn": ((10, 14), (6, 8), ["#a83232", "#9c2f2f"], "Box", "#5d4037"),
    "house": ((8, 11), (5, 7), ["#d7ccc8", "#cfd8dc", "#f0e4d7", "#c5cae9"], "Cone", "#6d4c41"),
    "shop": ((7, 10), (6, 9), ["#ffe0b2", "#d7ccc8", "#f8bbd0"], "Box", "#8d6e63"),
    "townhouse": ((6, 8), (8, 12), ["#d6c7a1", "#c9b38f", "#e0d2b4"], "Cone", "#7b4a32"),
    "warehouse": ((14, 20), (7, 10), ["#90a4ae", "#8d99a6"], "Box", "#546e7a"),
    "cabin": ((6, 8), (3.5, 4.5), ["#8d6e63", "#795548"], "Cone", "#4e342e"),
    "diner": ((12, 16), (4, 5), ["#eceff1", "#ffcdd2"], "Box", "#c62828"),
    "block": ((14, 22), (18, 34), ["#b0bec5", "#9e9e9e", "#bcaaa4"], "Box", "#616161"),
    "stand": ((16, 24), (6, 9), ["#90a4ae"], "Box", "#37474f"),
    "factory": ((16, 24), (9, 14), ["#a1887f", "#8d8d8d"], "Box", "#4e4e4e"),
    "hangar": ((20, 28), (10, 13), ["#b0bec5", "#a7b3ba"], "Cylinder", "#78909c"),
    "hotel": ((14, 20), (12, 20), ["#fff3e0", "#e1f5fe", "#fce4ec"], "Box", "#90a4ae"),
    "barracks": ((14, 20), (4, 5), ["#827d5a", "#8a8462"], "Box", "#5b573d"),
    "shed": ((12, 16), (5, 7), ["#8d6e63", "#7f8c8d"], "Box", "#4e342e"),
    "pavilion": ((9, 12), (4, 6), ["#fff8e1", "#e8f5e9"], "Cone", "#2e7d32"),
    "tower": ((16, 22), (40, 70), ["#90a4ae", "#b0bec5", "#78909c", "#cfd8dc"], "Box", "#455a64"),
    "stilt": ((7, 9), (4, 5), ["#a1887f", "#bcaaa4"], "Cone", "#5d4037"),
}

PROPS = {
    # kind: (shape, size, colour, y offset)
    "bench": ("Box", (2.0, 0.5, 0.6), "#8d6e63"),
    "bin": ("Cylinder", (0.6, 1.0, 0.6), "#546e7a"),
    "flowerbed": ("Box", (1.6, 0.4, 1.6), "#c2185b"),
    "haybale": ("Cylinder", (1.6, 1.2, 1.6), "#e6c55c"),
    "fence": ("Box", (3.0, 1.0, 0.15), "#a1887f"),
    "crate": ("Box", (1.2, 1.2, 1.2), "#b08850"),
    "mailbox": ("Box", (0.4, 1.2, 0.4), "#1565c0"),
    "hedge": ("Box", (3.0, 1.2, 1.0), "#2e7d32"),
    "stall": ("Box", (3.0, 2.2, 2.0), "#ef6c00"),
    "barrel": ("Cylinder", (0.9, 1.2, 0.9), "#6d4c41"),
    "lamp": ("Cylinder", (0.25, 4.0, 0.25), "#424242"),
    "fountain": ("Cylinder", (3.0, 1.0, 3.0), "#b0bec5"),
    "bollard": ("Cylinder", (0.6, 0.9, 0.6), "#37474f"),
    "tent": ("Cone", (3.0, 2.4, 3.0), "#ff8f00"),
    "campfire": ("Cylinder", (1.2, 0.4, 1.2), "#5d4037"),
    "log": ("Cylinder", (0.6, 3.0, 0.6), "#795548"),
    "barrier": ("Box", (3.0, 1.0, 0.5), "#eeeeee"),
    "pump": ("Box", (1.0, 2.0, 1.0), "#d32f2f"),
    "kiosk": ("Box", (2.5, 2.5, 2.5), "#00897b"),
    "container": ("Box", (2.5, 2.6, 6.0), "#1565c0"),
    "pipe": ("Cylinder", (1.0, 6.0, 1.0), "#9e9e9e"),
    "jet": ("Box", (3.0, 2.0, 10.0), "#cfd8dc"),
    "parasol": ("Cone", (3.0, 0.8, 3.0), "#ff7043"),
    "deckchair": ("Box", (0.8, 0.5, 1.8), "#29b6f6"),
    "sandbag": ("Box", (2.5, 1.0, 1.0), "#a1887f"),
    "wagon": ("Box", (3.0, 3.0, 10.0), "#8e3b2f"),
    "planter": ("Box", (1.5, 0.8, 1.5), "#6d8b3a"),
    "cart": ("Box", (1.6, 1.2, 2.4), "#8d6e63"),
    "boatprop": ("Box", (2.0, 0.8, 5.0), "#f5f5f5"),
}

CONTAINER_COLORS = ["#1565c0", "#c62828", "#2e7d32", "#f9a825", "#6a1b9a"]
CAR_COLORS = ["#d32f2f", "#1976d2", "#fbc02d", "#388e3c", "#f5f5f5", "#212121", "#ff7043"]


def sight_block(size, center):
    """The collider that stops the follow camera at a building or wall (see L_SIGHT)."""
    return comp("BoxCollider", size=vec(*size), center=vec(*center))


# Models of the scenery (tools/art/places.py), each built in a unit box and scaled to the collider
# it stands in for. A kind with variants picks one from the object's name, so that the level's
# random source (and so its layout) stays as it is.
BUILDING_MODELS = {"house": ["house_a", "house_b"], "shop": ["shop_a", "shop_b"],
                   "block": ["block_a", "block_b"], "tower": ["tower_a", "tower_b"]}
PROP_MODELS = {"bench", "bin", "flowerbed", "haybale", "fence", "crate", "mailbox", "hedge",
               "stall", "barrel", "lamp", "fountain", "bollard", "tent", "campfire", "log",
               "barrier", "pump", "kiosk", "container", "pipe", "parasol", "deckchair",
               "sandbag", "wagon", "planter", "cart"}


def variant(name, choices):
    return choices[zlib.crc32(name.encode()) % len(choices)]


def building_model(kind, name):
    return variant(name, BUILDING_MODELS.get(kind, [kind]))


def scenery_model(model, tint, size, **extra):
    """The model that stands in for an object's parts, scaled to size (its collider's box)."""
    return comp("ModelRenderer", model=model, tint=tint, scale=vec(*size), **extra)


def building(name, x, z, kind, rnd, yaw=0.0, fit=None):
    """A building; fit caps its width and depth (a block too small for the kind's sizes)."""
    (w0, w1), (h0, h1), walls, roof, roof_color = BUILDINGS[kind]
    w = rnd.uniform(w0, w1)
    d = rnd.uniform(w0, w1) * (1.6 if kind in ("barracks", "stand", "warehouse") else 1.0)
    if fit is not None:
        w, d = min(w, fit), min(d, fit)
    h = rnd.uniform(h0, h1)
    wall = rnd.choice(walls)
    roof_size = (w * 1.05, max(1.5, w * 0.35), d * 1.05) if roof == "Cone" else (w * 1.02, 0.6, d * 1.02)
    if roof == "Cylinder":
        roof_size = (w, w * 0.5, d)
    kids = [part("Walls", "Box", (w, h, d), wall, pos=(0, h / 2, 0), layer=L_BUILD),
            part("Roof", roof, roof_size, roof_color, pos=(0, h + roof_size[1] / 2, 0),
                 rot=(90, 0, 0) if roof == "Cylinder" else None, layer=L_BUILD)]
    if h > 8:
        for i in range(int(h // 4)):
            kids.append(part("Windows%d" % i, "Box", (w * 1.01, 0.8, d * 1.01), "#5c7fa3",
                             pos=(0, 2.5 + i * 4, 0), layer=L_BUILD))
    top = h + roof_size[1]
    return obj(name, pos=(x, 0, z), rot=(0, yaw, 0), layer=L_SIGHT, static=True,
               comps=[sight_block((w, top, d), (0, top / 2, 0)),
                      scenery_model(building_model(kind, name), wall, (w, top, d))],
               children=kids), w, d


def tree(name, x, z, rnd, palm=False):
    h = rnd.uniform(3.5, 6.0)
    crown = ("Sphere", (h * 0.7, h * 0.6, h * 0.7), rnd.choice(["#2e7d32", "#388e3c", "#43a047"]))
    if palm:
        crown = ("Cone", (h * 0.8, h * 0.3, h * 0.8), "#558b2f")
    elif rnd.random() < 0.35:
        crown = ("Cone", (h * 0.6, h * 0.9, h * 0.6), "#1b5e20")
    model = "tree_palm" if palm else "tree_pine" if crown[0] == "Cone" else variant(
        name, ["tree_leafy", "tree_round"])
    return obj(name, pos=(x, 0, z), tag="Tree", layer=L_PROP, static=True, comps=[
        comp("CapsuleCollider", radius=0.6, height=h, center=vec(0, h / 2 + 0.05, 0)),
        scenery_model(model, crown[2], (h, h, h))],
        children=[obj("Broken", active=False, pos=(0, h * 0.6, 0), comps=[
            comp("ParticleEmitter", kind="Sparks", burst=20, lifetime=0.8, speed=4, size=0.3,
                 color="#7cb342")]),
            part("Trunk", "Cylinder", (0.5, h * 0.6, 0.5), "#6d4c41", pos=(0, h * 0.3, 0),
                 layer=L_PROP),
            part("Crown", crown[0], crown[1], crown[2], pos=(0, h * 0.75, 0), layer=L_PROP)])


# Props drawn as a model where the app can.
# Props drawn by a model of their own (not a unit-box scenery model).
VEHICLE_PROP_MODELS = {"jet": "jet"}


def prop(name, kind, x, z, yaw, rnd):
    kshape, size, color = PROPS[kind]
    if kind == "container":
        color = rnd.choice(CONTAINER_COLORS)
    rot = (0, yaw, 90) if kind in ("log", "pipe") else (0, yaw, 0)
    h = size[0] if kind in ("log", "pipe") else size[1]
    cz = size[1] if kind in ("log", "pipe") else size[2]
    kids = [part("Mesh", kshape, size, color, pos=(0, size[1] / 2 if rot[2] == 0 else 0, 0),
                 layer=L_PROP)]
    if kind == "stall":
        kids.append(part("Awning", "Box", (3.4, 0.2, 2.4), rnd.choice(["#e53935", "#1e88e5",
                                                                         "#fdd835"]),
                         pos=(0, 2.4, 0), layer=L_PROP))
    y = size[0] / 2 if rot[2] else 0
    # Jets are the crocodile's to wreck; every other prop is a breakable prop.
    tag = "jet" if kind == "jet" else "EnvProps"
    comps = [comp("BoxCollider", size=vec(size[0], h if rot[2] == 0 else size[1], cz),
                  center=vec(0, (h / 2) if rot[2] == 0 else 0, 0))]
    if kind in PROP_MODELS:
        comps.append(scenery_model("prop_" + kind, color, size))
    elif kind in VEHICLE_PROP_MODELS:
        comps.append(comp("ModelRenderer", model=VEHICLE_PROP_MODELS[kind]))
    return obj(name, pos=(x, y, z), rot=rot, tag=tag, layer=L_PROP, static=True, comps=comps,
               children=kids)


# ------------------------------------------------------------------------------------------------
# One level
# ------------------------------------------------------------------------------------------------

def distance_to_loop(pts, x, z):
    """Shortest distance on the ground from (x, z) to the closed chain of points."""
    best = float("inf")
    for k in range(len(pts)):
        (ax, az), (bx, bz) = pts[k], pts[(k + 1) % len(pts)]
        dx, dz = bx - ax, bz - az
        l2 = dx * dx + dz * dz
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / l2))
        best = min(best, math.hypot(ax + dx * t - x, az + dz * t - z))
    return best


class Level:
    def __init__(self, index, recipe, scale=1):
        self.i = index
        self.r = dict(STYLE_DEFAULTS)
        self.r.update(recipe)
        # The population factor (benchmarks): more people, animals, soldiers and cars in the
        # same place; 1 is the level as committed.
        self.scale = scale
        self.r["people"] = max(self.r["people"], creatures.people_floor(self.r["kills"]))
        for key in ("people", "animals", "soldiers", "cars", "parked"):
            self.r[key] = self.r.get(key, 0) * scale
        self.rnd = random.Random(1000 + index * 7919)
        self.name = "Level_%02d" % index
        self.root = "."
        self.groups = {k: [] for k in ("Ground", "Water", "Waypoints", "Streets", "Buildings",
                                       "Trees", "Props", "Vehicles", "People", "Animals",
                                       "Soldiers", "Swimmers", "Bounds")}
        self.loop_count = 0
        self.small_blocks = []
        self.occupied = []  # (x, z, radius) footprints kept free of scenery

    # --- grid -------------------------------------------------------------------------------------

    def layout(self):
        S, B = self.r["size"], self.r["block"]
        n = max(2, int(round(S / B)))
        if n % 2:
            n += 1
        self.n = n
        self.B = S / n
        self.half = S / 2
        self.lines = [-self.half + k * self.B for k in range(n + 1)]
        self.spawn = (0.0, 0.0)
        self.spawn_yaw = self.rnd.choice([0, 90, 180, 270]) + self.rnd.uniform(-20, 20)
        # Blocks: (ix, iz) with centre; a few become parks / water / features.
        self.blocks = {}
        for ix in range(n):
            for iz in range(n):
                cx = self.lines[ix] + self.B / 2
                cz = self.lines[iz] + self.B / 2
                self.blocks[(ix, iz)] = dict(c=(cx, cz), kind="built")
        near = sorted(self.blocks, key=lambda k: math.hypot(*self.blocks[k]["c"]))
        self.spawn_blocks = near[:4]
        far = [k for k in near[4:]]
        self.rnd.shuffle(far)
        water = self.r["water"]
        if water == "lake":
            k = far[0]
            self.blocks[k]["kind"] = "water"
            for dk in [(1, 0), (0, 1), (1, 1)]:
                kk = (k[0] + dk[0], k[1] + dk[1])
                if kk in self.blocks and kk not in self.spawn_blocks:
                    self.blocks[kk]["kind"] = "water"
        elif water == "sea":
            for ix in range(n):
                self.blocks[(ix, n - 1)]["kind"] = "water"
        elif water == "river":
            for ix in range(n):
                iz = (ix + self.i) % n
                k = (ix, iz)
                if k not in self.spawn_blocks:
                    self.blocks[k]["kind"] = "water"
        parks = [k for k in far if self.blocks[k]["kind"] == "built"][: self.r["park_blocks"]]
        for k in parks:
            self.blocks[k]["kind"] = "park"
        if self.r["feature"] == "green":
            self.blocks[self.spawn_blocks[1]]["kind"] = "park"
        if self.r["feature"] in ("pitch", "market", "plazas"):
            k = self.spawn_blocks[2]
            self.blocks[k]["kind"] = self.r["feature"]
            if self.r["feature"] == "plazas":
                for kk in far[-3:]:
                    if self.blocks[kk]["kind"] == "built":
                        self.blocks[kk]["kind"] = "plazas"
        if self.r["feature"] == "runway":
            row = self.spawn_blocks[0][1] + 2 if self.spawn_blocks[0][1] + 2 < n else 0
            self.runway_row = row
            for ix in range(n):
                if self.blocks[(ix, row)]["kind"] == "built":
                    self.blocks[(ix, row)]["kind"] = "runway"
        if self.r["feature"] == "fields":
            for k in far[self.r["park_blocks"]: self.r["park_blocks"] + 3]:
                self.blocks[k]["kind"] = "field"
        if self.r["feature"] == "rails":
            col = (self.spawn_blocks[0][0] + 2) % n
            for iz in range(n):
                if (col, iz) not in self.spawn_blocks and self.blocks[(col, iz)]["kind"] == "built":
                    self.blocks[(col, iz)]["kind"] = "rails"

    # --- helpers ----------------------------------------------------------------------------------

    def path(self, group, name):
        return "./%s/%s" % (group, name)

    def add_loop(self, points, y=0.0):
        """Adds a closed waypoint chain; returns the paths of its points."""
        L = self.loop_count
        self.loop_count += 1
        names = ["Loop%02d_P%d" % (L, k) for k in range(len(points))]
        for k, (x, z) in enumerate(points):
            nxt = self.path("Waypoints", names[(k + 1) % len(points)])
            self.groups["Waypoints"].append(waypoint(names[k], (x, y, z), nxt))
        return [self.path("Waypoints", nm) for nm in names]

    def block_loop(self, k, inset):
        cx, cz = self.blocks[k]["c"]
        h = self.B / 2 - inset
        pts = [(cx - h, cz - h), (cx - h, cz + h), (cx + h, cz + h), (cx + h, cz - h)]
        if self.rnd.random() < 0.5:
            pts.reverse()
        return pts

    def put_on_loop(self, pts, paths, frac):
        """A position on a loop at fraction frac of its length, with the next waypoint."""
        segs = []
        total = 0
        for k in range(len(pts)):
            a, b = pts[k], pts[(k + 1) % len(pts)]
            d = math.hypot(b[0] - a[0], b[1] - a[1])
            segs.append((a, b, d, (k + 1) % len(pts)))
            total += d
        t = (frac % 1.0) * total
        for a, b, d, nxt in segs:
            if t <= d:
                f = t / d if d > 0 else 0
                x, z = a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f
                yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
                return (x, z), yaw, paths[nxt]
            t -= d
        a, b, d, nxt = segs[-1]
        return b, 0.0, paths[nxt]

    def free(self, x, z, r):
        if abs(x) > self.half - 2 or abs(z) > self.half - 2:
            return False
        for (ox, oz, orad) in self.occupied:
            if math.hypot(x - ox, z - oz) < r + orad:
                return False
        return True

    def block_interior(self, k, margin):
        cx, cz = self.blocks[k]["c"]
        h = self.B / 2 - margin
        return cx - h, cx + h, cz - h, cz + h

    # --- building the group -------------------------------------------------------------------

    def build(self):
        r = self.r
        self.layout()
        S = r["size"]
        road = r["road"]
        self.groups["Ground"].append(obj("Ground", pos=(0, -0.5, 0), layer=L_BUILD, static=True,
                                         comps=[comp("BoxCollider", size=vec(S + 40, 1, S + 40))],
                                         children=[part("Surface", "Box", (S + 40, 1, S + 40),
                                                        r["ground"],
                                                        layer=L_GROUND_SURFACE)]))
        # Streets on every grid line except across water.
        for k, x in enumerate(self.lines):
            self.groups["Streets"].append(part("RoadX%d" % k, "Plane", (road, 1, S), r["road_color"],
                                               pos=(x, 0.02, 0), layer=L_BUILD))
            self.groups["Streets"].append(part("RoadZ%d" % k, "Plane", (S, 1, road), r["road_color"],
                                               pos=(0, 0.02, x), layer=L_BUILD))
            if r["road_color"] in ("#55595e", "#6a6a6a") or k % 2 == 0:
                self.groups["Streets"].append(part("StripeX%d" % k, "Plane", (0.3, 1, S), "#f5f5f5",
                                                   pos=(x, 0.03, 0), layer=L_BUILD))
        self.occupied.append((0.0, 0.0, 8.0))
        if self.i == 0:
            self.plan_first_path()
        for k, b in sorted(self.blocks.items()):
            getattr(self, "block_" + b["kind"])(k)
        if r["walls"]:
            self.add_walls()
        else:
            self.add_edge()
        self.add_actors()
        self.fill_small_blocks()
        self.add_bounds()
        if self.i > 0:
            self.face_away()
        return self.group()

    # The tutorial's first minute: a loop of people on the green right in front of the spawn, in
    # full view of the camera, with the creature facing it. They are the level's first crowd:
    # big on screen, a few seconds' walk away, and close enough together for the fire attack
    # that the guide points out. (From level 1 on no target comes within the fire's reach of
    # the spawn.)
    FIRST_PATH_HALF = 5.0
    # One person (the fire reaches it from the spawn) and the level's animals (fire spares them:
    # they are eaten), so that the level is won by a fire attack and a meal, both in view.
    FIRST_PATH_PEOPLE = 1

    def plan_first_path(self):
        cx, cz = self.blocks[self.spawn_blocks[1]]["c"]
        self.spawn_yaw = math.degrees(math.atan2(cx - self.spawn[0], cz - self.spawn[1]))
        h = self.FIRST_PATH_HALF
        self.first_path = [(cx - h, cz - h), (cx - h, cz + h), (cx + h, cz + h), (cx + h, cz - h)]
        # Nothing planted on the path: no tree hides the first people.
        for k in range(4):
            (ax, az), (bx, bz) = self.first_path[k], self.first_path[(k + 1) % 4]
            for t in range(5):
                f = t / 5.0
                self.occupied.append((ax + (bx - ax) * f, az + (bz - az) * f, 2.5))

    def face_away(self):
        """From level 1 on the creature starts with its back to the nearest target: a few
        seconds of calm while it turns and looks around (the tutorial faces its targets)."""
        starts = [o["position"] for g in ("People", "Animals", "Soldiers") for o in self.groups[g]]
        if not starts:
            return
        x, _, z = min(starts, key=lambda p: math.hypot(p[0] - self.spawn[0], p[2] - self.spawn[1]))
        away = math.degrees(math.atan2(self.spawn[0] - x, self.spawn[1] - z))
        self.spawn_yaw = away + (self.spawn_yaw % 40.0) - 20.0

    def block_built(self, k):
        kind = self.r["building"]
        x0, x1, z0, z1 = self.block_interior(k, self.r["road"] / 2 + 4)
        (w0, w1) = BUILDINGS[kind][0]
        # A block narrower than the kind's widest building (small blocks, wide roads) gets one
        # cut to the room there is once everything else stands (fill_small_blocks): a town is
        # not an empty grid.
        if x1 - x0 < w1:
            self.small_blocks.append(k)
        step = w1 + 3
        nb = 0
        x = x0 + w1 / 2
        while x <= x1 - w1 / 2 + 0.01:
            z = z0 + w1 / 2
            while z <= z1 - w1 / 2 + 0.01:
                if self.rnd.random() < 0.8:
                    name = "B%d_%d_%d" % (k[0], k[1], nb)
                    b, w, d = building(name, x, z, kind, self.rnd,
                                       yaw=self.rnd.choice([0, 90]) if kind != "tower" else 0)
                    self.groups["Buildings"].append(b)
                    self.occupied.append((x, z, max(w, d) / 2))
                    nb += 1
                z += step
            x += step
        self.scatter_props(k, 3)
        self.scatter_trees(k, self.r["tree_density"] * 2)

    def fill_small_blocks(self):
        """One building in each block too small for its kind, drawn from a random source of its
        own so that the rest of the level stays as it was; the props and trees it would stand
        on give way."""
        rnd = random.Random(5000 + self.i * 7919)
        kind = self.r["building"]
        for k in self.small_blocks:
            x0, x1, z0, z1 = self.block_interior(k, self.r["road"] / 2 + 5)
            fit = x1 - x0
            if fit < 4:
                continue
            cx, cz = self.blocks[k]["c"]
            b, w, d = building("B%d_%d_0" % k, cx, cz, kind, rnd,
                               yaw=rnd.choice([0, 90]) if kind != "tower" else 0, fit=fit)
            half = max(w, d) / 2 + 1.5
            for g in ("Props", "Trees"):
                self.groups[g] = [o for o in self.groups[g]
                                  if not (abs(o["position"][0] - cx) < half and
                                          abs(o["position"][2] - cz) < half)]
            self.groups["Buildings"].append(b)

    def block_park(self, k):
        self.scatter_trees(k, 6 + self.r["tree_density"] * 4)
        self.scatter_props(k, 4)
        cx, cz = self.blocks[k]["c"]
        self.groups["Streets"].append(part("Lawn%d_%d" % k, "Plane", (self.B - self.r["road"],
                                                                     1, self.B - self.r["road"]),
                                           "#7cc45a", pos=(cx, 0.01, cz), layer=L_BUILD))

    def block_field(self, k):
        cx, cz = self.blocks[k]["c"]
        for s in range(4):
            self.groups["Streets"].append(part("Field%d_%d_%d" % (k[0], k[1], s), "Plane",
                                               (self.B - self.r["road"] - 2, 1,
                                                (self.B - self.r["road"]) / 4 - 1),
                                               ["#c5a84a", "#9ccc65"][s % 2],
                                               pos=(cx, 0.015, cz - self.B / 2 + self.r["road"] / 2 +
                                                    (s + 0.5) * (self.B - self.r["road"]) / 4),
                                               layer=L_BUILD))
        self.scatter_props(k, 5)

    def block_water(self, k):
        cx, cz = self.blocks[k]["c"]
        size = self.B + (self.r["road"] if self.r["water"] != "lake" else -self.r["road"])
        self.groups["Water"].append(obj("Water%d_%d" % k, pos=(cx, 0, cz), tag="UnderWaterSurface",
                                        layer=L_BUILD, static=True, comps=[
            comp("BoxCollider", size=vec(size, 1.0, size), center=vec(0, 0, 0)),
            shape("Plane", (size, 1, size), "#1e88e5"),
            scenery_model("water", "#ffffff", (size, 1, size), castShadows=False)],
            children=[part("Band", "Plane", (size, 1, size * 0.2), "#64b5f6",
                           pos=(0, 0.03, size * 0.4), layer=L_BUILD, unlit=True)]))
        self.occupied.append((cx, cz, self.B * 0.6))
        self.blocks[k]["water_loop"] = True

    def block_pitch(self, k):
        cx, cz = self.blocks[k]["c"]
        w = self.B - self.r["road"] - 6
        self.groups["Streets"].append(part("Pitch", "Plane", (w, 1, w * 0.8), "#43a047",
                                           pos=(cx, 0.02, cz), layer=L_BUILD,
                                           children=[part("Line", "Plane", (0.4, 1, w * 0.8),
                                                          "#ffffff", pos=(0, 0.01, 0))]))
        self.occupied.append((cx, cz, w / 2))
        for s, (dx, dz, yaw) in enumerate([(0, -1, 0), (0, 1, 0), (-1, 0, 90), (1, 0, 90)]):
            b, _, _ = building("Stand%d" % s, cx + dx * (w / 2 + 10), cz + dz * (w * 0.4 + 10),
                               "stand", self.rnd, yaw=yaw)
            self.groups["Buildings"].append(b)

    def block_market(self, k):
        x0, x1, z0, z1 = self.block_interior(k, self.r["road"] / 2 + 3)
        n = 0
        for gx in range(3):
            for gz in range(3):
                x = x0 + (gx + 0.5) * (x1 - x0) / 3
                z = z0 + (gz + 0.5) * (z1 - z0) / 3
                if gx == 1 and gz == 1:
                    self.groups["Props"].append(prop("Fountain", "fountain", x, z, 0, self.rnd))
                else:
                    self.groups["Props"].append(prop("Stall%d" % n, "stall", x, z,
                                                     self.rnd.choice([0, 90]), self.rnd))
                n += 1
                self.occupied.append((x, z, 2.5))
        self.scatter_props(k, 6)

    def block_plazas(self, k):
        cx, cz = self.blocks[k]["c"]
        w = self.B - self.r["road"] - 2
        self.groups["Streets"].append(part("Plaza%d_%d" % k, "Plane", (w, 1, w), "#d7ccc8",
                                           pos=(cx, 0.015, cz), layer=L_BUILD))
        self.groups["Props"].append(prop("PlazaFountain%d_%d" % k, "fountain", cx, cz, 0, self.rnd))
        self.occupied.append((cx, cz, 3))
        self.scatter_props(k, 5)
        self.scatter_trees(k, 3)

    def block_runway(self, k):
        cx, cz = self.blocks[k]["c"]
        self.groups["Streets"].append(part("Runway%d_%d" % k, "Plane", (self.B + self.r["road"], 1,
                                                                        self.B * 0.5),
                                           "#3e3e3e", pos=(cx, 0.025, cz), layer=L_BUILD,
                                           children=[part("Mark", "Plane", (6, 1, 0.8), "#ffffff",
                                                          pos=(0, 0.01, 0))]))
        self.occupied.append((cx, cz, self.B * 0.3))
        if (k[0] % 2) == 0:
            b, _, _ = building("Hangar%d_%d" % k, cx, cz + self.B * 0.38, "hangar", self.rnd)
            self.groups["Buildings"].append(b)
        self.groups["Props"].append(prop("Jet%d_%d" % k, "jet", cx + 4, cz - self.B * 0.35,
                                         90, self.rnd))

    def block_rails(self, k):
        cx, cz = self.blocks[k]["c"]
        for s in (-3, 0, 3):
            self.groups["Streets"].append(part("Rail%d_%d_%d" % (k[0], k[1], s + 3), "Plane",
                                               (1.5, 1, self.B), "#5d4037",
                                               pos=(cx + s, 0.02, cz), layer=L_BUILD))
        for w in range(2):
            x, z = cx + (-3 if w else 3), cz + self.rnd.uniform(-6, 6)
            self.groups["Props"].append(prop("Wagon%d_%d_%d" % (k[0], k[1], w), "wagon", x, z, 0,
                                             self.rnd))
            self.occupied.append((x, z, 5))

    def scatter_trees(self, k, count):
        x0, x1, z0, z1 = self.block_interior(k, self.r["road"] / 2 + 1.5)
        n = int(count + self.rnd.random())
        for t in range(n):
            for _ in range(8):
                x, z = self.rnd.uniform(x0, x1), self.rnd.uniform(z0, z1)
                if self.free(x, z, 1.5):
                    self.groups["Trees"].append(tree("Tree%d_%d_%d" % (k[0], k[1], t), x, z,
                                                     self.rnd, palm=self.r.get("palm", False)))
                    self.occupied.append((x, z, 1.5))
                    break

    def scatter_props(self, k, count):
        x0, x1, z0, z1 = self.block_interior(k, self.r["road"] / 2 + 1.0)
        for p in range(count):
            kind = self.rnd.choice(self.r["props"])
            for _ in range(8):
                x, z = self.rnd.uniform(x0, x1), self.rnd.uniform(z0, z1)
                if self.free(x, z, 1.8):
                    self.groups["Props"].append(prop("Prop%d_%d_%d" % (k[0], k[1], p), kind, x, z,
                                                     self.rnd.choice([0, 90, 45]), self.rnd))
                    self.occupied.append((x, z, 1.8))
                    break

    def add_walls(self):
        h = self.half + 6
        for s, (x, z, w, d) in enumerate([(0, -h, 2 * h, 2), (0, h, 2 * h, 2), (-h, 0, 2, 2 * h),
                                          (h, 0, 2, 2 * h)]):
            self.groups["Buildings"].append(part("Wall%d" % s, "Box", (w, 6, d), "#8d8773",
                                                 pos=(x, 3, z), layer=L_SIGHT,
                                                 comps=[sight_block((w, 6, d), (0, 0, 0))]))
        for s, (x, z) in enumerate([(-h, -h), (-h, h), (h, -h), (h, h)]):
            self.groups["Buildings"].append(part("WatchTower%d" % s, "Cylinder", (5, 12, 5),
                                                 "#7a745f", pos=(x, 6, z), layer=L_SIGHT,
                                                 comps=[sight_block((5, 12, 5), (0, 0, 0))]))

    def add_edge(self):
        # A low kerb just past where the creature is stopped, so that a player sees the edge.
        h = self.half + EDGE_OUT + 2.5
        for s, (x, z, w, d) in enumerate([(0, -h, 2 * h + 1, 1), (0, h, 2 * h + 1, 1),
                                          (-h, 0, 1, 2 * h + 1), (h, 0, 1, 2 * h + 1)]):
            self.groups["Buildings"].append(part("Edge%d" % s, "Box", (w, 0.8, d), "#6d6656",
                                                 pos=(x, 0.4, z), layer=L_BUILD))

    def add_bounds(self):
        h = self.half + EDGE_OUT
        self.groups["Bounds"].append(obj("Bounds", comps=[
            comp("LevelBounds", halfSize=vec(h, h), edgeMargin=GROUND_OUT - EDGE_OUT,
                 fallDepth=FALL_DEPTH, level=".")]))

    # --- actors ---------------------------------------------------------------------------------

    def clearance(self, pts):
        return distance_to_loop(pts, self.spawn[0], self.spawn[1])

    def gap(self, a, b):
        (ax, az), (bx, bz) = self.blocks[a]["c"], self.blocks[b]["c"]
        return math.hypot(ax - bx, az - bz)

    def spread(self, chosen, pool, count):
        """Adds count entries (block, ...) of pool to chosen, each time the one farthest from
        every block chosen so far, so that the loops spread over the map."""
        pool = list(pool)
        while pool and count > 0:
            def gap(entry):
                if not chosen:
                    return math.hypot(*self.blocks[entry[0]]["c"])
                return min(self.gap(entry[0], c[0]) for c in chosen)
            best = max(pool, key=gap)
            pool.remove(best)
            chosen.append(best)
            count -= 1
        return chosen

    def add_actors(self):
        r = self.r
        rnd = self.rnd
        road = r["road"]
        land = [k for k, b in sorted(self.blocks.items()) if b["kind"] != "water"]
        # People walk loops around blocks, and only loops that keep out of the fire attack's
        # reach of the spawn point. The nearest of them cross just outside that reach, so the
        # first kill comes quickly (level 0, the tutorial, uses all of them: every target is in
        # sight of the spawn); the others are spread over the map, one person per loop while
        # there are loops, so that the creature has to roam.
        cands = []
        for k in land:
            pts = self.block_loop(k, road / 2 + 1.5)
            if self.clearance(pts) >= FIRE_CLEAR:
                cands.append((k, pts))
        if not cands:
            raise SystemExit("level %d: no block loop keeps out of the fire reach" % self.i)
        cands.sort(key=lambda c: (self.clearance(c[1]), c[0]))
        if self.i == 0:
            chosen = cands[:4]
            n_near = len(chosen)
        else:
            # Two loops near the spawn, on different sides of it, so that one fire attack does
            # not take both of their people.
            chosen = [cands[0]]
            rest = [c for c in cands[1:] if self.gap(c[0], cands[0][0]) > 2 * FIRE_RADIUS]
            chosen += rest[:1]
            n_near = len(chosen)
            n_loops = len(chosen) + (r["people"] - len(chosen) + r["per_loop"] - 1) // r["per_loop"]
            self.spread(chosen, [c for c in cands if c not in chosen], n_loops - len(chosen))
        loops = [(k, pts, self.add_loop(pts)) for k, pts in chosen]
        first = []
        if self.i == 0:
            first = [(None, self.first_path, self.add_loop(self.first_path))]
        # Animals graze around parks and fields (other blocks when there are none), on circles
        # that keep out of the fire reach as well.
        grazing = []
        for j, k in enumerate(land):
            cx, cz = self.blocks[k]["c"]
            rad = self.B / 2 - road / 2 - 4
            pts = [(cx + rad * math.cos(2 * math.pi * t / 6 + j),
                    cz + rad * math.sin(2 * math.pi * t / 6 + j)) for t in range(6)]
            if self.clearance(pts) >= FIRE_CLEAR:
                grazing.append((k, pts))
        pastures = [g for g in grazing if self.blocks[g[0]]["kind"] in ("park", "field")]
        pastures = pastures or [g for g in grazing if g[0] not in [c[0] for c in chosen]] or grazing
        n_herds = max(1, min(len(pastures), (r["animals"] + 1) // 2)) if r["animals"] else 0
        herds = self.spread([], pastures, n_herds)
        animal_loops = [(k, pts, self.add_loop(pts)) for k, pts in herds]
        for p in range(r["people"]):
            if p < len(first) * self.FIRST_PATH_PEOPLE:
                k, pts, paths = first[0]
                frac = (p + rnd.random() * 0.5) / self.FIRST_PATH_PEOPLE
            else:
                q = p - len(first) * self.FIRST_PATH_PEOPLE
                k, pts, paths = loops[q % len(loops)]
                frac = rnd.random()
            (x, z), yaw, nxt = self.put_on_loop(pts, paths, frac)
            nm = "Person_%02d" % p
            self.groups["People"].append(person(nm, (x, 0, z), yaw, nxt, SHIRTS[(p + self.i) % len(SHIRTS)],
                                                "./People/" + nm))
        for a in range(r["animals"]):
            if first:
                k, pts, paths = first[0]
                frac = (a + 1 + rnd.random() * 0.3) / (r["animals"] + 1)
            else:
                k, pts, paths = animal_loops[a % len(animal_loops)]
                frac = rnd.random()
            (x, z), yaw, nxt = self.put_on_loop(pts, paths, frac)
            nm = "Animal_%02d" % a
            self.groups["Animals"].append(animal(nm, (x, 0, z), yaw, nxt,
                                                 ANIMAL_COLORS[(a + self.i) % len(ANIMAL_COLORS)],
                                                 "./Animals/" + nm))
        # Soldiers guard the corners of people loops away from the spawn, one zone per corner;
        # a soldier stands outside the fire reach too, and never covers the spawn's calm. The
        # two loops next to the spawn stay unguarded: the first kills come without fire.
        corners = []
        for k, pts, _ in loops[n_near:]:
            for (x, z) in pts:
                if (math.hypot(x - self.spawn[0], z - self.spawn[1]) - SOLDIER_ZONE >
                        max(SPAWN_CALM, FIRE_CLEAR - SOLDIER_ZONE)):
                    corners.append((x, z))
        rnd.shuffle(corners)
        # A scaled population packs the zones closer (they may overlap at high factors).
        apart = (2 * SOLDIER_ZONE + 2) / math.sqrt(self.scale)
        placed = []
        for (x, z) in corners:
            if len(placed) >= r["soldiers"]:
                break
            if all(math.hypot(x - px, z - pz) > apart for px, pz in placed):
                placed.append((x, z))
        tries = 0
        while len(placed) < r["soldiers"]:
            ang = rnd.uniform(0, 2 * math.pi)
            rad = rnd.uniform(max(SPAWN_CALM + SOLDIER_ZONE, FIRE_CLEAR) + 5, self.half - 6)
            x, z = self.spawn[0] + rad * math.cos(ang), self.spawn[1] + rad * math.sin(ang)
            tries += 1
            if tries > 20000:
                raise SystemExit("level %d: no room for %d soldiers" % (self.i, r["soldiers"]))
            if all(math.hypot(x - px, z - pz) > apart for px, pz in placed):
                placed.append((x, z))
        for s, (x, z) in enumerate(placed):
            ox = 2.5 if x < 0 else -2.5
            oz = 2.5 if z < 0 else -2.5
            yaw = math.degrees(math.atan2(-x, -z))
            nm = "Soldier_%02d" % s
            self.groups["Soldiers"].append(soldier(nm, (x + ox, 0, z + oz), yaw, "./Soldiers/" + nm))
            self.groups["Props"].append(prop("Sandbag%d" % s, "sandbag", x + 2 * ox, z + 2 * oz,
                                             yaw, rnd))
        # Cars: loops on the road centre lines around one block each (right-hand lane), none
        # of them past the spawn point.
        def car_loop(k):
            cx, cz = self.blocks[k]["c"]
            h = self.B / 2 - road / 4
            return [(cx - h, cz - h), (cx - h, cz + h), (cx + h, cz + h), (cx + h, cz - h)]
        car_blocks = [k for k in sorted(self.blocks) if self.blocks[k]["kind"] != "water" and
                      self.clearance(car_loop(k)) >= CAR_CLEAR]
        rnd.shuffle(car_blocks)
        trucks = r.get("trucks", 0)
        for c in range(r["cars"]):
            if r["feature"] == "highway":
                h = self.half - self.B / 2
                lane = 2.0 if c % 2 else -2.0
                pts = [(-h + lane, -h + lane), (-h + lane, h - lane), (h - lane, h - lane),
                       (h - lane, -h + lane)]
                if c % 2:
                    pts.reverse()
            else:
                pts = car_loop(car_blocks[c % len(car_blocks)])
            paths = self.add_loop(pts)
            (x, z), yaw, nxt = self.put_on_loop(pts, paths, (c * 0.37) % 1.0)
            self.groups["Vehicles"].append(car("Car_%02d" % c, (x, 0, z), yaw,
                                               CAR_COLORS[(c + self.i) % len(CAR_COLORS)], nxt,
                                               truck=c < trucks, wreck_tags=trucks > 0))
        for c in range(r.get("parked", 0)):
            k = car_blocks[(c * 3 + 1) % len(car_blocks)]
            x0, x1, z0, z1 = self.block_interior(k, road / 2 + 1.2)
            x, z = x0, rnd.uniform(z0 + 3, z1 - 3)
            self.groups["Vehicles"].append(car("Parked_%02d" % c, (x, 0, z), 0,
                                               CAR_COLORS[(c * 2 + self.i) % len(CAR_COLORS)],
                                               wreck_tags=trucks > 0))
        # Water actors: swimmers and a boat on a loop inside the first water block.
        water = [k for k, b in sorted(self.blocks.items()) if b["kind"] == "water"]
        if water:
            k = water[len(water) // 2]
            cx, cz = self.blocks[k]["c"]
            rad = self.B * 0.3
            pts = [(cx + rad * math.cos(t * math.pi / 2), cz + rad * math.sin(t * math.pi / 2))
                   for t in range(4)]
            paths = self.add_loop(pts, y=0.0)
            self.water_loop_first = True
            for s in range(3):
                (x, z), yaw, nxt = self.put_on_loop(pts, paths, s / 3.0)
                self.groups["Swimmers"].append(obj(
                    "Swimmer_%02d" % s, pos=(x, 0, z), rot=(0, yaw, 0), tag="SwimingMan",
                    layer=L_ACTOR, comps=[
                        comp("CapsuleCollider", radius=0.4, height=1.0, center=vec(0, 0.3, 0)),
                        comp("RigidBody", isKinematic=True, useGravity=False),
                        comp("AudioSource", clip="scream", playOnStart=False),
                        comp("Animator", controller="person"),
                        comp("SwimingManScript", target=nxt, ScreamVoice="scream")],
                    children=[part("Head", "Sphere", (0.45, 0.45, 0.45), "#f1c27d",
                                   pos=(0, 0.35, 0), layer=L_ACTOR),
                              part("Ring", "Cylinder", (1.0, 0.2, 1.0), "#ff5252",
                                   pos=(0, 0.1, 0), layer=L_ACTOR)]))
            (x, z), yaw, nxt = self.put_on_loop(pts, paths, 0.5)
            self.groups["Swimmers"].append(obj(
                "Boat", pos=(x, 0, z), rot=(0, yaw, 0), tag="Boat", layer=L_VEHICLE, comps=[
                    comp("BoxCollider", size=vec(2.4, 1.2, 6), center=vec(0, 0.4, 0)),
                    comp("RigidBody", isKinematic=True, useGravity=False),
                    comp("AudioSource", clip="scream", playOnStart=False),
                    comp("BoatAiScript", target=nxt, ScreamVoice="scream"),
                    comp("ModelRenderer", model="boat")],
                children=[part("Hull", "Box", (2.2, 1.0, 5.6), "#fafafa", pos=(0, 0.3, 0),
                               layer=L_VEHICLE),
                          part("Cabin", "Box", (1.6, 1.0, 2.0), "#0277bd", pos=(0, 1.2, -0.8),
                               layer=L_VEHICLE)]))
            (x, z), yaw, nxt = self.put_on_loop(pts, paths, 0.83)
            self.groups["Swimmers"].append(creatures.jet_ski("JetSki", (x, 0, z), yaw, nxt))

    def killable(self):
        return self.r["people"] + self.r["animals"] + self.r["soldiers"]

    def group(self):
        # The swimmers take the first waypoint the engine finds; the water loop is added last,
        # so its points are moved to the front of the waypoint list.
        wps = self.groups["Waypoints"]
        if self.groups["Swimmers"]:
            last = "Loop%02d_" % (self.loop_count - 1)
            wps = [w for w in wps if w["name"].startswith(last)] + \
                  [w for w in wps if not w["name"].startswith(last)]
            self.groups["Waypoints"] = wps
        order = ["Waypoints", "Ground", "Water", "Streets", "Buildings", "Trees", "Props",
                 "Vehicles", "People", "Animals", "Soldiers", "Swimmers"]
        children = [obj(g, children=self.groups[g]) for g in order if self.groups[g]]
        children += self.groups["Bounds"]
        return obj(self.name, active=False, children=children)

    def spawn_object(self):
        return obj("Spawn_%02d" % self.i, pos=(self.spawn[0], 0, self.spawn[1]),
                   rot=(0, self.spawn_yaw, 0))


# ------------------------------------------------------------------------------------------------
# The gameplay scene: level controller, dinosaur, cameras, HUD, touch controls.
# ------------------------------------------------------------------------------------------------



def label(name, text, anchor, pos, size, font=28, color="#ffffff", key=None, align="MiddleCenter",
          active=True, pivot=None):
    fields = dict(text=text, fontSize=font, color=color, alignment=align)
    if key:
        fields["localizationKey"] = key
    return ui(name, anchor, pos, size, comps=[comp("Text", **fields)], active=active, pivot=pivot)


def button(name, text, anchor, pos, size, calls, color="#1e88e5", key=None, active=True,
           pivot=None, font=26):
    """A button whose label fills it (stretched, so it follows a grown touch area)."""
    return ui(name, anchor, pos, size, active=active, pivot=pivot,
              comps=[comp("Image", color=color), comp("Button", onClick=calls)],
              children=[ui("Label", stretch=True, comps=[comp("Text", **dict(
                  dict(text=text, fontSize=font, color="#ffffff", alignment="MiddleCenter"),
                  **({"localizationKey": key} if key else {})))])])


def gm_call(op, arg=None):
    c = {"target": "/GameManager", "component": "GameManager", "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, title, title_key, buttons, extra=()):
    """A modal panel: backdrop, frame, title, optional lines under it, and its buttons in two
    rows, far enough apart to stay apart when the minimum touch size grows them on narrow
    windows."""
    kids = [ui("Backdrop", stretch=True, comps=[comp("Image", color=[0, 0, 0, 0.6])]),
            ui("Frame", size=(640, 520), comps=[comp("Image", color="#263238")]),
            label("Title", title, (0.5, 0.5), (0, -210), (600, 60), font=40, key=title_key)]
    kids += list(extra)
    spots = [(-145, -20), (145, -20), (0, 150)]
    for (bname, text, key), pos in zip(buttons, spots):
        kids.append(button(bname, text, (0.5, 0.5), pos, (270, 80),
                           [gm_call("gameplayBtnClick", bname)], key=key, font=30))
    return ui(name, stretch=True, active=False, children=kids)


def dinosaur():
    R = "/Dinosaur"
    green, dark = "#4caf50", "#2e7d32"
    leg_motion = lambda ph: comp("PartMotion", motion="Swing", states=["walk", "run"],
                                 axis=vec(1, 0, 0), amplitude=30, phase=ph)
    tail = []
    for s in range(3):
        tail.append(part("Tail%d" % s, "Capsule", (1.1 - s * 0.3, 1.2, 1.1 - s * 0.3), green,
                         pos=(0, 2.2 - s * 0.3, -1.6 - s * 1.1), rot=(80, 0, 0),
                         comps=[comp("PartMotion", motion="Swing", states=[], axis=vec(0, 1, 0),
                                     amplitude=8 + s * 4, phase=s * 0.15)]))
    # The skinned model (content/models/dinosaur.glb) stands in for the parts where the app
    # can draw it; the parts stay for headless runs and as the fallback.
    model = obj("Model", comps=[comp("PartMotion", motion="Fall", states=["death"],
                                     axis=vec(0, 0, 1), amplitude=85),
                                comp("ModelRenderer", model="dinosaur")], children=[
        part("Body", "Capsule", (2.0, 3.0, 2.4), green, pos=(0, 2.4, 0), rot=(70, 0, 0)),
        obj("HeadPivot", pos=(0, 3.4, 1.5), children=[
            part("Head", "Box", (1.4, 1.1, 2.0), green, pos=(0, 0.3, 0.8)),
            part("Jaw", "Box", (1.2, 0.35, 1.8), dark, pos=(0, -0.35, 0.8),
                 comps=[comp("PartMotion", motion="Open", states=["bite 0", "eat"],
                             axis=vec(1, 0, 0), amplitude=35, cycles=2)]),
            part("EyeL", "Sphere", (0.25, 0.25, 0.25), "#ffeb3b", pos=(-0.5, 0.6, 1.2)),
            part("EyeR", "Sphere", (0.25, 0.25, 0.25), "#ffeb3b", pos=(0.5, 0.6, 1.2))]),
        part("LegL", "Box", (0.7, 1.9, 0.8), dark, pos=(-0.7, 0.95, -0.2), comps=[leg_motion(0)]),
        part("LegR", "Box", (0.7, 1.9, 0.8), dark, pos=(0.7, 0.95, -0.2), comps=[leg_motion(0.5)]),
        part("ArmL", "Box", (0.3, 0.8, 0.3), dark, pos=(-0.7, 2.8, 1.2), rot=(-40, 0, 0)),
        part("ArmR", "Box", (0.3, 0.8, 0.3), dark, pos=(0.7, 2.8, 1.2), rot=(-40, 0, 0))] + tail)
    cam = lambda nm, pos, rot: obj(nm, pos=pos, rot=rot, active=False,
                                   comps=[comp("Camera", fieldOfView=55, depth=1)])
    return obj("Dinosaur", tag="Player", active=False, comps=[
        comp("BoxCollider", size=vec(2.4, 4.0, 3.6), center=vec(0, LIFT + 2.0, 0.3)),
        comp("RigidBody", mass=3000, isKinematic=True, useGravity=False),
        comp("AudioSource", playOnStart=False),
        comp("Animator", controller="dino"),
        comp("DinoSaurController",
             RotatingCamera=R + "/RotatingCamera", RotatingCamera2=R + "/RotatingCamera2",
             ComboAttackCamera=R + "/ComboAttackCamera", AngerRoarCamera=R + "/AngerRoarCamera",
             SplashScore="/HUD/SplashScore", SplashScore2="/HUD/SplashScore2",
             CFController="/TouchControls", MainCamera="/MainCamera", MouthObj=R + "/MouthObj",
             MouthObj2=R + "/MouthObj2", BloodParticles=R + "/BloodParticles",
             CrocoAttackSound="bite", BlastedCar="CarWreck", AttackPrefeb="FireAttack",
             SparkParticle="Spark", FirePoint=R + "/FirePoint"),
        # The fire attack's blast shakes the view: the follow camera's anchor jitters.
        comp("CameraShakeScript", camTransform=R + "/CameraTarget", shakeDuration=0.6,
             shakeAmount=0.6)],
        children=[model,
                  obj("MouthObj", pos=(0, 3.0, 3.0), comps=[held_in_jaws()]),
                  obj("MouthObj2", pos=(0, 2.8, 3.2)),
                  obj("FirePoint", pos=(0, 1.0, FIRE_POINT_AHEAD)),
                  obj("CameraTarget", pos=(0, 2.0, 0)),
                  obj("RoarSound", comps=[comp("AudioSource", clip="roar", playOnStart=False)]),
                  obj("BloodParticles", pos=(0, 3.0, 3.0), active=False, comps=[
                      comp("ParticleEmitter", kind="Blood", rate=60, lifetime=0.7, speed=4,
                           size=0.3, color="#c62828")]),
                  cam("RotatingCamera", (9, 6, 9), (20, -135, 0)),
                  cam("RotatingCamera2", (-10, 8, 10), (30, 135, 0)),
                  cam("ComboAttackCamera", (0, 5, 12), (15, 180, 0)),
                  cam("AngerRoarCamera", (0, 4.5, 9), (10, 180, 0))])


# The HUD is laid out on the 1280 x 720 reference canvas, which scales by width or height by the
# window's aspect so that the whole reference rectangle always fits. Each element is anchored
# and pivoted on the corner or edge it belongs to (top-left: health and level; top centre:
# targets; top-right: gold and pause; bottom-right: run and roar, beside the fire button), so
# wider or taller windows only add room between the groups, and a button that the minimum
# touch size grows grows away from its corner. The touch controls (touch_controls) use the
# same scaling; the gaps below keep every element apart down to a 400-pixel-wide window. The
# minimum touch size and font are HUD_MIN_TOUCH and HUD_MIN_FONT (sceneparts.py).
TOP_LEFT, TOP, TOP_RIGHT, BOTTOM_RIGHT = (0, 0), (0.5, 0), (1, 0), (1, 1)


BOTTOM_LEFT = (0, 1)
GP = "/HUD/GamePlayPanel"


def item_buttons():
    """The coin store's items in a run: a health kit and a grenade button stacked above the
    joystick, each shown by ItemButtons while the player owns one, its count under its name.
    Stacked rather than side by side, so that on a narrow window the minimum touch size grows
    them apart."""
    def item(name, key, y, color, op):
        return ui(name, BOTTOM_LEFT, (24, y), (190, 100), active=False, pivot=BOTTOM_LEFT,
                  comps=[comp("Image", color=color), comp("Button", onClick=[
                      {"target": GP, "component": "ItemButtons", "op": op}])],
                  children=[label("Label", key, (0.5, 0), (0, 8), (186, 46), font=22, key=key,
                                  pivot=TOP),
                            label("Count", "×0", (0.5, 1), (0, -6), (186, 40), font=28,
                                  color="#ffeb3b", pivot=(0.5, 1))])
    return [item("HealthKitBtn", "ItemHealthKit", -345, "#2e7d32", "UseHealthKit"),
            item("GrenadeBtn", "ItemGrenade", -515, "#6d4c41", "ThrowGrenade")]


def hud():
    gp = ui("GamePlayPanel", stretch=True, children=[
        ui("TopBar", (0, 0), (0, 0), (0, 88), anchor_max=(1, 0), pivot=TOP,
           comps=[comp("Image", color=[0, 0, 0, 0.35], raycastTarget=False)]),
        ui("HealthBar", TOP_LEFT, (24, 30), (300, 28), pivot=TOP_LEFT, comps=[
            comp("Slider", interactable=False, minValue=0, maxValue=100, value=100,
                 fillRect="/HUD/GamePlayPanel/HealthBar/Fill")], children=[
            ui("Background", stretch=True, comps=[comp("Image", color="#b71c1c",
                                                       raycastTarget=False)]),
            ui("Fill", stretch=True, comps=[comp("Image", color="#43a047",
                                                 raycastTarget=False)])]),
        label("LevelNumberText", "Level", TOP_LEFT, (340, 20), (150, 48), font=28,
              key="LevelNumber", align="MiddleLeft", pivot=TOP_LEFT),
        label("TargetLabel", "Targets", TOP, (-65, 20), (140, 48), font=26, key="Targets",
              align="MiddleRight", pivot=TOP),
        label("TargetLeftText", "0", TOP, (50, 20), (80, 48), font=34, color="#ffeb3b",
              pivot=TOP),
        label("GoldLabel", "Gold", TOP_RIGHT, (-305, 20), (120, 48), font=26, key="Gold",
              align="MiddleRight", pivot=TOP_RIGHT),
        label("TotalGold", "0", TOP_RIGHT, (-180, 20), (120, 48), font=34, color="#ffd54f",
              pivot=TOP_RIGHT),
        button("btnPause", "II", TOP_RIGHT, (-16, 8), (72, 72),
               [gm_call("gameplayBtnClick", "btnPause")], color="#546e7a", pivot=TOP_RIGHT,
               font=36),
        button("RunningBtn", "RUN", BOTTOM_RIGHT, (-235, -25), (130, 130),
               [gm_call("CallingSpeedTrue")], color="#fb8c00", key="Run", active=False,
               pivot=BOTTOM_RIGHT),
        # Shown only for a creature with a roar (the dinosaur): the roar camera and its sound.
        button("DinoRoarSound", "ROAR", BOTTOM_RIGHT, (-80, -240), (120, 120),
               [{"target": "/Dinosaur/RoarSound", "component": "AudioSource", "op": "Play"},
                {"target": "/Dinosaur", "component": "DinoSaurController", "op": "AngerRoarEffect"}],
               color="#8e24aa", key="Roar", active=False, pivot=BOTTOM_RIGHT)] +
        item_buttons())
    gp["components"].append(comp(
        "ItemButtons", HealthKitBtn=GP + "/HealthKitBtn", HealthKitCount=GP + "/HealthKitBtn/Count",
        GrenadeBtn=GP + "/GrenadeBtn", GrenadeCount=GP + "/GrenadeBtn/Count",
        GrenadePrefeb="FireAttack", GrenadeAhead=FIRE_POINT_AHEAD))
    countdown = [ui("CountDown%d" % k, size=(220, 220), active=False,
                    comps=[comp("Image", color=c, raycastTarget=False)],
                    children=[label("Label", t, (0.5, 0.5), (0, 0), (220, 220), font=120,
                                    key=key)])
                 for k, (t, c, key) in enumerate([("3", "#e53935", None), ("2", "#fb8c00", None),
                                                  ("1", "#fdd835", None), ("GO", "#43a047", "Go")])]
    objective = ui("ObjectivePanel", stretch=True, active=False, children=[
        ui("Backdrop", stretch=True, comps=[comp("Image", color=[0, 0, 0, 0.6])]),
        ui("Frame", size=(640, 420), comps=[comp("Image", color="#263238")]),
        label("Title", "Objective", (0.5, 0.5), (0, -150), (600, 60), font=40, key="Objective"),
        label("Text", "Eat the targets before your health runs out. Soldiers shoot back!",
              (0.5, 0.5), (0, -40), (580, 130), font=28, key="ObjectiveTargets"),
        button("btnOk", "OK", (0.5, 0.5), (0, 120), (240, 80),
               [gm_call("OkbtnClick"),
                {"target": "/HUD/ObjectivePanel", "component": "ObjectActivator", "op": "SetActive",
                 "arg": False}], color="#43a047", key="OK", font=30)])
    objective["components"].append(comp("ObjectActivator"))
    gold_earned = label("GoldEarnedText", "", (0.5, 0.5), (0, -140), (600, 60), font=28,
                        color="#ffd54f", key="GoldEarned")
    return obj("HUD", layer=L_UI, comps=[comp("Canvas", sortOrder=1, screenMatchMode="Expand",
                                              minTouchSize=HUD_MIN_TOUCH,
                                              minFontSize=HUD_MIN_FONT)], children=[
        gp,
        label("LevelStartText", "", TOP, (0, 96), (900, 60), font=36, pivot=TOP),
        label("GameplayStartText", "", TOP, (0, 156), (900, 60), font=30, pivot=TOP),
        label("SplashScore", "+5", (0.5, 0.5), (0, -120), (200, 80), font=56, color="#ffd54f",
              active=False),
        label("SplashScore2", "+50", (0.5, 0.5), (0, -160), (240, 90), font=64, color="#ffd54f",
              active=False),
        ui("BloodEffect", stretch=True, active=False,
           comps=[comp("Image", color=[0.8, 0, 0, 0.45], raycastTarget=False)])] + countdown + [
        first_run_guide(),
        target_pointer(),
        objective,
        ads_scene.with_scheduler(
            panel("PausePanel", "Pause", "Pause", [("btnResume", "Resume", "Resume"),
                                                   ("btnRestart", "Restart", "Restart"),
                                                   ("btnBackToMenu", "Main Menu", "MainMenu")]),
            "Pause"),
        ads_scene.with_scheduler(
            panel("LevelCompletePanel", "Level Complete", "LevelComplete",
                  [("btnNextLevel", "Next Level", "NextLevel"),
                   ("btnRestart", "Restart", "Restart"),
                   ("btnBackToMenu", "Main Menu", "MainMenu")], extra=[gold_earned]),
            "GameEnd"),
        ads_scene.failure_panel(
            panel("LevelFailedPanel", "Level Failed", "LevelFailed",
                  [("btnRestart", "Restart", "Restart"),
                   ("btnBackToMenu", "Main Menu", "MainMenu"),
                   ("btnWatchVideoToCountinue", "Watch Video", "WatchVideo")]),
            "/HUD/LevelFailedPanel", "btnWatchVideoToCountinue"),
        ui("WhiteScreen", stretch=True, comps=[
            comp("Image", color="#ffffff", raycastTarget=False),
            comp("FadeInFadeOut", whiteScreen="/HUD/WhiteScreen")])])


OUTLINE = "#000000"


def hint_box(name, text, key, anchor, pos, size, pivot):
    """A hint of the first-run guide: a dark backing and its line, neither taking a touch."""
    return ui(name, anchor, pos, size, active=False, pivot=pivot,
              comps=[comp("Image", color=[0.05, 0.08, 0.1, 0.72], raycastTarget=False)],
              children=[ui("Label", stretch=True, comps=[comp(
                  "Text", text=text, fontSize=26, color="#fff59d", alignment="MiddleCenter",
                  localizationKey=key, outlineColor=OUTLINE)])])


def first_run_guide():
    """The first-run guide's hints, each beside what it talks about (see FirstRunGuide): right of
    the joystick, under the creature, left of the fire button above the run button."""
    return ui("Guide", stretch=True, comps=[comp(
        "FirstRunGuide", controls="/TouchControls", steerHint="/HUD/Guide/SteerHint",
        eatHint="/HUD/Guide/EatHint", fireHint="/HUD/Guide/FireHint")], children=[
        hint_box("SteerHint", "\u2190 Steer here", "GuideSteer", (0, 1), (345, -195),
                 (330, 64), (0, 0.5)),
        hint_box("EatHint", "Walk into a person to eat them", "GuideEat", (0.5, 1), (0, -200),
                 (560, 64), (0.5, 1)),
        hint_box("FireHint", "FIRE clears a crowd \u2192", "GuideFire", (1, 1), (-250, -172),
                 (380, 64), (1, 1))])


def target_pointer():
    """The way to the nearest target while none is on screen (see TargetPointer)."""
    tags = {"Dinosaur": "Human1 ArmyMan Animal", "Crocodile": "Human1 Animal SwimingMan",
            "Snake": "Human1", "Dinosaur2": "Human1"}
    return ui("TargetPointer", stretch=True, comps=[comp(
        "TargetPointer", pointer="/HUD/TargetPointer/Pointer", viewCamera="/MainCamera",
        controls="/TouchControls", creatureTargetTags=[tags[n] for n in roster.names()])],
        children=[ui("Pointer", (0.5, 0.1), (0, 0), (150, 60), active=False, comps=[
            comp("Image", color=[0.05, 0.08, 0.1, 0.6], raycastTarget=False),
            comp("Text", text="", fontSize=32, color="#ffeb3b", alignment="MiddleCenter",
                 outlineColor=OUTLINE)])])


# The objective's string per creature (roster order), without and with soldiers in the level.
OBJECTIVE_KEYS = {"Dinosaur": ("ObjectiveTargetsCalm", "ObjectiveTargets"),
                  "Crocodile": ("ObjectiveTargetsCalm", "ObjectiveTargets"),
                  "Snake": ("ObjectiveSnake", "ObjectiveSnakeSoldiers"),
                  "Dinosaur2": ("ObjectivePeople", "ObjectivePeopleSoldiers")}


def touch_controls():
    # Reference units, origin bottom-left, scaled like the HUD canvas (see hud()).
    return obj("TouchControls", layer=L_UI, active=False, comps=[
        comp("TouchControls", zones=["/TouchControls/FireButton", "/TouchControls/Joystick",
                                     "/TouchControls/BiteButton"])],
        children=[obj("FireButton", comps=[comp("TouchButton", key="H", caption="Fire",
                                                center=vec(1150, 150), radius=80,
                                                anchor=vec(1, 0))]),
                  obj("BiteButton", comps=[comp("TouchButton", key="C", caption="Bite",
                                                center=vec(420, 110), radius=60,
                                                anchor=vec(0, 0))]),
                  obj("Joystick", comps=[comp("Joystick", center=vec(200, 200), radius=120,
                                              anchor=vec(0, 0))])])


def gameplay_scene(levels):
    gm = comp("GameManager",
              levelfail_panel="/HUD/LevelFailedPanel", levelcomplete_panel="/HUD/LevelCompletePanel",
              pause_P="/HUD/PausePanel", ObjectivePanel="/HUD/ObjectivePanel",
              MainPlayers=creatures.main_players(),
              SpawningPoints=["/SpawnPoints/Spawn_%02d" % lv.i for lv in levels],
              Levels=["/Levels/Level_%02d" % lv.i for lv in levels],
              whiteScreen="/HUD/WhiteScreen", mtnblur="/MainCamera",
              SliderValue="/HUD/GamePlayPanel/HealthBar",
              TargetLeftText="/HUD/GamePlayPanel/TargetLeftText",
              GamePlayPanel="/HUD/GamePlayPanel", CFController="/TouchControls",
              RunningBtn="/HUD/GamePlayPanel/RunningBtn",
              DinoRoarSound="/HUD/GamePlayPanel/DinoRoarSound",
              CountDown=["/HUD/CountDown%d" % k for k in range(4)],
              BloodEffect="/HUD/BloodEffect", LevelStartText="/HUD/LevelStartText",
              GameplayStartText="/HUD/GameplayStartText", TotalGold="/HUD/GamePlayPanel/TotalGold",
              LevelNumberText="/HUD/GamePlayPanel/LevelNumberText",
              ObjectiveText="/HUD/ObjectivePanel/Text",
              ObjectiveKeys=[OBJECTIVE_KEYS[n][0] for n in roster.names()],
              ObjectiveKeysSoldiers=[OBJECTIVE_KEYS[n][1] for n in roster.names()],
              GoldEarnedText="/HUD/LevelCompletePanel/GoldEarnedText",
              ActualTarget=1, CanDecrementHealth=False, isRun=False)
    return {
        "version": 1,
        "uses": ["../templates/gameplay.json", "../templates/setpieces.json",
                 "../templates/ads.json"] +
                ["../levels/level_%02d.json" % lv.i for lv in levels],
        "objects": [
            obj("PhysicsLayers", comps=[comp("PhysicsLayers", ignoredPairs=LAYER_IGNORES)]),
            obj("GameManager", tag="GameManager", comps=[gm]),
            obj("Sun", rot=(50, -30, 0), comps=[comp("Light", kind="Directional", color="#fff3e0",
                                                      intensity=1.0)]),
            obj("Ambient", comps=[comp("Light", kind="Ambient", color="#cfd8dc", intensity=0.45)]),
            obj("MainCamera", pos=(0, 6, -15), comps=[
                comp("Camera", fieldOfView=60, farClip=600),
                comp("CameraSmoothFollowWithRotation", _tFreeHandView="/Dinosaur/CameraTarget",
                     obstacleLayer=L_SIGHT),
                comp("MotionBlur", enabled=False, amount=0.5)]),
            *creatures.creature_objects(dinosaur),
            obj("SpawnPoints", children=[lv.spawn_object() for lv in levels]),
            obj("Levels", children=[obj("Level_%02d" % lv.i, template="Level_%02d" % lv.i,
                                        active=False, children=setpieces.level_children(LG, lv))
                                    for lv in levels]),
            setpieces.trigger_switch(LG),
            wired_hud(),
            touch_controls(),
        ]}


def wired_hud():
    h = hud()
    setpieces.wire_hud(LG, h)
    return h


def gameplay_templates():
    return {"version": 1, "templates": [
        obj("FireAttack", comps=[
            comp("OnAttactEffect", radius=FIRE_RADIUS, BlastedCarRagdoll="CarWreck"),
            shape("Sphere", (6, 6, 6), [1.0, 0.4, 0.1, 0.7], unlit=True),
            comp("ParticleEmitter", kind="Fire", rate=80, lifetime=1.0, speed=8, size=0.8,
                 color="#ff7043", duration=1.5)]),
        obj("CarWreck", tag="Untagged", layer=L_VEHICLE, comps=[
            comp("ExploreBody", radius=20, power=20, upforce=10),
            comp("ParticleEmitter", kind="Smoke", rate=15, lifetime=2.5, speed=1.5, size=1.2,
                 color="#424242")],
            children=[part("Body", "Box", (2.0, 1.0, 4.2), "#212121", pos=(0, 0.55, 0),
                           rot=(0, 0, 12), layer=L_VEHICLE),
                      part("Cabin", "Box", (1.7, 0.6, 2.0), "#3e2723", pos=(0.1, 1.3, -0.2),
                           rot=(0, 0, 12), layer=L_VEHICLE)]),
        obj("Spark", comps=[comp("ParticleEmitter", kind="Sparks", burst=30, lifetime=0.5, speed=6,
                                 size=0.15, color="#fff59d")]),
    ] + creatures.templates()}


# ------------------------------------------------------------------------------------------------
# Animation controllers
# ------------------------------------------------------------------------------------------------

def dino_controller():
    params = {p: False for p in ["isRun", "isrun", "speedrun", "isidle", "isBite", "IsBitLoop",
                                 "isthrow", "IsFireAttack", "isdeath", "inwater", "iscom"]}
    states = [
        {"name": "idle", "length": 2.0, "loop": True, "transitions": [
            {"to": "walk", "when": {"isRun": True}, "duration": 0.1},
            {"to": "run", "when": {"speedrun": True}, "duration": 0.1}]},
        {"name": "walk", "length": 1.0, "loop": True, "transitions": [
            {"to": "run", "when": {"speedrun": True}, "duration": 0.1},
            {"to": "idle", "when": {"isRun": False, "speedrun": False}, "duration": 0.1}]},
        {"name": "run", "length": 0.7, "loop": True, "transitions": [
            {"to": "walk", "when": {"speedrun": False, "isRun": True}, "duration": 0.1},
            {"to": "idle", "when": {"speedrun": False, "isRun": False}, "duration": 0.1}]},
        {"name": "bite 0", "length": 0.5, "loop": True, "transitions": [
            {"to": "eat", "when": {"isBite": False, "IsBitLoop": True}},
            {"to": "idle", "when": {"isBite": False, "IsBitLoop": False}}]},
        {"name": "eat", "length": 0.8, "loop": True, "transitions": [
            {"to": "idle", "when": {"IsBitLoop": False, "isthrow": False}}]},
        {"name": "throw", "length": 1.0, "loop": False, "transitions": [
            {"to": "idle", "when": {"isthrow": False}}]},
        {"name": "fire", "length": 1.2, "events": [{"time": 0.3, "op": "AttackEffect"},
                                                   {"time": 0.3, "op": "shakecamera"}],
         "transitions": [{"to": "idle", "exitTime": 1.0}]},
        {"name": "combo", "length": 1.5, "events": [{"time": 0.0, "op": "ComboAttackCamOn"},
                                                    {"time": 1.4, "op": "ComboAttackCamOff"}],
         "transitions": [{"to": "idle", "exitTime": 1.0}]},
        {"name": "roar", "length": 1.5, "events": [{"time": 0.1, "op": "AngerRoarEffect"}],
         "transitions": [{"to": "idle", "exitTime": 1.0}]},
        # Back to idle when a watched video continues the run.
        {"name": "death", "length": 1.5, "loop": False,
         "transitions": [{"to": "idle", "when": {"isdeath": False}}]},
    ]
    anys = [
        {"to": "death", "when": {"isdeath": True}},
        {"to": "bite 0", "when": {"isBite": True, "isdeath": False}},
        {"to": "fire", "when": {"IsFireAttack": True, "isdeath": False}},
        {"to": "throw", "when": {"isthrow": True, "IsBitLoop": False, "isBite": False,
                                 "isdeath": False}},
        {"to": "eat", "when": {"IsBitLoop": True, "isBite": False, "isthrow": False,
                               "isdeath": False}},
        {"to": "combo", "when": {"iscom": True, "isdeath": False}},
        {"to": "roar", "when": {"isidle": True, "isdeath": False}},
    ]
    return {"parameters": params,
            "layers": [{"name": "Base", "defaultState": "idle", "states": states, "anyState": anys}]}


def walker_controller(extra_params=()):
    params = {"isrun": False, "inpain": False}
    for p in extra_params:
        params[p] = False
    return {"parameters": params, "layers": [{"name": "Base", "defaultState": "walk", "states": [
        {"name": "walk", "length": 1.0, "loop": True,
         "transitions": [{"to": "run", "when": {"isrun": True}, "duration": 0.1}]},
        {"name": "run", "length": 0.6, "loop": True,
         "transitions": [{"to": "walk", "when": {"isrun": False}, "duration": 0.1}]},
        {"name": "pain", "length": 0.8, "loop": True}],
        "anyState": [{"to": "pain", "when": {"inpain": True}}]}]}


def soldier_controller():
    return {"parameters": {"startshoot": False, "inpain": False, "isrun": False},
            "layers": [{"name": "Base", "defaultState": "idle", "states": [
                {"name": "idle", "length": 2.0, "loop": True,
                 "transitions": [{"to": "shoot", "when": {"startshoot": True}, "duration": 0.1}]},
                {"name": "shoot", "length": 0.4, "loop": True,
                 "transitions": [{"to": "idle", "when": {"startshoot": False}, "duration": 0.1}]},
                {"name": "pain", "length": 0.8, "loop": True}],
                "anyState": [{"to": "pain", "when": {"inpain": True}}]}]}


# ------------------------------------------------------------------------------------------------
# First scene
# ------------------------------------------------------------------------------------------------

def first_scene():
    return {"version": 1, "objects": [
        ads_scene.ads_object(),
        obj("SceneSwitch", comps=[comp("SceneSwitch_Jelk", time=3)]),
        obj("Splash", layer=L_UI, comps=[comp("Canvas")], children=[
            ui("Background", stretch=True, comps=[comp("Image", color="#1b5e20")]),
            label("Title", "JAWBREAK", (0.5, 0.5), (0, 0), (800, 140), font=96)])]}


# ------------------------------------------------------------------------------------------------
# Output
# ------------------------------------------------------------------------------------------------

def dump(value, indent=0):
    """JSON with one scene object per line group: objects and lists of objects are broken
    over lines, everything else stays on one line, so diffs stay readable."""
    pad = "  " * indent
    if isinstance(value, dict) and ("name" in value or "objects" in value or "templates" in value
                                    or "layers" in value or "states" in value):
        parts = []
        for k, v in value.items():
            if k in ("children", "objects", "templates", "layers", "states") and isinstance(v, list):
                inner = ",\n".join(pad + "    " + dump(x, indent + 2) for x in v)
                parts.append(pad + "  " + json.dumps(k) + ": [\n" + inner + "\n" + pad + "  ]")
            else:
                parts.append(pad + "  " + json.dumps(k) + ": " + json.dumps(v, separators=(", ", ": ")))
        return "{\n" + ",\n".join(parts) + "\n" + pad + "}"
    return json.dumps(value, separators=(", ", ": "))


def generate(scale=1):
    """Returns {relative path: text} of every generated file; scale multiplies each level's
    people, animals, soldiers and cars."""
    ads_scene.init(globals())
    files = {}
    levels = []
    for i, recipe in enumerate(RECIPES):
        lv = Level(i, recipe, scale)
        group = lv.build()
        need = 1.5 * lv.r["kills"] + 4
        if lv.killable() < need:
            raise SystemExit("level %d has %d killable targets, needs %.1f" % (i, lv.killable(), need))
        levels.append(lv)
        files["levels/level_%02d.json" % i] = dump({"version": 1, "templates": [group]}) + "\n"
    files["templates/gameplay.json"] = dump(gameplay_templates()) + "\n"
    files["templates/setpieces.json"] = dump(
        {"version": 1, "templates": [setpieces.cut_scene_template(LG)]}) + "\n"
    files["scenes/gameplay_test.json"] = dump(setpieces.test_screen(LG)) + "\n"
    for lv in levels:
        files["textures/map_%02d.png" % lv.i] = setpieces.map_picture(lv)
    files["templates/ads.json"] = dump(ads_scene.ads_templates()) + "\n"
    files["scenes/gameplay.json"] = dump(gameplay_scene(levels)) + "\n"
    files["scenes/first.json"] = dump(first_scene()) + "\n"
    # The promotion window sits on the first page; the mission panel between the level choice
    # and the loading screen.
    menu.add_first_page_children(lambda: [promo_window(menu.M + "/FirstMenu", anchor=(0, 0.5),
                                                       pos=(214, 60), compact=True)])
    menu.add_menu_children(lambda: [setpieces.mission_panel(
        LG, [r["kills"] for r in RECIPES], root=menu.M, level_menu=menu.M + "/LevelSelection",
        loading=menu.M + "/LoadingScreen")])
    files["scenes/menu.json"] = dump(menu.menu_scene(dinosaur)) + "\n"
    files["templates/menu.json"] = dump(menu.menu_templates()) + "\n"
    files["anim/dino.json"] = json.dumps(dino_controller(), indent=2) + "\n"
    files["anim/person.json"] = json.dumps(walker_controller(), indent=2) + "\n"
    files["anim/animal.json"] = json.dumps(walker_controller(), indent=2) + "\n"
    files["anim/soldier.json"] = json.dumps(soldier_controller(), indent=2) + "\n"
    for rel, controller in creatures.anim_files().items():
        files[rel] = json.dumps(controller, indent=2) + "\n"
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")),
                    help="content folder (default: the source tree's)")
    ap.add_argument("--check", action="store_true",
                    help="compare with the committed files instead of writing them")
    ap.add_argument("--scale", type=int, default=1,
                    help="population factor: people, animals, soldiers and cars of every level "
                         "times this (1, the default, is the committed content; others are for "
                         "benchmarks and go to another --content folder)")
    args = ap.parse_args()
    if args.scale < 1 or args.scale > 64:
        ap.error("--scale must be a whole number from 1 to 64")
    here_content = os.path.normpath(os.path.join(here, "..", "..", "content"))
    if args.scale != 1 and os.path.realpath(args.content) == os.path.realpath(here_content):
        ap.error("a scaled population is not the committed content; give another --content")
    files = generate(args.scale)
    stale = []
    for rel, text in sorted(files.items()):
        path = os.path.join(args.content, rel)
        old = None
        binary = isinstance(text, bytes)
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
            if not binary:
                old = old.decode("utf-8")
        if old == text:
            continue
        if args.check:
            stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(text if binary else text.encode("utf-8"))
            print("wrote", rel)
    if stale:
        print("Generated content differs from the committed files (run tools/levelgen/levelgen.py):")
        for rel in stale:
            print("  " + rel)
        return 1
    return 0


# The scene-building helpers as one namespace for the set-piece module.
LG = sys.modules[__name__]

if __name__ == "__main__":
    sys.exit(main())
