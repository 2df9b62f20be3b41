#include "app/desktop/RunDesktop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#if JB_PLATFORM_WEB
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/TouchPlan.h"
#include "game/core/GameManager.h"
#endif

#include "app/StartupBanner.h"
#include "app/desktop/DesktopHost.h"
#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "game/bot/LevelBot.h"
#include "game/core/BuildIndex.h"

namespace jb::desktop {

namespace {
using game::kLevelCount;
constexpr float kFixedFrame = 1.0f / 60.0f;

// Holds SDL's video subsystem for the run (the window takes and drops its own reference).
struct VideoGuard {
    bool held = false;
    ~VideoGuard() {
        if (held) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

#if JB_PLATFORM_WEB
// The page's game loop. Each frame it publishes to the page what the page shows or a test reads:
// Module.jbFramesDrawn (the loading screen waits for the first), Module.jbGold (the saved gold),
// Module.jbScene (the active scene's name) and Module.jbModelsDrawn / Module.jbModelsMissing
// (the last frame's models drawn, and those drawn as their parts: all of them until the model
// pack has arrived); Module.jbParticlesDrawn and Module.jbDecalsDrawn are the most particles and
// ground marks one frame has drawn so far. With Module.jbTouchPlan set (the browser test)
// the level bot decides how to play each gameplay scene that loads, but touches nothing: its
// decisions are published as fingers to press, Module.jbPlan (TouchPlan::toJson), and the test
// presses them as the browser's touch events; Module.jbOutcome is the end of that level
// ("Level complete" or "Level failed").
struct WebLoop {
    std::unique_ptr<game::GameApp> app;
    std::unique_ptr<DesktopHost> host;
    double last = 0;
    int frames = 0;
    int mostParticles = 0, mostDecals = 0;
    bool touchBot = false;
    bool openAudio = false;  // after the first frame
    int botLoad = -1;        // the scene load the bot plays
    std::unique_ptr<game::bot::TouchPlan> plan;
    std::unique_ptr<game::bot::LevelBot> bot;
    std::string published;

    void frame() {
        const double now = emscripten_get_now();
        const auto real = static_cast<float>((now - last) / 1000.0);
        last = now;
        if (!host->pumpEvents()) {
            emscripten_cancel_main_loop();
            // The page says the game has ended and offers the menu again.
            EM_ASM({
                if (Module.jbEnded) Module.jbEnded();
            });
            return;
        }
        // After the first frame is on the screen (the page shows it once this call returns).
        if (openAudio && frames == 1) host->openAudio();
        if (touchBot) planTouches();
        host->frame(real);
        mostParticles = std::max(mostParticles, host->stats().particles);
        mostDecals = std::max(mostDecals, host->stats().decals);
        EM_ASM(
            {
                Module.jbFramesDrawn = $0;
                Module.jbGold = $1;
                Module.jbScene = UTF8ToString($2);
                Module.jbRenderScale = $3;
                Module.jbHealth = $4;
                Module.jbParticlesDrawn = $5;
                Module.jbDecalsDrawn = $6;
                Module.jbModelsDrawn = $7;
                Module.jbModelsMissing = $8;
            },
            ++frames, app->state().gameData.GetGold(), app->engine().activeSceneName().c_str(),
            host->stats().renderScale,
            game::GameManager::instance(app->engine()) != nullptr
                ? game::GameManager::health(app->engine())
                : -1.0f,
            mostParticles, mostDecals, host->stats().modelsDrawn, host->stats().modelsMissing);
    }

    void planTouches() {
        Engine& engine = app->engine();
        using game::GameManager;
        GameManager* gm = GameManager::instance(engine);
        if (gm == nullptr) {
            bot.reset();
            publish("null");
            return;
        }
        if (botLoad != engine.sceneLoadCount()) {
            botLoad = engine.sceneLoadCount();
            game::bot::BotOptions bo;
            bo.level = app->state().globalConstant.selectedlevel;
            plan = std::make_unique<game::bot::TouchPlan>(engine);
            bot = std::make_unique<game::bot::LevelBot>(engine, bo, plan.get());
            EM_ASM({ Module.jbOutcome = null; });
        }
        if (!bot) return;
        const auto up = [](const Ref<GameObject>& p) {
            return !p.isNull() && p->activeInHierarchy();
        };
        const char* outcome = nullptr;
        if (up(gm->levelcomplete_panel))
            outcome = game::bot::outcomeText(game::bot::Outcome::Won);
        else if (up(gm->levelfail_panel))
            outcome = game::bot::outcomeText(game::bot::Outcome::Lost);
        if (outcome != nullptr) {
            bot.reset();
            publish("null");
            EM_ASM({ Module.jbOutcome = UTF8ToString($0); }, outcome);
            return;
        }
        bot->drive();
        publish(game::bot::TouchPlan::toJson(plan->place()));
    }

    void publish(const std::string& json) {
        if (json == published) return;
        published = json;
        EM_ASM({ Module.jbPlan = JSON.parse(UTF8ToString($0)); }, json.c_str());
    }
};
WebLoop* webLoop = nullptr;
// The page fetches the files only a level needs after the first frame (Module.jbLevelsLater);
// until they are in, a load of a scene other than the first and the menu waits.
bool levelsLater = false;
bool levelsIn = false;
#endif

}  // namespace

#if JB_PLATFORM_WEB
// Where the page finds a widget: its object's rectangle on screen as fractions of the screen
// (x, y from the top-left, width, height) and 1 when a press at its centre would reach it (else
// 0), while the object is active; "null" otherwise. Called from the page as
// Module.ccall("jb_locate", ...) with a path ("/Menu/FirstMenu/Buttons/BtnPlay") or a name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jb_locate(const char* path) {
    static std::string out;
    out = "null";
    if (webLoop == nullptr || path == nullptr) return out.c_str();
    Engine& engine = webLoop->app->engine();
    const UiSystem* ui = engine.extension<UiSystem>();
    const GameObject* o = engine.find(path);
    if (ui == nullptr || o == nullptr || !o->activeInHierarchy()) return out.c_str();
    const auto r = ui->screenRect(*o);
    const Vec2 screen{static_cast<float>(ui->screen().width),
                      static_cast<float>(ui->screen().height)};
    if (!r || screen.x < 1 || screen.y < 1) return out.c_str();
    const bool reached = ui->tapPoint(*o).has_value();
    char buf[128];
    std::snprintf(buf, sizeof buf, "[%.5f,%.5f,%.5f,%.5f,%d]", r->x / screen.x, r->y / screen.y,
                  r->width / screen.x, r->height / screen.y, reached ? 1 : 0);
    out = buf;
    return out.c_str();
}

// Every widget a finger can press now (the drawn, interactable widgets a tap at their centre
// reaches, as the focus visits them): a JSON list of [path, x, y, width, height] in fractions of
// the screen. The browser test measures them in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jb_touch_targets() {
    static std::string out;
    out = "[";
    if (webLoop != nullptr) {
        const UiSystem* ui = webLoop->app->engine().extension<UiSystem>();
        const float w = ui != nullptr ? static_cast<float>(ui->screen().width) : 0.0f;
        const float h = ui != nullptr ? static_cast<float>(ui->screen().height) : 0.0f;
        for (GameObject* o :
             ui != nullptr && w >= 1 && h >= 1 ? ui->focusOrder() : std::vector<GameObject*>{}) {
            const auto r = ui->screenRect(*o);
            if (!r) continue;
            char buf[96];
            std::snprintf(buf, sizeof buf, ",%.5f,%.5f,%.5f,%.5f]", r->x / w, r->y / h,
                          r->width / w, r->height / h);
            if (out.size() > 1) out += ",";
            // Object names are the scene's own: letters, digits, spaces and '_'.
            out += "[\"" + o->path() + "\"" + buf;
        }
    }
    out += "]";
    return out.c_str();
}

// Pauses a running level as its pause button would: the page calls it when the page is hidden
// or the phone is held upright. Returns 1 when the level was paused now, 0 when there was none
// to pause (no level, already paused, its end or objective panel up).
extern "C" EMSCRIPTEN_KEEPALIVE int jb_pause() {
    if (webLoop == nullptr) return 0;
    game::GameManager* gm = game::GameManager::instance(webLoop->app->engine());
    return gm != nullptr && gm->pauseFromOutside() ? 1 : 0;
}

// Stops the game's loop and sound for good: another tab now holds the saved data.
extern "C" EMSCRIPTEN_KEEPALIVE void jb_suspend() {
    emscripten_cancel_main_loop();
    if (webLoop == nullptr) return;
    if (auto* audio = webLoop->app->engine().extension<AudioSystem>()) audio->setPaused(true);
}

// The page has written a pack of content into dir (packs come after the first frame). For the
// models (a folder named "models"), the scene renderer draws them from the next frame on, in
// place of their parts. For the sound clips, the audio library loads them, and the looping
// sounds that should be playing by now (music, ambience, engines) start.
extern "C" EMSCRIPTEN_KEEPALIVE void jb_content_arrived(const char* dir) {
    if (webLoop == nullptr || dir == nullptr) return;
    const std::string folder = dir;
    if (folder.size() >= 7 && folder.compare(folder.size() - 7, 7, "/models") == 0) {
        webLoop->host->modelsArrived();
        log::info("Models: arrived in " + folder);
        return;
    }
    Engine& engine = webLoop->app->engine();
    auto* audio = engine.extension<AudioSystem>();
    if (audio == nullptr) return;
    const int n = audio->clips().loadDirectory(dir);
    log::info("Audio: " + std::to_string(n) + " clips arrived");
    for (AudioSource* source : engine.findObjectsOfType<AudioSource>())
        if (source->loop && source->playOnStart && !source->isClipPlaying()) source->play();
}

// For the browser test's look at skinning: poses every animated model at `seconds` into its
// clip (negative: back to its animator's time); drawing only, the game runs on.
extern "C" EMSCRIPTEN_KEEPALIVE void jb_hold_model_poses(float seconds) {
    if (webLoop != nullptr) webLoop->host->holdModelPoses(seconds);
}

// The last frame's animated models in view as a JSON list of [x, y, width, height] screen
// boxes (fractions from the top-left), largest first.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jb_model_boxes() {
    static std::string out;
    out = "[";
    if (webLoop != nullptr)
        for (const auto& b : webLoop->host->modelScreenBoxes()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s[%.5f,%.5f,%.5f,%.5f]", out.size() > 1 ? "," : "",
                          b[0], b[1], b[2], b[3]);
            out += buf;
        }
    out += "]";
    return out.c_str();
}

// The page has written the files only a level needs (the gameplay scene, its templates, the
// levels): a level load held until now goes ahead at the end of the frame.
extern "C" EMSCRIPTEN_KEEPALIVE void jb_levels_arrived() {
    if (!levelsIn && levelsLater) log::info("Levels: their files arrived");
    levelsIn = true;
}

// The page has written the CJK font to path (it comes after the first frame): the font atlas is
// rebuilt with it before the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void jb_font_arrived(const char* path) {
    if (webLoop == nullptr || path == nullptr) return;
    webLoop->host->addCjkFont(path);
    log::info(std::string("Fonts: ") + path + " arrived");
}

// The page's guides for the HUD, in canvas pixels: the safe area's insets (notches, rounded
// corners) and the smallest touch target (44 CSS pixels on a touch screen, else 0).
extern "C" EMSCRIPTEN_KEEPALIVE void jb_set_screen_guides(int left, int top, int right, int bottom,
                                                          int touch) {
    if (webLoop == nullptr) return;
    if (UiSystem* ui = webLoop->app->engine().extension<UiSystem>()) {
        ui->setSafeArea({static_cast<float>(left), static_cast<float>(top),
                         static_cast<float>(right), static_cast<float>(bottom)});
        ui->setMinimumTouchSize(static_cast<float>(touch));
    }
}
#endif

namespace {
// A browser is a player's own: a level named in the page's address starts only when the saved
// data has it unlocked in the saved mode.
bool levelAllowed(game::GameApp& app, int level) {
#if JB_PLATFORM_WEB
    if (level >= app.state().gameData.GetUnlockedInCurrentMode()) {
        log::warning("Level " + std::to_string(level) + " is locked; starting at the menu");
        return false;
    }
#else
    (void)app;
    (void)level;
#endif
    return true;
}
}  // namespace

int runDesktop(const DesktopOptions& options) {
    DesktopOptions o = options;
    o.app.windowed = true;
    // The console is for what a player needs to see; the game's running commentary goes to
    // the log file. A browser's console sorts the lines by level itself (the page shows the
    // informational ones at its verbose level), so it gets them all.
#if JB_PLATFORM_WEB
    log::setStderrLevel(LogLevel::Info);
#else
    log::setStderrLevel(o.verbose ? LogLevel::Info : LogLevel::Warning);
#endif
    // Without a display SDL falls back to its offscreen driver: an invisible window that runs
    // until the process is killed. Only --offscreen or a video driver named in SDL_VIDEODRIVER
    // gets that.
    const char* driverEnv = std::getenv("SDL_VIDEODRIVER");
    // In a browser the page's canvas is the display.
#if JB_PLATFORM_WEB
    constexpr bool kBrowser = true;
#else
    constexpr bool kBrowser = false;
#endif
    const bool driverChosen =
        kBrowser || o.offscreen || (driverEnv != nullptr && *driverEnv != '\0');
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    VideoGuard video;
    if (!driverChosen) {
        const auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v != nullptr && *v != '\0';
        };
        // No display named: stop before SDL probes (and complains about) every driver.
        bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
        if (display) {
            video.held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            const char* driver = video.held ? SDL_GetCurrentVideoDriver() : nullptr;
            display = driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                      std::strcmp(driver, "dummy") != 0;
        }
        if (!display) {
            std::cerr << "No display found (DISPLAY and WAYLAND_DISPLAY name none that can be "
                         "opened): run with --headless, or --offscreen to render without one\n";
            return 1;
        }
    }
    // On the heap: in a browser they outlive this function, which returns to the page while
    // the page's frame callback drives the loop.
    auto appOwner = std::make_unique<game::GameApp>(o.app);
    game::GameApp& app = *appOwner;
    Engine& engine = app.engine();
    const std::string shots = app::screenshotDir(app);
    app::printStartupBanner(app, std::cerr, true);

    auto hostOwner = std::make_unique<DesktopHost>(engine, app.contentDir());
    DesktopHost& host = *hostOwner;
#if JB_PLATFORM_WEB
    // The page fetches the models after the first frame (jb_content_arrived).
    host.waitForModels();
#endif
    WindowDesc wd;
    wd.width = o.width;
    wd.height = o.height;
    wd.fullscreen = o.fullscreen;
    wd.hidden = o.hidden;
    wd.vsync = o.vsync && o.frames < 0 && !o.screenshot;
    std::string error;
    if (!host.open(wd, error)) {
        std::cerr << "Cannot open a window: " << error
                  << "\nRun with --headless to play without one.\n";
        return 1;
    }
#if JB_PLATFORM_WEB
    // The browser's audio context takes a while to make, and nothing sounds before the player's
    // first tap anyway: it opens after the first frame (WebLoop::frame).
#else
    if (!o.mute) host.openAudio();
#endif
    host.setScreenshotDir(shots);
    host.setInspectorVisible(o.inspector);
    if (o.quality) {
        if (Device* dev = engine.extension<Device>()) dev->setQualityLevel(*o.quality);
    }

#if JB_PLATFORM_WEB
    levelsLater = EM_ASM_INT({ return Module.jbLevelsLater ? 1 : 0; }) != 0;
    if (levelsLater) {
        engine.setSceneReady([](int index) {
            return levelsIn || index == game::kFirstSceneIndex || index == game::kMenuSceneIndex;
        });
    }
#endif
    if (o.scene) {
        if (!engine.loadScene(*o.scene)) {
            std::cerr << "Unknown scene " << *o.scene << "\n";
            return 2;
        }
    } else if (o.level && !levelAllowed(app, *o.level)) {
        if (!app.start()) {
            std::cerr << "The first scene cannot be loaded (see the log)\n";
            return 1;
        }
    } else if (o.level) {
        if (*o.level < 0 || *o.level >= kLevelCount) {
            std::cerr << "--level takes 0 to " << kLevelCount - 1 << "\n";
            return 2;
        }
        app.state().globalConstant.selectedlevel = *o.level;
        if (!game::bot::loadGameplayWith(app, o.creature)) {
            std::cerr << "Level " << *o.level << " could not be started (see the log)\n";
            return 2;
        }
    } else if (!app.start()) {
        std::cerr << "The first scene cannot be loaded (see the log)\n";
        return 1;
    }

#if JB_PLATFORM_WEB
    // The browser calls a frame on each display refresh; the app and host stay alive for the
    // page's lifetime (WebLoop).
    webLoop = new WebLoop{std::move(appOwner), std::move(hostOwner), emscripten_get_now()};
    webLoop->touchBot = EM_ASM_INT({ return Module.jbTouchPlan ? 1 : 0; }) != 0;
    webLoop->openAudio = !o.mute;
    webLoop->host->setDynamicResolution(true);
    emscripten_set_main_loop_arg([](void* arg) { static_cast<WebLoop*>(arg)->frame(); }, webLoop, 0,
                                 false);
    return 0;
#endif
    const bool fixed = o.frames >= 0 || o.screenshot.has_value();
    const int frames = o.frames >= 0 ? o.frames : (o.screenshot ? 30 : -1);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    for (int n = 0; frames < 0 || n < frames; ++n) {
        if (!host.pumpEvents()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const float real = static_cast<float>(static_cast<double>(now - last) / freq);
        last = now;
        if (o.screenshot && n == frames - 1) host.requestCapture();
        host.frame(fixed ? kFixedFrame : real);
        if (!fixed && o.fpsCap > 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            const double target = 1.0 / o.fpsCap;
            if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
        }
    }
    if (o.screenshot) {
        if (!host.saveCapture(*o.screenshot)) return 1;
        std::cerr << "Screenshot written: " << *o.screenshot << "\n";
    }
    return 0;
}

}  // namespace jb::desktop
