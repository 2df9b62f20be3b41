/*
 * Switches a body from animation to physics once, on its first enable, and schedules its removal.
 * onEnable() adds the blood effect and hands the rest to DisableRagdoll(), which can also be
 * called directly and then bypasses the done_ check.
 */
#include "game/creatures/ActiveRagdoll.h"

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/EffectsDirector.h"

namespace jb::game {

void ActiveRagdoll::onEnable() {
    if (done_) return;
    // Set before the work so that disabling and enabling the body again neither bleeds twice nor
    // schedules a second removal.
    done_ = true;
    playFx(engine(), Fx::Blood, gameObject().position());
    DisableRagdoll(true);
}

void ActiveRagdoll::DisableRagdoll(bool active) {
    if (GameObject* root = playerRoot.get()) {
        // Inactive bones are left as they are.
        for (RigidBody* b : root->getComponentsInChildren<RigidBody>()) b->isKinematic = !active;
        for (Collider* c : root->getComponentsInChildren<Collider>()) c->setEnabled(active);
    } else {
        log::error("ActiveRagdoll: " + gameObject().path() + " has no playerRoot");
    }
    if (GameObject* sound = DeathSound.get())
        sound->setActive(true);
    else
        log::error("ActiveRagdoll: " + gameObject().path() + " has no DeathSound");
    // Reached even when playerRoot or DeathSound is missing, so a badly set up body still goes
    // away.
    engine().remove(gameObject(), kRemoveSeconds);
}

void ActiveRagdoll::describe(TypeBuilder<ActiveRagdoll>& t) {
    t.name("ActiveRagdoll")
        .field("playerRoot", &ActiveRagdoll::playerRoot)
        .field("DeathSound", &ActiveRagdoll::DeathSound)
        .op("DisableRagdoll", &ActiveRagdoll::DisableRagdoll);
}

}  // namespace jb::game
