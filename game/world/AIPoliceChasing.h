#pragma once
// AIPoliceChasing: a police car chasing the escaping player car. Each first touch of a body
// tagged "EscPlayer" is logged and reported to the level controller as 0.3 damage.

#include "engine/scene/Engine.h"
#include "game/core/GameManager.h"

namespace jb::game {

class AIPoliceChasing : public Behaviour {
public:
    static constexpr float kHitDamage = 0.3f;

    Ref<GameManager> gamemanager;

    void onContactStart(const Collision& other) override;

    /// White fade in, then timespace2 1 s of game time later.
    void timespace();
    /// White fade out.
    void timespace2();
    void ResetTimeScale();

    static void describe(TypeBuilder<AIPoliceChasing>& t) {
        t.name("AIPoliceChasing")
            .field("gamemanager", &AIPoliceChasing::gamemanager)
            .op("timespace", &AIPoliceChasing::timespace)
            .op("timespace2", &AIPoliceChasing::timespace2)
            .op("ResetTimeScale", &AIPoliceChasing::ResetTimeScale);
    }
};

}  // namespace jb::game
