#pragma once
// coinrotate: a spinning pick-up. Every frame turns its object by the three angles (degrees per
// frame) about its own x, y and z axes.

#include "engine/scene/Engine.h"

namespace jb::game {

class coinrotate : public Behaviour {
public:
    float Rotationxaxis = 0;
    float Rotationyaxis = 0;
    float Rotationzaxis = 0;

    void onFrame() override;

    static void describe(TypeBuilder<coinrotate>& t) {
        t.name("coinrotate")
            .field("Rotationxaxis", &coinrotate::Rotationxaxis)
            .field("Rotationyaxis", &coinrotate::Rotationyaxis)
            .field("Rotationzaxis", &coinrotate::Rotationzaxis);
    }
};

}  // namespace jb::game
