#pragma once
// NextAiPointAssign: one waypoint of a mover chain.
//
// SCENE CONTRACT (what the level content provides)
// - Object: tag "AiPoint"; a trigger collider (any shape, isTrigger true) on the same object, no
//   RigidBody; this component with `nextPoint` set to the next waypoint's object. Chains should
//   loop (close every chain): a waypoint with an empty `nextPoint` strands every mover that
//   reaches it.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class NextAiPointAssign : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------------
    /// The waypoint to head for after this one (may be empty: the chain ends here).
    Ref<GameObject> nextPoint;

    // --- Operations -----------------------------------------------------------------------------
    /// The `NextPoint` property: reads and writes `nextPoint`.
    Ref<GameObject> NextPoint() const { return nextPoint; }
    void NextPoint(Ref<GameObject> point) { nextPoint = point; }

    static void describe(TypeBuilder<NextAiPointAssign>& t) {
        t.name("NextAiPointAssign").field("nextPoint", &NextAiPointAssign::nextPoint);
    }
};

}  // namespace jb::game
