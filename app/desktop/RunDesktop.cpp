#include "app/desktop/RunDesktop.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#if JB_PLATFORM_WEB
#include <emscripten.h>

#include "game/bot/LevelBot.h"
#include "game/core/GameManager.h"
#endif

#include "app/StartupBanner.h"
#include "app/desktop/DesktopHost.h"
#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "game/bot/LevelBot.h"
#include "game/core/BuildList.h"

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

}  // namespace

int runDesktop(const DesktopOptions& options) {
    DesktopOptions o = options;
    o.app.windowed = true;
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
    if (!o.mute) host.openAudio();
    host.setScreenshotDir(shots);
    host.setInspectorVisible(o.inspector);
    if (o.quality) {
        if (Device* dev = engine.extension<Device>()) dev->setQualityLevel(*o.quality);
    }

    if (o.scene) {
        if (!engine.loadScene(*o.scene)) {
            std::cerr << "Unknown scene " << *o.scene << "\n";
            return 2;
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
    // page's lifetime.
    // The page reads the frames drawn (its loading screen, its figures) and the saved gold; with
    // Module.jbAutoplay set (the browser test) the level bot plays the level started with
    // --level, and the outcome is posted as Module.jbOutcome.
    struct WebLoop {
        std::unique_ptr<game::GameApp> app;
        std::unique_ptr<DesktopHost> host;
        double last = 0;
        int frames = 0;
        std::unique_ptr<game::bot::LevelBot> bot;
        bool decided = false;
    };
    auto* loop = new WebLoop{std::move(appOwner), std::move(hostOwner), emscripten_get_now()};
    if (o.level && EM_ASM_INT({ return Module.jbAutoplay ? 1 : 0; }) != 0) {
        game::bot::BotOptions bo;
        bo.level = *o.level;
        loop->bot = std::make_unique<game::bot::LevelBot>(engine, bo);
    }
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* l = static_cast<WebLoop*>(arg);
            const double now = emscripten_get_now();
            const auto real = static_cast<float>((now - l->last) / 1000.0);
            l->last = now;
            if (!l->host->pumpEvents()) {
                emscripten_cancel_main_loop();
                return;
            }
            if (l->bot && !l->decided) {
                using game::GameManager;
                GameManager* gm = GameManager::instance(l->app->engine());
                const auto up = [](const Ref<GameObject>& p) {
                    return !p.isNull() && p->activeInHierarchy();
                };
                const char* outcome = nullptr;
                if (gm != nullptr && up(gm->levelcomplete_panel))
                    outcome = game::bot::outcomeText(game::bot::Outcome::Won);
                else if (gm != nullptr && up(gm->levelfail_panel))
                    outcome = game::bot::outcomeText(game::bot::Outcome::Lost);
                if (outcome != nullptr) {
                    l->decided = true;
                    EM_ASM({ Module.jbOutcome = UTF8ToString($0); }, outcome);
                } else {
                    l->bot->drive();
                }
            }
            l->host->frame(real);
            EM_ASM(
                {
                    Module.jbFramesDrawn = $0;
                    Module.jbGold = $1;
                },
                ++l->frames, l->app->state().gameData.GetGold());
        },
        loop, 0, false);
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
