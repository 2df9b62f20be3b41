#include "game/app/GameApp.h"

#include <cstdlib>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/image/SpriteStore.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/ConnectivityProbe.h"
#include "engine/services/Device.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/SimulatedAds.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/MemoryPrefStore.h"
#include "engine/storage/SqlitePrefStore.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsState.h"
#include "game/app/BuildList.h"
#include "game/app/RemoteSettingsFetch.h"
#include "game/core/EffectsDirector.h"
#include "game/core/Soundscape.h"
#include "game/promo/Register.h"

namespace jb::game {

std::string defaultContentDir() {
    // A variable that is set but empty counts as unset and falls through to the source tree's
    // content directory.
    if (const char* env = std::getenv("JAWBREAK_CONTENT"); env != nullptr && *env != '\0')
        return env;
    return std::string(JB_SOURCE_DIR) + "/content";
}

GameApp::GameApp(const AppOptions& options)
    : contentDir_(options.contentDir.empty() ? defaultContentDir() : options.contentDir) {
    // With memoryStore set, dataDir_ stays empty, which selects the in-memory store below and also
    // means no log file is opened.
    if (!options.memoryStore) dataDir_ = resolveDataDir(options.dataDir);
    if (!dataDir_.empty()) {
        if (options.logToFile) log::openFile(dataDir_ + "/jawbreak.log");
        store_ = SqlitePrefStore::open(dataDir_ + "/" + kPrefFileName);
    } else {
        store_ = std::make_unique<MemoryPrefStore>();
    }
    engine_ = std::make_unique<Engine>(options.seed);
    installServices(options);
    // The app state is built on *store_, so the store has to exist by now; the engine owns the
    // state, and state_ is only a borrowed pointer that dies with it.
    state_ = &engine_->emplaceExtension<AppState>(*store_);
    engine_->addStateHasher([s = state_](std::uint64_t& h) { hashAppState(*s, h); });
    registerGameComponents();
    addBuildList(*engine_, contentDir_);
}

// Systems run each frame in the order they are installed: input is sampled first and the UI
// comes last, after animation and audio.
void GameApp::installServices(const AppOptions& options) {
    Engine& e = *engine_;
    Settings settings;
    if (!options.settingsFile.empty()) settings.loadFile(options.settingsFile);
    for (const auto& [key, value] : options.settings.entries()) settings.set(key, value);
    Device& device = Device::install(e, settings);
    device.setHeadless(!options.windowed);
    installInput(e);
    PhysicsWorld::install(e, options.physics);
    installAnimation(e);
    animControllerLibrary(e).setContentRoot(contentDir_);
    AudioSystem::install(e).clips().loadDirectory(contentDir_ + "/sounds");
    Soundscape::install(e);
    // The look of events (fire, blood, explosions, ...) is for a window only: headless runs
    // make no effect at all.
    if (options.windowed) EffectsDirector::install(e);
    auto& loc = e.emplaceExtension<Localization>();
    loc.loadDirectory(contentDir_ + "/strings");
    UiSystem::install(e);
    Http::install(e, settings);
    // Runs that keep saved data in memory keep downloaded files in a private folder that goes
    // with the run.
    if (dataDir_.empty())
        DataFiles::installTemporary(e);
    else
        DataFiles::install(e, dataDir_);
    SpriteStore::install(e);
    installPromo(e, settings, contentDir_, options.seed);
    SimulatedAds::install(e, settings);
    ConnectivityProbe::install(e, settings);
    RemoteSettings::install(e, settings, contentDir_ + "/remote_settings.json");
    if (auto url = settings.get(RemoteSettings::kKeyUrl); url && RemoteSettings::isHttpUrl(*url))
        fetchRemoteSettings(e, *url);
    adsState(e).testDevice = settings.getString("ads.admob.test_device", "");
}

// The engine goes first: its teardown callbacks may still write saved values.
GameApp::~GameApp() {
    engine_.reset();
    store_.reset();
}

// Returns false for an empty build list, and also when loading leaves some scene other than index
// 0 active.
bool GameApp::start() {
    if (engine_->buildList().empty()) {
        log::error("The build list is empty");
        return false;
    }
    engine_->loadScene(0);
    return engine_->activeSceneIndex() == 0;
}

}  // namespace jb::game
