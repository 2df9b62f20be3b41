#include "game/app/BuildList.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioComponents.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/serial/SceneFile.h"
#include "engine/ui/UiComponents.h"
#include "game/app/ObjectActivator.h"
#include "game/core/AppState.h"
#include "game/core/SceneSwitch_Jelk.h"

#include "game/achievements/Register.h"
#include "game/ads/Register.h"
#include "game/camera/Register.h"
#include "game/core/Register.h"
#include "game/creatures/Register.h"
#include "game/menus/Register.h"
#include "game/promo/Register.h"
#include "game/world/Register.h"

namespace jb::game {

namespace {

// The gameplay scene holds every level's group under /Levels, and GameManager shows the
// selected one only: the others are loaded as bare objects, so a load parses and builds one
// level (the level files of the others are not read in full). A selection out of range builds
// them all, as GameManager then reports it.
SceneLoadOptions gameplayLoadOptions(Engine& engine) {
    SceneLoadOptions options;
    const int selected = appState(engine).globalConstant.selectedlevel;
    if (selected < 0 || selected >= kLevelCount) return options;
    for (int level = 0; level < kLevelCount; ++level) {
        if (level == selected) continue;
        std::string name = std::to_string(level);
        if (name.size() < 2) name.insert(0, "0");
        options.unbuilt.push_back("/Levels/Level_" + name);
    }
    return options;
}

}  // namespace

void addBuildList(Engine& engine, const std::string& contentDir) {
    const std::string scenes = contentDir + "/scenes/";
    engine.addScene({"First", {}, jsonSceneBuilder(scenes + "first.json")});
    engine.addScene({"Menu", {"Vexa_Menu", "Vexa_Menu1"}, jsonSceneBuilder(scenes + "menu.json")});
    engine.addScene({"Gameplay",
                     {"GamePlay"},
                     jsonSceneBuilder(scenes + "gameplay.json", gameplayLoadOptions)});
    // A developer's screen, reached with --scene GamePlayTest: the test panel buttons, the
    // watch-to-continue countdown and the frame-time read-out.
    engine.addScene({"GamePlayTest", {}, jsonSceneBuilder(scenes + "gameplay_test.json")});
}

void registerGameComponents() {
    // The registry is process-wide and only grows, so one pass serves every app the process
    // makes (tests and the fuzzer make thousands).
    static const bool registered = [] {
        registerPhysicsComponents();
        registerAnimComponents();
        registerInputComponents();
        registerUiComponents();
        registerAudioComponents();
        registerRenderComponents();
        registerComponent<SceneSwitch_Jelk>();
        registerComponent<ObjectActivator>();
        registerCoreGameComponents();
        registerCreatureComponents();
        registerWorldComponents();
        registerCameraComponents();
        registerPromoComponents();
        registerMenuComponents();
        registerAchievementComponents();
        registerAdsComponents();
        return true;
    }();
    (void)registered;
}

}  // namespace jb::game
