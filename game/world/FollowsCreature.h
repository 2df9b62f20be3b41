#pragma once
// FollowsCreature: keeps its object's MoveStreture pointed at the creature of this level run, so
// a set-piece vehicle follows whichever creature the player chose (the scene can only name one
// of them).
//
// It follows only while the level controller's run is on (GameManager::runOn: the objective
// confirmed, no start countdown holding the run, not over); otherwise the mover has no target
// and the vehicle stands. With a `wakeRadius` above 0 the vehicle waits where it stands until the
// creature first comes that close, and follows from then on.

#include "engine/scene/Engine.h"

namespace jb::game {

class FollowsCreature : public Behaviour {
public:
    /// Ground distance at which a waiting vehicle sets off after the creature; 0: it follows
    /// from the start of the run.
    float wakeRadius = 0;

    /// The vehicle has set off (always, with no wake radius).
    bool awake() const { return woken_ || wakeRadius <= 0; }

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<FollowsCreature>& t) {
        t.name("FollowsCreature").field("wakeRadius", &FollowsCreature::wakeRadius);
    }

private:
    void aim();
    bool woken_ = false;
};

}  // namespace jb::game
