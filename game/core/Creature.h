#pragma once
// The typed seams between the level controller, the world actors and the creatures.
//
// Core names what it needs from the player's creature (Creature) and what a creature does to
// the actors it seizes (Walker, Soldier); the creature controllers and the world actors
// implement these next to their Behaviour base. Calls by operation name remain for scene
// bindings and animation events only.

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace jb {
class Engine;
}

namespace jb::game {

/// The on-screen controls a creature reads. The level controller shows only these, and the
/// keys bound to a control press it only while it is shown (Controls.h).
struct CreatureControls {
    /// The touch layer's first zone, the fire-attack button (key H).
    bool fire = false;
    /// The touch layer's buttons that emulate key C (a held bite).
    bool bite = false;
    /// The HUD's run button (the sprint toggle).
    bool run = false;
    /// The HUD's roar button.
    bool roar = false;
};

/// The player's creature as the level controller and the world actors see it. Implemented by
/// every creature controller, which records itself with setCurrentCreature on its first
/// activation.
class Creature {
public:
    virtual ~Creature() = default;
    /// The controls this creature reads; the others are hidden while it plays. A creature that
    /// does not say keeps every control the scene has.
    virtual CreatureControls controls() const { return {true, true, true, true}; }
    /// The end-of-run pose when health runs out: the controls go, the creature stops.
    virtual void playDeath() = 0;
    /// Undoes playDeath when a watched video continues the run: up from the death pose, the
    /// play camera and the controls back, moving at its usual speed.
    virtual void revive() {}
    /// The level-complete pose, told once when the level is won. A creature with such a pose
    /// starts it through its animation state machine, whose pose state calls the pose
    /// operation; a creature without one keeps this default and does nothing.
    virtual void playLevelComplete() {}
    /// Flips the sprint toggle; false (and nothing changes) for a creature without a sprint.
    virtual bool toggleSprint() = 0;
    /// The controller as a component: its object is what movers watch and soldiers aim at.
    virtual Component& creatureComponent() = 0;

protected:
    Creature() = default;
    Creature(const Creature&) = default;
    Creature& operator=(const Creature&) = default;
};

/// An actor moving along waypoints (pedestrian, animal, swimmer). A creature that seizes it
/// stops it for good.
class Walker {
public:
    virtual ~Walker() = default;
    /// Stops the actor where it is; its mover takes no further step.
    virtual void stopWalking() = 0;

protected:
    Walker() = default;
    Walker(const Walker&) = default;
    Walker& operator=(const Walker&) = default;
};

/// A soldier that a creature bites: it hides its gun and never shoots again.
class Soldier {
public:
    virtual ~Soldier() = default;
    /// Hides the gun and takes the shooting behaviour off the soldier (at the end of the step).
    virtual void disarm() = 0;

protected:
    Soldier() = default;
    Soldier(const Soldier&) = default;
    Soldier& operator=(const Soldier&) = default;
};

/// The first component of o that implements the seam I, or null.
template <class I>
I* seamOf(const GameObject& o) {
    for (const auto& c : o.components())
        if (auto* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

/// Records c as the scene's creature (the most recently activated one wins).
void setCurrentCreature(Engine& engine, Creature& c);
/// The scene's creature: the recorded one while it is active and enabled, else the first
/// active creature found in the scene; null when there is none.
Creature* currentCreature(Engine& engine);
/// The object of currentCreature, or null.
GameObject* currentCreatureObject(Engine& engine);

}  // namespace jb::game
