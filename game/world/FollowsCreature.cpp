#include "game/world/FollowsCreature.h"

#include <glm/geometric.hpp>

#include "game/core/Creature.h"
#include "game/core/GameManager.h"
#include "game/world/MoveStreture.h"

namespace jb::game {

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
}

}  // namespace jb::game
