#pragma once
// LevelBounds: the edge of a level's map. It keeps the player's creature inside the map and
// removes the level's bodies that leave it.
//
// The creature is moved by its transform and its body is kinematic, so no collider can stop it:
// a wall would only report a contact while the creature walks through it. Instead, after every
// frame step (when the creature has moved) its position is held inside the rectangle of
// `halfSize` around this object, on the ground plane; its height is left alone.
//
// Bodies of the level are removed once they have left the map. Watched are the objects under
// `level` that carry a rigid body when the level starts (actors, vehicles, a person's ragdoll
// model, which stay watched after they are carried off or let go) and the props and trees,
// which get a body when they are struck. A body has left the map when it is past the creature's
// rectangle by more than `edgeMargin` or more than `fallDepth` below this object. A thrown prop or
// ragdoll that flies off the ground is therefore taken away instead of falling for ever. A few
// bodies are looked at per physics step, in turn, so the cost per step does not grow with the
// population.
//
// SCENE CONTRACT (what the level content provides)
// - One object per level group, at the centre of the map on the ground, carrying this
//   component; `level` = the level group's root.
// - The creature is found once at start as the scene's running creature controller's object.

#include <cstddef>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class LevelBounds : public Behaviour {
public:
    /// Bodies looked at per physics step.
    static constexpr std::size_t kChecksPerStep = 16;

    // --- Scene fields ---------------------------------------------------------------------------
    /// Half the size of the creature's area along world x and z, units, around this object.
    Vec2 halfSize{50, 50};
    /// How far past the creature's area a body may go before it has left the map, units.
    float edgeMargin = 20;
    /// How far below this object a body may fall before it has left the map, units.
    float fallDepth = 10;
    /// The level group whose bodies are watched.
    Ref<GameObject> level;

    // --- Runtime state --------------------------------------------------------------------------
    /// The player's creature, found at start.
    Ref<GameObject> creature;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onStart() override;
    void onPhysicsStep() override;
    void onLateFrame() override;

    // --- Operations -----------------------------------------------------------------------------
    /// Moves o back inside the creature's area (ground plane only); true when it was outside.
    bool keepInside(GameObject& o) const;
    /// True when a world point lies outside the map (past the edge margin or below the floor).
    bool hasLeft(const Vec3& p) const;
    /// Looks at every watched body at once (tests; the physics step looks at a few per step).
    void checkAll();
    /// Number of bodies being watched.
    std::size_t watchedCount() const { return watch_.size(); }

    static void describe(TypeBuilder<LevelBounds>& t) {
        t.name("LevelBounds")
            .field("halfSize", &LevelBounds::halfSize)
            .field("edgeMargin", &LevelBounds::edgeMargin)
            .field("fallDepth", &LevelBounds::fallDepth)
            .field("level", &LevelBounds::level)
            .field("creature", &LevelBounds::creature);
    }

private:
    void collect(GameObject& o);
    /// Removes the watched object at index i when it has left the map; false when the entry is
    /// gone (removed, or no longer there) and should be dropped.
    bool check(std::size_t i);

    std::vector<Ref<GameObject>> watch_;
    std::size_t cursor_ = 0;
};

}  // namespace jb::game
