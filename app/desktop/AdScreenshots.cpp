// jb_ad_screenshots OUTDIR: the simulated ads as the desktop app draws them, in a hidden 1280 x
// 720 window with ads switched on: the loading overlay of the level-end scheduler, the
// interstitial it then shows, a rewarded video from the failure panel's "Watch Video" and the
// banner. The simulated networks count frame time, so every run shows the same moments. Exits 1
// when a moment never came.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "engine/services/SimulatedAds.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/core/GameManager.h"

using namespace jb;

namespace {

constexpr float kFrame = desktop::kShotFrame;

bool shoot(desktop::DesktopHost& host, const std::string& path) {
    return desktop::shootFrame(host, path);
}

void run(desktop::DesktopHost& host, int frames) {
    desktop::runShotFrames(host, frames);
}

bool fail(const char* what) {
    std::fprintf(stderr, "jb_ad_screenshots: %s\n", what);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jb_ad_screenshots OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string remote =
        (std::filesystem::temp_directory_path() / "jb_ad_screenshots_remote.json").string();
    std::ofstream(remote) << R"({"AdsOn": true, "BannerView": true})";

    game::AppOptions o = game::AppOptions::throwaway();
    o.windowed = true;
    o.settings.set("device.network", "online");
    o.settings.set("ads.show_seconds", "8");
    for (const char* net : {"chartboost", "admob", "unityads", "applovin"})
        o.settings.set(std::string("ads.") + net + ".load_delay", "0.5");
    o.settings.set("remote_settings.url", "file://" + remote);
    game::GameApp app(o);
    std::filesystem::remove(remote);
    Engine& engine = app.engine();
    desktop::DesktopHost host(engine, app.contentDir());
    desktop::WindowDesc wd;
    wd.hidden = true;
    wd.vsync = false;
    std::string error;
    if (!host.open(wd, error)) {
        std::fprintf(stderr, "jb_ad_screenshots: %s\n", error.c_str());
        return 1;
    }
    if (Device* d = engine.extension<Device>()) d->setQualityLevel(2);
    SimulatedAds& sim = *SimulatedAds::find(engine);
    int status = 0;

    engine.loadScene(0);
    run(host, 10);
    app.state().globalConstant.selectedlevel = 0;
    engine.loadScene("Gameplay");
    run(host, 20);
    auto* gm = engine.findObjectOfType<game::GameManager>();
    if (gm == nullptr) return fail("no gameplay scene") ? 0 : 1;
    gm->OkbtnClick();
    if (GameObject* panel = gm->ObjectivePanel.get()) panel->setActive(false);
    run(host, 30);
    if (!shoot(host, out + "/ad-banner.png")) status = 1;

    // Level end: the overlay while the probe runs, then the priority walk's AdMob interstitial.
    gm->LevelComplete();
    for (int i = 0; i < 90 && !gm->levelcomplete_panel->activeInHierarchy(); ++i) run(host, 1);
    run(host, 3);
    if (!shoot(host, out + "/ad-loading.png")) status = 1;
    run(host, 12);
    if (!sim.current()) status = fail("no interstitial at level end") ? 0 : 1;
    run(host, 100);  // past the close button's delay
    if (!shoot(host, out + "/ad-interstitial.png")) status = 1;
    sim.finish();
    // The failure panel's Watch Video: a rewarded video.
    gm->levelcomplete_panel->setActive(false);
    gm->levelfail_panel->setActive(true);
    run(host, 15);
    if (sim.current()) sim.finish();
    run(host, 30);
    GameObject* watch = engine.find("/HUD/LevelFailedPanel/btnWatchVideoToCountinue");
    Button* button = watch != nullptr ? watch->getComponent<Button>() : nullptr;
    if (button == nullptr) return fail("no Watch Video button") ? 0 : 1;
    button->click();
    run(host, 30);
    if (!sim.current()) status = fail("no rewarded video") ? 0 : 1;
    if (!shoot(host, out + "/ad-rewarded.png")) status = 1;
    return status;
}
