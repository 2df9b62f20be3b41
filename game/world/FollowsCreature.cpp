/*
 * Looks up the mover and the running creature every frame and writes the target only when it
 * differs, so a creature that appears later is still picked up.
 */
#include "game/world/FollowsCreature.h"

#include "game/core/Creature.h"
#include "game/world/MoveStreture.h"

namespace jb::game {

void FollowsCreature::onFrame() {
    auto* mover = gameObject().getComponent<MoveStreture>();
    GameObject* creature = currentCreatureObject(engine());
    if (mover == nullptr || creature == nullptr || mover->target.get() == creature) return;
    mover->target = creature->ref();
}

}  // namespace jb::game
