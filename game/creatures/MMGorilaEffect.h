#pragma once
// MMGorilaEffect: receives the creature animation events of a model that only has an attack
// object. AttackEffect spawns AttackPrefeb at FirePoint (removed 2 s later); the camera events
// are accepted and deliberately do nothing, so the shared animation controller's events resolve
// on this model without warnings.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class MMGorilaEffect : public Behaviour {
public:
    TemplateRef AttackPrefeb;
    Ref<GameObject> FirePoint;

    static constexpr float kAttackObjectSeconds = 2;

    void AttackEffect();
    void ComboAttackCamOn() {}
    void ComboAttackCamOff() {}
    void AngerRoarEffect() {}

    static void describe(TypeBuilder<MMGorilaEffect>& t);
};

}  // namespace jb::game
