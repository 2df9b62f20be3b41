/*
 * Turns contacts with the thief's car into throws and damage, and runs the delayed stages of the
 * cut scene. Stages are started through invoke by name, so those strings must match the operations
 * registered in describe. A knock-out schedules ResetTimeScale and timespace, and timespace
 * schedules timespace2. CollisionTask begins a separate chain ending in InstantiateCutScene. Both
 * chains place their copy through placeCutScene.
 */
#include "game/world/PoliceCarChasing.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "game/core/AppState.h"

namespace jb::game {

void PoliceCarChasing::onFrame() {
    findTheif();
}

void PoliceCarChasing::findTheif() {
    GameObject* o = engine().findWithTag("TheifPlayer");
    // Assigned on every search, so the handle is cleared once no tagged car is found.
    CurrentTheif = o != nullptr ? o->getComponent<TheifCarScript>() : nullptr;
}

void PoliceCarChasing::onContactStart(const Collision& other) {
    if (other.gameObject == nullptr || !other.gameObject->compareTag("TheifPlayer")) return;
    // A hit in the physics steps before this car's first frame finds the thief here.
    if (CurrentTheif.isNull()) findTheif();
    // A contact without a RigidBody skips the throws but still does damage.
    auto* body = dynamic_cast<RigidBody*>(other.rigidBody);
    if (body != nullptr) body->addForce(Vec3(0, kHitLift, 0), ForceMode::VelocityChange);
    TheifCarScript* theif = CurrentTheif.get();
    if (theif == nullptr) {
        log::error("PoliceCarChasing: the car tagged \"TheifPlayer\" has no TheifCarScript");
        return;
    }
    theif->DemageTheifHealth(kHitDamage);
    // A car without a health bar stops here whatever its health, so it is never knocked out.
    if (theif->TheifHealthBar.isNull() || theif->health() > 0) return;
    // VelocityChange ignores mass and adds to the first throw, so a knock-out gives 3 + 8 = 11 m/s
    // upward in total.
    if (body != nullptr) body->addForce(Vec3(0, kKnockOutLift, 0), ForceMode::VelocityChange);
    engine().clock().setTimeScale(kSlowMotionScale);
    log::info("Player Health Is 0000");
    // Until this runs the game stays at a fifth of its speed, and the one second before timespace2
    // would last five.
    invoke("ResetTimeScale", kSlowMotionSeconds);
    invoke("timespace", kSlowMotionSeconds);
}

void PoliceCarChasing::timespace() {
    if (GameManager* gm = gamemanager.get()) gm->FadeIn();
    invoke("timespace2", 1.0f);
}

void PoliceCarChasing::timespace2() {
    if (GameManager* gm = gamemanager.get()) {
        gm->CurrentPlayersOff();
        gm->FadeOut();
    }
    // Placed even without a manager; only the fades and the switching off are skipped then.
    placeCutScene(CutScenePlace, Quat(1, 0, 0, 0));
}

void PoliceCarChasing::ResetTimeScale() {
    engine().clock().setTimeScale(1);
}

void PoliceCarChasing::CollisionTask() {
    if (GameObject* o = GlassBreak.get()) o->setActive(false);
    if (GameManager* gm = gamemanager.get()) gm->FadeIn();
    invoke("InstantiateCutScene", 3.0f);
}

void PoliceCarChasing::InstantiateCutScene() {
    if (GameManager* gm = gamemanager.get()) gm->FadeOut();
    log::info("Calling InstantiateAfterTime Calling");
    placeCutScene(SaveColobjPosition, eulerDegrees(SaveColobjRotation));
}

void PoliceCarChasing::placeCutScene(const Vec3& position, const Quat& rotation) {
    const int level = appState(engine()).globalConstant.selectedlevel;
    // The level number indexes the templates from 0: with three configured, 0 to 2 are valid,
    // while -1 and 3 end in the error.
    if (level < 0 || level >= static_cast<int>(CutSceneObj.size())) {
        log::error("PoliceCarChasing: no cut scene for level " + std::to_string(level) + " (" +
                   std::to_string(CutSceneObj.size()) + " configured)");
        return;
    }
    engine().instantiate(CutSceneObj[static_cast<std::size_t>(level)], position, rotation);
}

}  // namespace jb::game
