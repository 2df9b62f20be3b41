// jb_setpiece_screenshots OUTDIR: screenshots of the set-piece levels played by the level bot in
// a hidden 1280 x 720 window: the rescue's objective panel with its map, the pick, the way to
// the hospital; the escape's countdown and the getaway car fetched from its hideout; the chase's
// police led into the thief's way, its slow motion and its arrest; the gameplay test screen's
// watch-to-continue offer. Exits 1 when a moment never came.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/world/FollowsCreature.h"

using namespace jb;

namespace {

// One step for the bot, the host and the frame counts below, so 30 frames are one second of frame
// time.
constexpr float kFrame = desktop::kShotFrame;

bool shoot(desktop::DesktopHost& host, const std::string& path) {
    return desktop::shootFrame(host, path);
}

void run(desktop::DesktopHost& host, int frames) {
    desktop::runShotFrames(host, frames);
}

// False also while the path does not exist, so a condition may be asked before its object is
// there.
bool active(Engine& engine, const char* path) {
    GameObject* o = engine.findPath(path);
    return o != nullptr && o->activeInHierarchy();
}

/// Plays `level` with the bot and shoots `name` `after` frames once `when` first holds.
struct Moment {
    std::function<bool()> when;
    int after;
    std::string name;
    // -1 while waiting for when, then the count of frames since it first held, and -2 once the
    // picture is saved.
    int seen = -1;
};

// Takes moments by value because it counts in them. True only when each moment was reached and its
// picture saved.
bool playAndShoot(game::GameApp& app, desktop::DesktopHost& host, int level,
                  std::vector<Moment> moments, const std::string& out) {
    Engine& engine = app.engine();
    // Set before the load, because loadScene is told only the scene's name and not which level to
    // play.
    app.state().globalConstant.selectedlevel = level;
    engine.loadScene("Gameplay");
    game::bot::BotOptions bo;
    bo.level = level;
    bo.frameLength = kFrame;
    game::bot::LevelBot bot(engine, bo);
    std::size_t done = 0;
    // Gives up after 9000 frames, which at 1/30 s each is 300 s, and stops earlier once the last
    // moment is shot.
    for (int frame = 0; frame < 30 * 300 && done < moments.size(); ++frame) {
        // The bot acts first, so what it does can count in the frame drawn just after.
        bot.drive();
        host.pumpEvents();
        host.frame(kFrame);
        for (Moment& m : moments) {
            if (m.seen == -2) continue;
            // The condition is latched: after it has held once it is not asked again, so a state
            // that lasts a single frame still leads to a picture later.
            if (m.seen < 0 && m.when()) m.seen = 0;
            // The count is compared before it goes up. With after = 0 the picture is taken in the
            // frame where the condition first holds, with after = 75 it comes 75 frames (2.5 s)
            // later. shoot() draws one further frame of its own, without the bot, and that one is
            // what gets saved.
            if (m.seen >= 0 && m.seen++ == m.after) {
                // A picture that cannot be saved ends this level at once, without the list of
                // missed moments below.
                if (!shoot(host, out + "/" + m.name)) return false;
                m.seen = -2;
                ++done;
            }
        }
    }
    for (const Moment& m : moments)
        if (m.seen != -2) std::fprintf(stderr, "jb_setpiece_screenshots: no %s\n", m.name.c_str());
    return done == moments.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jb_setpiece_screenshots OUTDIR\n");
        return 2;
    }
    log::setStderrEnabled(false);
    const std::string out = argv[1];
    game::AppOptions o = game::AppOptions::throwaway();
    o.windowed = true;
    game::GameApp app(o);
    Engine& engine = app.engine();
    // Declared after app, whose engine it uses, so it is destroyed first.
    desktop::DesktopHost host(engine, app.contentDir());
    desktop::WindowDesc wd;
    wd.hidden = true;
    wd.vsync = false;
    std::string error;
    if (!host.open(wd, error)) {
        std::fprintf(stderr, "jb_setpiece_screenshots: %s\n", error.c_str());
        return 1;
    }
    if (Device* d = engine.extension<Device>()) d->setQualityLevel(2);
    // A failed step only sets this to 1 and the later levels still run, so one call yields as many
    // pictures as it can.
    int status = 0;

    // The rescue's objective panel with the level's map picture.
    app.state().globalConstant.selectedlevel = 3;
    engine.loadScene("Gameplay");
    // One second of frames before the picture, with no bot running to press anything on the panel.
    run(host, 30);
    if (!shoot(host, out + "/rescue-objective.png")) status = 1;

    const auto picked = [&] { return app.state().TriggerSwitch.runningTask == 2; };
    if (!playAndShoot(
            app, host, 3,
            {{[&] { return active(engine, "HUD/GamePlayPanel/PickButton"); }, 0, "rescue-pick.png"},
             {picked, 75, "rescue-to-hospital.png"}},
            out))
        status = 1;
    // The car is looked up anew on each call, because playAndShoot loads the scene after this
    // lambda is made and a pointer taken here would belong to the scene before.
    const auto carFetched = [&] {
        GameObject* car = engine.findPath("Levels/Level_05/SetPiece/GetawayCar");
        const auto* f = car != nullptr ? car->getComponent<game::FollowsCreature>() : nullptr;
        return f != nullptr && f->awake();
    };
    if (!playAndShoot(app, host, 5,
                      {{[&] { return active(engine, "Levels/Level_05/SetPiece/RaceCountdown"); }, 5,
                        "escape-countdown.png"},
                       {carFetched, 20, "escape-hideout.png"}},
                      out))
        status = 1;
    // Holds as soon as the bar's fill drops below full. A missing bar or image counts as not yet.
    const auto rammed = [&] {
        GameObject* fill = engine.findPath("Levels/Level_08/SetPiece/ThiefBar/Bar/Fill");
        const auto* img = fill != nullptr ? fill->getComponent<Image>() : nullptr;
        return img != nullptr && img->fillAmount() < 1;
    };
    // The three conditions are watched side by side in one run of the level. Their delays of 3, 20
    // and 60 frames are 0.1 s, about 0.67 s and 2 s of drawn frames.
    if (!playAndShoot(
            app, host, 8,
            {{rammed, 3, "chase-ram.png"},
             {[&] { return engine.clock().timeScale() < 0.5f; }, 20, "chase-knockout.png"},
             {[&] { return engine.find("ArrestCutScene(Clone)") != nullptr; }, 60,
              "chase-arrest.png"}},
            out))
        status = 1;

    engine.loadScene("GamePlayTest");
    run(host, 10);
    // The click goes to the button by its path, with no bot in this scene. The 45 frames after it
    // give the screen 1.5 s to change.
    if (UiSystem* ui = engine.extension<UiSystem>())
        ui->clickObject("TestScreen/GameOn/btnGameOver");
    run(host, 45);
    if (!shoot(host, out + "/test-screen.png")) status = 1;
    return status;
}
