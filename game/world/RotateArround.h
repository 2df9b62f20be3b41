#pragma once
// RotateArround: circles its object around RotatingObj's position, about RotatingObj's own up
// axis, at 50 degrees per second of game time (position and orientation both turn).

#include "engine/scene/Engine.h"

namespace jb::game {

class RotateArround : public Behaviour {
public:
    static constexpr float kDegreesPerSecond = 50.0f;

    Ref<GameObject> RotatingObj;

    void onFrame() override;

    static void describe(TypeBuilder<RotateArround>& t) {
        t.name("RotateArround").field("RotatingObj", &RotateArround::RotatingObj);
    }
};

}  // namespace jb::game
