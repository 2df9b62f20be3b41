/*
 * Reports hits on the tagged player car to the level controller as damage, and runs a screen fade
 * whose first step schedules the second.
 */
#include "game/world/AIPoliceChasing.h"

#include "engine/base/Log.h"
#include "engine/scene/Collision.h"

namespace jb::game {

void AIPoliceChasing::onContactStart(const Collision& other) {
    if (other.gameObject == nullptr || !other.gameObject->compareTag("EscPlayer")) return;
    log::info("AIPolice Hit ESCPlayer");
    if (GameManager* gm = gamemanager.get()) gm->DemageEscPlayerHealth(kHitDamage);
}

void AIPoliceChasing::timespace() {
    if (GameManager* gm = gamemanager.get()) gm->FadeIn();
    // The string must stay equal to the operation name registered in describe.
    invoke("timespace2", 1.0f);
}

void AIPoliceChasing::timespace2() {
    if (GameManager* gm = gamemanager.get()) gm->FadeOut();
}

void AIPoliceChasing::ResetTimeScale() {
    engine().clock().setTimeScale(1);
}

}  // namespace jb::game
