#pragma once
// One run of the app: the saved-data store, the engine with its services, the app state and the
// build list. The desktop app, the headless runner and tests each make one; a fresh GameApp is a
// fresh app start.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/services/Settings.h"
#include "engine/storage/PrefStore.h"
#include "game/core/AppState.h"

namespace jb::game {

struct AppOptions {
    /// --data-dir; otherwise the per-user data directory.
    std::optional<std::string> dataDir;
    /// Keep saved data in memory only (tests, throwaway runs).
    bool memoryStore = false;
    /// Seed of the engine's random source.
    std::uint32_t seed = 1;
    /// Folder with scenes, templates and string tables; empty: the built-in default.
    std::string contentDir;
    /// Write the log to a file in the data directory.
    bool logToFile = true;
    /// Settings of the build and the user (store address, network mode, package identifier...).
    /// When settingsFile is set it is read first; entries here override it.
    Settings settings;
    std::string settingsFile;
    /// True for the desktop app: the device may open addresses for real.
    bool windowed = false;
    /// How the physics world is made (its pool sizes).
    PhysicsWorldDesc physics;

    /// A run that leaves nothing behind: saved data in memory, no log file (tests, benchmarks,
    /// help output).
    static AppOptions throwaway() {
        AppOptions o;
        o.memoryStore = true;
        o.logToFile = false;
        return o;
    }
};

class GameApp {
public:
    explicit GameApp(const AppOptions& options = {});
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    Engine& engine() { return *engine_; }
    AppState& state() { return *state_; }
    PrefStore& store() { return *store_; }
    /// The data directory in use ("" when saved data lives in memory).
    const std::string& dataDir() const { return dataDir_; }
    const std::string& contentDir() const { return contentDir_; }

    /// Opens the first scene (build index 0); false when it cannot be loaded.
    bool start();

private:
    void installServices(const AppOptions& options);

    std::string dataDir_;
    std::string contentDir_;
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<Engine> engine_;
    AppState* state_ = nullptr;
};

/// The content folder: $JAWBREAK_CONTENT when set, else the source tree's content folder.
std::string defaultContentDir();

}  // namespace jb::game
