/*
 * Makes a dead animal subject to physics, shows its blood and schedules its removal. The done_
 * flag limits this to the first enable; calling AnimalDeaths directly skips that check.
 */
#include "game/creatures/AnimalDeath.h"

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb::game {

void AnimalDeath::onEnable() {
    if (done_) return;
    done_ = true;
    AnimalDeaths();
}

void AnimalDeath::AnimalDeaths() {
    GameObject& self = gameObject();
    // An existing body is reused, whereas the capsule below is added on every call.
    if (!self.getComponent<RigidBody>()) self.addComponent<RigidBody>();
    self.addComponent<CapsuleCollider>().radius = kCapsuleRadius;
    if (GameObject* blood = Blood.get())
        blood->setActive(true);
    else
        log::error("AnimalDeath: " + self.path() + " has no Blood");
    engine().remove(self, kRemoveSeconds);
}

void AnimalDeath::describe(TypeBuilder<AnimalDeath>& t) {
    t.name("AnimalDeath")
        .field("Blood", &AnimalDeath::Blood)
        .op("AnimalDeaths", &AnimalDeath::AnimalDeaths);
}

}  // namespace jb::game
