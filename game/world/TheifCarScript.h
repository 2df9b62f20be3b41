#pragma once
// TheifCarScript: the thief's car of a police chase (tagged "TheifPlayer"). Its health is the
// fill of a bar image, full (1) at start; police hits lower it (PoliceCarChasing). The fill is a
// 32-bit float lowered by 0.2 per hit, so five hits leave a tiny positive residue and the sixth
// empties it.

#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"

namespace jb::game {

class TheifCarScript : public Behaviour {
public:
    /// The health bar, drawn as a fill from 1 (full) down to 0.
    Ref<Image> TheifHealthBar;
    /// The level controller, found at start as the object tagged "GameManager".
    Ref<GameManager> gm;

    void onStart() override;

    /// A police hit: logs it and lowers the bar's fill by demage.
    void DemageTheifHealth(float demage);
    /// The bar's fill; 0 without a bar.
    float health() const;
    /// White fade in, then timespace2 1 s of game time later.
    void timespace();
    /// White fade out.
    void timespace2();

    static void describe(TypeBuilder<TheifCarScript>& t) {
        t.name("TheifCarScript")
            .field("TheifHealthBar", &TheifCarScript::TheifHealthBar)
            .op("DemageTheifHealth", &TheifCarScript::DemageTheifHealth)
            .op("timespace", &TheifCarScript::timespace)
            .op("timespace2", &TheifCarScript::timespace2);
    }
};

}  // namespace jb::game
