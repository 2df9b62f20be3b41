#pragma once
// MoveStreture: glides its object straight toward a target's position every frame, at most
// `speed` units per second of game time, stopping exactly on it (and following it if it moves).

#include "engine/scene/Engine.h"

namespace jb::game {

class MoveStreture : public Behaviour {
public:
    Ref<GameObject> target;
    /// Units per second.
    float speed = 0;

    void onFrame() override;

    static void describe(TypeBuilder<MoveStreture>& t) {
        t.name("MoveStreture")
            .field("target", &MoveStreture::target)
            .field("speed", &MoveStreture::speed);
    }
};

}  // namespace jb::game
