#pragma once
// CarRotate: turns its object by 1 degree about its own vertical axis every frame (a turntable;
// the amount is per frame, not per second).

#include "engine/scene/Engine.h"

namespace jb::game {

class CarRotate : public Behaviour {
public:
    static constexpr float kDegreesPerFrame = 1.0f;

    void onFrame() override;

    static void describe(TypeBuilder<CarRotate>& t) { t.name("CarRotate"); }
};

}  // namespace jb::game
