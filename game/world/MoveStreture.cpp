/*
 * Moves the object along the straight line to its target by one capped step per frame, landing
 * exactly on the goal or on the stop radius.
 */
#include "game/world/MoveStreture.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace jb::game {

void MoveStreture::onFrame() {
    const GameObject* to = target.get();
    if (to == nullptr) return;
    const Vec3 from = gameObject().position();
    const Vec3 goal = to->position();
    const Vec3 d = goal - from;
    const float dist = glm::length(d);
    const float keep = std::isfinite(stopDistance) && stopDistance > 0 ? stopDistance : 0.0f;
    if (keep > 0) {
        if (dist <= keep) return;
        // The cap at dist - keep prevents crossing the radius: dist 10, keep 8 and a 3-unit step
        // move 2.
        const float step = std::min(speed * clock().deltaTime(), dist - keep);
        gameObject().setPosition(from + d * (step / dist));
        return;
    }
    const float step = speed * clock().deltaTime();
    if (dist <= step || dist == 0) {
        gameObject().setPosition(goal);
        return;
    }
    gameObject().setPosition(from + d * (step / dist));
}

}  // namespace jb::game
