#pragma once
// FlickeringLight: blinks its object's lens flare, switching it every 0.3 s of game time from
// on to off or off to on, whatever its state at start.

#include "engine/render/Effects.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class FlickeringLight : public Behaviour {
public:
    static constexpr float kBlinkSeconds = 0.3f;

    void onStart() override;

    static void describe(TypeBuilder<FlickeringLight>& t) { t.name("FlickeringLight"); }

private:
    Routine blink();
    Ref<LensFlare> flare_;
};

}  // namespace jb::game
