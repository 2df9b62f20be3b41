/*
 * Schedules one delayed call at start, which then loads the menu scene.
 */
#include "game/core/SceneSwitch_Jelk.h"

#include "game/core/BuildIndex.h"

namespace jb::game {

void SceneSwitch_Jelk::onStart() {
    invoke("Switch", static_cast<float>(time));
}

void SceneSwitch_Jelk::Switch() {
    engine().loadScene(kMenuSceneIndex);
}

}  // namespace jb::game
