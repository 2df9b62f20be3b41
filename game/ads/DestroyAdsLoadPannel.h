#pragma once
// DestroyAdsLoadPannel: on the loading overlay's template; whenever its object is enabled, the
// object removes itself 0.3 seconds later, counted in real time so that an overlay shown while
// the game clock is stopped (pause, level end) still goes away.

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class DestroyAdsLoadPannel : public Behaviour {
public:
    static constexpr float kLifetimeSeconds = 0.3f;

    void onEnable() override;

    static void describe(TypeBuilder<DestroyAdsLoadPannel>& t) { t.name("DestroyAdsLoadPannel"); }
};

}  // namespace jb::game
