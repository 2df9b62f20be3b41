#include "game/world/ArmyManScript.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "game/core/GameManager.h"
#include "game/world/MoverSteps.h"

namespace jb::game {

void ArmyManScript::Gunoff() {
    if (GameObject* gun = Gun.get()) gun->setActive(false);
}

void ArmyManScript::disarm() {
    Gunoff();
    engine().remove(*this);
}

void ArmyManScript::onStart() {
    GameObject* creature = mover_detail::findCreature(engine());
    // Without a creature the soldier is never armed: anim stays empty and it never shoots.
    if (creature == nullptr) return;
    player = creature->ref();
    armed_ = true;
    anim = gameObject().getComponentInChildren<Animator>();
    if (!anim)
        log::warning("ArmyManScript on '" + gameObject().path() +
                     "' has no Animator; it shoots without the animation");
}

// The physics layer reports the first step of an overlap as an enter and the later ones as
// stays; the soldier shoots in every one of them, so the damage is one shot per physics step
// that the creature spends inside the zone.
void ArmyManScript::onTriggerEnter(GameObject& other) {
    shoot(other);
}

void ArmyManScript::onTriggerStay(GameObject& other) {
    shoot(other);
}

void ArmyManScript::onTriggerLeave(GameObject& other) {
    if (!other.compareTag(mover_detail::kPlayerTag)) return;
    if (Animator* a = anim.get()) a->setBool("startshoot", false);
    if (GameObject* fx = fireeffect.get()) fx->setActive(false);
}

void ArmyManScript::shoot(GameObject& other) {
    if (!other.compareTag(mover_detail::kPlayerTag)) return;
    if (!armed_) return;
    if (Animator* a = anim.get()) a->setBool("startshoot", true);
    if (GameObject* aim = player.get()) gameObject().lookAt(aim->position());
    if (GameObject* fx = fireeffect.get()) fx->setActive(true);
    if (GameManager* gm = GameManager::instance(engine())) {
        gm->DamageHealthOnShoot();
    } else if (!warnedNoManager_) {
        warnedNoManager_ = true;
        log::error("ArmyManScript on '" + gameObject().path() +
                   "': no GameManager in the scene; its shots do no damage");
    }
}

}  // namespace jb::game
