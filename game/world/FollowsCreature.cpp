/*
 * Steers the MoveStreture on the same object by rewriting its target and stop distance at start
 * and every frame. aim() clears the target while there is no creature, the run is not on or the
 * vehicle has not woken. Otherwise it sets the target and recomputes the distance from the
 * creature's current colliders and scale.
 */
#include "game/world/FollowsCreature.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "game/core/Creature.h"
#include "game/core/GameManager.h"
#include "game/world/MoveStreture.h"

namespace jb::game {

namespace {

// NaN, infinite and negative values count as 0, so none can spoil or shrink the gap.
float finiteOrZero(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

}  // namespace

float FollowsCreature::creatureReach(const GameObject& creature) {
    const Vec3 s = glm::abs(creature.lossyScale());
    float reach = 0;
    for (const Collider* c : creature.getComponents<Collider>()) {
        if (!c->enabled() || c->isTrigger) continue;
        const ColliderShape shape = c->shape();
        // Ground half-extents of the shape about its centre, in the object's axes.
        Vec3 half{0};
        switch (shape.kind) {
            case ColliderShape::Kind::Box:
                half = shape.size * 0.5f;
                break;
            case ColliderShape::Kind::Sphere:
                half = Vec3(shape.radius);
                break;
            case ColliderShape::Kind::Capsule:
                half = Vec3(shape.radius);
                // Direction 1 is the upright y axis, where height adds nothing to the ground
                // reach.
                if (shape.direction != 1)
                    half[shape.direction] = std::max(shape.radius, shape.height * 0.5f);
                break;
        }
        // The far corner bounds the shape from every side: a box with centre x 1, size 4 by 8 and
        // scale 2 gives 6 and 8, so a reach of 10.
        const float x = (std::abs(shape.center.x) + std::abs(half.x)) * s.x;
        const float z = (std::abs(shape.center.z) + std::abs(half.z)) * s.z;
        reach = std::max(reach, std::hypot(x, z));
    }
    return finiteOrZero(reach);
}

float FollowsCreature::gap(const GameObject& creature) const {
    return creatureReach(creature) + finiteOrZero(bodyRadius) + finiteOrZero(margin);
}

// The mover's scene target would have it move before the first frame step of this component.
void FollowsCreature::onStart() {
    aim();
}

void FollowsCreature::onFrame() {
    aim();
}

void FollowsCreature::aim() {
    auto* mover = gameObject().getComponent<MoveStreture>();
    if (mover == nullptr) return;
    const GameManager* gm = GameManager::instance(engine());
    GameObject* creature = currentCreatureObject(engine());
    if (creature == nullptr || gm == nullptr || !gm->runOn()) {
        mover->target = Ref<GameObject>();
        return;
    }
    // woken_ is not cleared here, so a creature that moves off again is still followed; height is
    // ignored.
    if (!awake()) {
        Vec3 d = creature->position() - gameObject().position();
        d.y = 0;
        woken_ = glm::length(d) <= wakeRadius;
    }
    if (!awake()) {
        mover->target = Ref<GameObject>();
        return;
    }
    if (mover->target.get() != creature) mover->target = creature->ref();
    mover->stopDistance = gap(*creature);
}

}  // namespace jb::game
