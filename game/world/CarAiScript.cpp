/*
 * Steers towards the current target each frame; entering a trigger passes target to the shared
 * waypoint step, which can replace it.
 */
#include "game/world/CarAiScript.h"

#include "engine/scene/Engine.h"
#include "game/world/MoverSteps.h"

namespace jb::game {

void CarAiScript::onFrame() {
    GameObject* goal = target.get();
    // Without a target the car stays put.
    if (goal == nullptr) return;
    mover_detail::faceAndMove(gameObject(), *goal, speed, clock().deltaTime());
}

void CarAiScript::onTriggerEnter(GameObject& other) {
    mover_detail::takeNextPoint(other, target, warnedBadWaypoint_);
}

}  // namespace jb::game
