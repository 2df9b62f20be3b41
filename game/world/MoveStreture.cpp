/*
 * Moves the object along the straight line to its target each frame, leaving its rotation alone.
 */
#include "game/world/MoveStreture.h"

#include <glm/geometric.hpp>

namespace jb::game {

void MoveStreture::onFrame() {
    const GameObject* to = target.get();
    if (to == nullptr) return;
    const Vec3 from = gameObject().position();
    const Vec3 goal = to->position();
    const Vec3 d = goal - from;
    const float dist = glm::length(d);
    const float step = speed * clock().deltaTime();
    // At distance 5 with a step of 2 the object covers 2/5 of d; at distance 1 it lands on the
    // goal.
    if (dist <= step || dist == 0) {
        gameObject().setPosition(goal);
        return;
    }
    gameObject().setPosition(from + d * (step / dist));
}

}  // namespace jb::game
