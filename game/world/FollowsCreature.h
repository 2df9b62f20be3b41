#pragma once
// FollowsCreature: keeps its object's MoveStreture pointed at the creature of this level run, so
// a set-piece vehicle follows whichever creature the player chose (the scene can only name one
// of them).
//
// It follows only while the level controller's run is on (GameManager::runOn: the objective
// confirmed, no start countdown holding the run, not over); otherwise the mover has no target
// and the vehicle stands. With a `wakeRadius` above 0 the vehicle waits where it stands until the
// creature first comes that close, and follows from then on.
//
// The vehicle keeps clear of the creature: the mover stops gap() short of it, the ground reach
// of the creature's body (creatureReach) plus the vehicle's `bodyRadius` plus `margin`, so the
// two bodies never overlap from any side, whatever the creature's size and scale; a vehicle
// already that close does not move.

#include "engine/scene/Engine.h"

namespace jb::game {

class FollowsCreature : public Behaviour {
public:
    /// Ground distance at which a waiting vehicle sets off after the creature; 0: it follows
    /// from the start of the run.
    float wakeRadius = 0;
    /// Ground radius of the vehicle's own body about its position, in metres.
    float bodyRadius = 0;
    /// Room left between the two bodies, in metres.
    float margin = 1;

    /// The vehicle has set off (always, with no wake radius).
    bool awake() const { return woken_ || wakeRadius <= 0; }
    /// Distance the vehicle keeps from this creature's position.
    float gap(const GameObject& creature) const;
    /// Ground distance from a creature's position to the farthest point of its solid colliders
    /// (at its current world scale); 0 without any.
    static float creatureReach(const GameObject& creature);

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<FollowsCreature>& t) {
        t.name("FollowsCreature")
            .field("wakeRadius", &FollowsCreature::wakeRadius)
            .field("bodyRadius", &FollowsCreature::bodyRadius)
            .field("margin", &FollowsCreature::margin);
    }

private:
    void aim();
    bool woken_ = false;
};

}  // namespace jb::game
