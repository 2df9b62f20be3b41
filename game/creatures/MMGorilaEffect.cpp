/*
 * Answers the attack event by placing a short-lived copy of AttackPrefeb at FirePoint, with a fire
 * sound and a cone effect along the point's forward direction.
 */
#include "game/creatures/MMGorilaEffect.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/EffectsDirector.h"
#include "game/core/Soundscape.h"

namespace jb::game {

void MMGorilaEffect::AttackEffect() {
    const GameObject* fp = FirePoint.get();
    if (!fp) {
        log::error("MMGorilaEffect: " + gameObject().path() + " has no FirePoint");
        return;
    }
    // A failed instantiate gives null and there is nothing to remove later; the sound and the cone
    // still play, since they depend on FirePoint alone.
    if (GameObject* copy = engine().instantiate(AttackPrefeb, fp->position(), fp->rotation()))
        engine().remove(*copy, kAttackObjectSeconds);
    playSfx(engine(), Sfx::Fire, fp->position());
    playFx(engine(), Fx::FireCone, fp->position(), fp->forward());
}

void MMGorilaEffect::describe(TypeBuilder<MMGorilaEffect>& t) {
    t.name("MMGorilaEffect")
        .field("AttackPrefeb", &MMGorilaEffect::AttackPrefeb)
        .field("FirePoint", &MMGorilaEffect::FirePoint)
        .op("AttackEffect", &MMGorilaEffect::AttackEffect)
        .op("ComboAttackCamOn", &MMGorilaEffect::ComboAttackCamOn)
        .op("ComboAttackCamOff", &MMGorilaEffect::ComboAttackCamOff)
        .op("AngerRoarEffect", &MMGorilaEffect::AngerRoarEffect);
}

}  // namespace jb::game
