"""The playable creatures, in the one order the game uses for them.

The index of an entry is its creature number: the saved "currentGun", the owned-creature list and
the creature store's carousel all count in this order, and the gameplay scene's MainPlayers list
and the menu scene's showcase models are generated from it. Creature 0 is owned from the start.
"""

# (object name in the gameplay scene, controller component, display-name string key, price in gold)
CREATURES = [
    ("Dinosaur", "DinoSaurController", "creature.dinosaur", 0),
    ("Crocodile", "CrocodileController", "creature.crocodile", 1500),
    ("Snake", "SnakeController", "creature.snake", 3000),
    ("Dinosaur2", "DinoControllerScript", "creature.dinosaur2", 5000),
]


def names():
    return [c[0] for c in CREATURES]
