#pragma once
// CamRotation: orbits its object about the vertical axis through `RotatingTarget` at a constant
// 45 degrees per second of frame time (the menu backdrop's slow turn).

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class CamRotation : public Behaviour {
public:
    static constexpr float kDegreesPerSecond = 45;

    /// The object orbited.
    Ref<GameObject> RotatingTarget;

    void onFrame() override;

    static void describe(TypeBuilder<CamRotation>& t) {
        t.name("CamRotation").field("RotatingTarget", &CamRotation::RotatingTarget);
    }
};

}  // namespace jb::game
