#pragma once
// MoveStreture: glides its object straight toward a target's position every frame, at most
// `speed` units per second of game time, and follows it if it moves. It stops `stopDistance`
// short of the target (exactly on it with 0, never overshooting), and while it is already that
// close or closer it does not move at all: a mover never closes in on what it keeps clear of.

#include "engine/scene/Engine.h"

namespace jb::game {

class MoveStreture : public Behaviour {
public:
    Ref<GameObject> target;
    /// Units per second.
    float speed = 0;
    /// Distance kept from the target's position, in units (0: stop on it). Negative or
    /// non-finite values count as 0.
    float stopDistance = 0;

    void onFrame() override;

    static void describe(TypeBuilder<MoveStreture>& t) {
        t.name("MoveStreture")
            .field("target", &MoveStreture::target)
            .field("speed", &MoveStreture::speed)
            .field("stopDistance", &MoveStreture::stopDistance);
    }
};

}  // namespace jb::game
