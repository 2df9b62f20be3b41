/*
 * Defines the scene list and the component types that scenes can use. Scenes are loaded by
 * position, so the order of the addScene calls must agree with kFirstSceneIndex and
 * kMenuSceneIndex.
 */
#include "game/core/BuildList.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioComponents.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/serial/SceneFile.h"
#include "engine/ui/UiComponents.h"
#include "game/core/SceneSwitch_Jelk.h"

namespace jb::game {

void addBuildList(Engine& engine, const std::string& contentDir) {
    // With contentDir "data", the menu is read from "data/scenes/menu.json"; contentDir therefore
    // needs no trailing slash.
    const std::string scenes = contentDir + "/scenes/";
    engine.addScene({"First", {}, jsonSceneBuilder(scenes + "first.json")});
    engine.addScene({"Menu", {"Vexa_Menu", "Vexa_Menu1"}, jsonSceneBuilder(scenes + "menu.json")});
    engine.addScene({"Gameplay", {"GamePlay"}, jsonSceneBuilder(scenes + "gameplay.json")});
}

void registerGameComponents() {
    registerPhysicsComponents();
    registerAnimComponents();
    registerInputComponents();
    registerUiComponents();
    registerAudioComponents();
    registerComponent<SceneSwitch_Jelk>();
}

}  // namespace jb::game
