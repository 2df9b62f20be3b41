#pragma once
// The first scene's timed switch to the menu scene.

#include "engine/scene/Engine.h"

namespace jb::game {

class SceneSwitch_Jelk : public Behaviour {
public:
    /// Seconds before the switch.
    int time = 0;

    void onStart() override;
    /// Loads the scene with build index 1.
    void Switch();

    static void describe(TypeBuilder<SceneSwitch_Jelk>& t) {
        t.name("SceneSwitch_Jelk")
            .field("time", &SceneSwitch_Jelk::time)
            .op("Switch", &SceneSwitch_Jelk::Switch);
    }
};

}  // namespace jb::game
