#pragma once
// A fresh app run over a small content folder written for these tests: an empty first scene, a
// menu scene with one marker object, and a gameplay scene holding a GameManager wired to a HUD,
// two creatures, 21 spawn points and 21 level groups (the shape of the real gameplay scene).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "engine/audio/AudioSystem.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

namespace jb::game::testing {

inline constexpr float kFrame = 0.02f;
/// The scene's own target count, kept for a level without a table row.
inline constexpr int kSceneTargets = 9;

inline std::string spawnPosition(int i) {
    return "[" + std::to_string(i * 10) + ", 0, " + std::to_string(-i) + "]";
}

inline std::string gameplaySceneJson() {
    std::string spawns, levels, spawnRefs, levelRefs;
    for (int i = 0; i < GameManager::kLevelCount; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) {
            spawns += ",";
            levels += ",";
            spawnRefs += ",";
            levelRefs += ",";
        }
        spawns += R"({"name": "Spawn)" + n + R"(", "position": )" + spawnPosition(i) +
                  R"(, "rotation": [0, )" + std::to_string(i * 5) + ", 0]}";
        levels += R"({"name": "Level)" + n + R"(", "active": false})";
        spawnRefs += "\"/Spawns/Spawn" + n + "\"";
        levelRefs += "\"/Levels/Level" + n + "\"";
    }
    return R"({
  "version": 1,
  "objects": [
    {"name": "Camera", "components": [{"type": "MotionBlur", "enabled": false}]},
    {"name": "HUD", "children": [
      {"name": "GamePlayPanel"},
      {"name": "ObjectivePanel", "active": false},
      {"name": "CFController", "active": false},
      {"name": "RunningBtn", "active": false},
      {"name": "DinoRoarSound", "active": false},
      {"name": "pause_P", "active": false},
      {"name": "levelcomplete_panel", "active": false},
      {"name": "levelfail_panel", "active": false},
      {"name": "BloodEffect", "active": false},
      {"name": "WhiteScreen", "components": [{"type": "Image"}]},
      {"name": "TargetLeftText", "components": [{"type": "Text"}]},
      {"name": "TotalGold", "components": [{"type": "Text"}]},
      {"name": "LevelStartText", "components": [{"type": "Text"}]},
      {"name": "GameplayStartText", "components": [{"type": "Text"}]},
      {"name": "Health", "components": [{"type": "Slider",
        "fields": {"minValue": 0, "maxValue": 100, "value": 0}}]},
      {"name": "CountDown", "children": [
        {"name": "Three", "active": false}, {"name": "Two", "active": false},
        {"name": "One", "active": false}, {"name": "Go", "active": false}]}
    ]},
    {"name": "Players", "children": [
      {"name": "Dino", "active": false}, {"name": "Croco", "active": false}]},
    {"name": "Spawns", "children": [)" +
           spawns + R"(]},
    {"name": "Levels", "children": [)" +
           levels + R"(]},
    {"name": "GameManager", "tag": "GameManager", "components": [{"type": "GameManager",
      "fields": {
        "levelfail_panel": "/HUD/levelfail_panel",
        "levelcomplete_panel": "/HUD/levelcomplete_panel",
        "pause_P": "/HUD/pause_P",
        "ObjectivePanel": "/HUD/ObjectivePanel",
        "MainPlayers": ["/Players/Dino", "/Players/Croco"],
        "SpawningPoints": [)" +
           spawnRefs + R"(],
        "Levels": [)" +
           levelRefs + R"(],
        "whiteScreen": "/HUD/WhiteScreen",
        "mtnblur": "/Camera",
        "SliderValue": "/HUD/Health",
        "TargetLeftText": "/HUD/TargetLeftText",
        "GamePlayPanel": "/HUD/GamePlayPanel",
        "CFController": "/HUD/CFController",
        "RunningBtn": "/HUD/RunningBtn",
        "DinoRoarSound": "/HUD/DinoRoarSound",
        "CountDown": ["/HUD/CountDown/Three", "/HUD/CountDown/Two", "/HUD/CountDown/One",
                      "/HUD/CountDown/Go"],
        "BloodEffect": "/HUD/BloodEffect",
        "LevelStartText": "/HUD/LevelStartText",
        "GameplayStartText": "/HUD/GameplayStartText",
        "TotalGold": "/HUD/TotalGold",
        "CanDecrementHealth": true,
        "ActualTarget": )" +
           std::to_string(kSceneTargets) + R"(
      }}]}
  ]
})";
}

/// The content folder, written once per test process.
inline const std::string& contentDir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        // A directory of its own (mkdtemp): under Node every process has the same pid.
        std::string made = (fs::path(::testing::TempDir()) / "jb_core_content_XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        const fs::path root = made;
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "sounds");
        fs::create_directories(root / "strings");
        // The game's string tables, so that the app starts as quietly as the real one.
        std::error_code ec;
        fs::copy(fs::path(JB_SOURCE_DIR) / "content/strings", root / "strings",
                 fs::copy_options::overwrite_existing, ec);
        std::ofstream(root / "scenes/first.json") << R"({"version": 1, "objects": []})";
        std::ofstream(root / "scenes/menu.json")
            << R"({"version": 1, "objects": [{"name": "MenuRoot"}]})";
        std::ofstream(root / "scenes/gameplay.json") << gameplaySceneJson();
        return root.string();
    }();
    // Removed when the test process ends.
    static const struct Remove {
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove;
    return dir;
}

inline AppOptions testOptions() {
    AppOptions o = AppOptions::throwaway();
    o.contentDir = contentDir();
    return o;
}

/// A fresh app run; gameplay(level) loads the gameplay scene for a level.
class CoreTestApp {
public:
    CoreTestApp() : app_(testOptions()) { device().setReachabilityMode(ReachabilityMode::Online); }

    Engine& engine() { return app_.engine(); }
    AppState& state() { return app_.state(); }
    Device& device() { return *engine().extension<Device>(); }
    AudioSystem& audio() { return *engine().extension<AudioSystem>(); }
    float& health() { return state().CrocoHealthValue; }
    int& selectedlevel() { return state().globalConstant.selectedlevel; }

    /// Loads the gameplay scene for level and runs its first frame (creation and start steps).
    GameManager& gameplay(int level) {
        selectedlevel() = level;
        EXPECT_TRUE(engine().loadScene("Gameplay"));
        tick();
        GameManager* gm = GameManager::instance(engine());
        EXPECT_NE(gm, nullptr);
        return *gm;
    }

    GameObject& obj(std::string_view path) {
        GameObject* o = engine().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool active(std::string_view path) { return obj(path).activeInHierarchy(); }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine().tick(kFrame);
    }
    void run(double seconds) { tick(static_cast<int>(seconds / kFrame + 0.5)); }
    /// Ticks until pred holds (checked after each frame); returns the real seconds that took,
    /// or a negative value when it did not hold within limit seconds.
    double runUntil(const std::function<bool()>& pred, double limit) {
        for (int i = 1; i <= static_cast<int>(limit / kFrame + 0.5); ++i) {
            tick();
            if (pred()) return i * static_cast<double>(kFrame);
        }
        return -1;
    }

private:
    GameApp app_;
};

}  // namespace jb::game::testing
