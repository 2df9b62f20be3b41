// jb_screenshots OUTDIR: makes the screenshots shown in the README (the menu, a level start, an
// eating sequence, the eaten person's body dropped as a ragdoll and the completion panel of
// level 1 played by the level bot) in a hidden
// 1280 x 720 window at the high quality level, then the in-level HUD with its controls in
// windows of five shapes (hud-WxH.png) and with a health kit and a grenade owned in two of them
// (hud-items-WxH.png), and each further creature at play (creature-NAME.png).
// Exits 1 when a moment never came.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

using namespace jb;

namespace {

constexpr float kFrame = desktop::kShotFrame;
constexpr float kRagdollShotSeconds = 4.2f;

bool shoot(desktop::DesktopHost& host, const std::string& path) {
    return desktop::shootFrame(host, path);
}

void run(desktop::DesktopHost& host, int frames) {
    desktop::runShotFrames(host, frames);
}

struct Shape {
    int w, h;
};

/// The in-level HUD, objective confirmed and controls up, in windows of the given shapes
/// (NAME-WxH.png). The health is set to 62 so that the bar shows a partly drained value. With
/// items, the player owns two health kits and a grenade, so their buttons show.
bool hudShapes(game::GameApp& app, const std::string& out, const std::vector<Shape>& shapes,
               const std::string& name, bool items) {
    Engine& engine = app.engine();
    app.state().gameData.SetHealthKit(items ? 2 : 0);
    app.state().gameData.SetGrnade(items ? 1 : 0);
    bool ok = true;
    for (const Shape s : shapes) {
        desktop::DesktopHost host(engine, app.contentDir());
        desktop::WindowDesc wd;
        wd.width = s.w;
        wd.height = s.h;
        wd.hidden = true;
        wd.vsync = false;
        std::string error;
        if (!host.open(wd, error)) {
            std::fprintf(stderr, "jb_screenshots: %dx%d: %s\n", s.w, s.h, error.c_str());
            ok = false;
            continue;
        }
        if (Device* d = engine.extension<Device>()) d->setQualityLevel(2);
        app.state().globalConstant.selectedlevel = 2;
        engine.loadScene("Gameplay");
        run(host, 15);
        game::GameManager* gm = engine.findObjectOfType<game::GameManager>();
        if (gm == nullptr) {
            ok = false;
            continue;
        }
        gm->OkbtnClick();
        if (GameObject* panel = gm->ObjectivePanel.get()) panel->setActive(false);
        game::GameManager::health(engine) = 62;
        run(host, 30);
        const std::string file =
            "/" + name + "-" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        if (!shoot(host, out + file)) ok = false;
    }
    app.state().gameData.SetHealthKit(0);
    app.state().gameData.SetGrnade(0);
    return ok;
}

/// Each further creature in a level that suits it, caught by the bot in its signature moment
/// (the crocodile eating, the snake's fire attack) or, for a shot without one, after 15 s of
/// play: creature-NAME.png.
bool creatureShots(game::GameApp& app, desktop::DesktopHost& host, const std::string& out) {
    struct Shot {
        int creature;
        const char* name;
        int level;
        /// Layer-0 states of the moment; null: the shot is taken after 15 s of play.
        const char* states[2];
    };
    // Levels without a set piece: on those the bot plays the errand and never fires.
    const Shot shots[] = {{1, "Crocodile", 4, {"bite 0", "eat"}},
                          {2, "Snake", 10, {"fire", "fire"}},
                          {3, "Dinosaur2", 8, {nullptr, nullptr}}};
    Engine& engine = app.engine();
    bool ok = true;
    for (const Shot& shot : shots) {
        app.state().gameData.SetCurrentGunIndex(shot.creature);
        app.state().globalConstant.selectedlevel = shot.level;
        engine.loadScene("Gameplay");
        game::bot::BotOptions bo;
        bo.level = shot.level;
        bo.creature = shot.creature;
        bo.frameLength = kFrame;
        game::bot::LevelBot bot(engine, bo);
        int inMoment = 0;
        bool shotTaken = false;
        for (int frame = 0; frame < 30 * 120 && !shotTaken; ++frame) {
            bot.drive();
            host.pumpEvents();
            host.frame(kFrame);
            GameObject* c = engine.find(shot.name);
            const Animator* anim = c ? c->getComponent<Animator>() : nullptr;
            const bool moment = shot.states[0] == nullptr
                                    ? frame >= 30 * 15
                                    : anim && (anim->isInState(0, shot.states[0]) ||
                                               anim->isInState(0, shot.states[1]));
            if (moment && ++inMoment == 8) {
                const std::string path = out + "/creature-" + shot.name + ".png";
                if (!shoot(host, path)) ok = false;
                shotTaken = true;
            }
        }
        if (!shotTaken) {
            std::fprintf(stderr, "jb_screenshots: %s never reached its moment\n", shot.name);
            ok = false;
        }
    }
    app.state().gameData.SetCurrentGunIndex(0);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::ShotProgram shots("jb_screenshots", argc, argv);
    if (shots.status() != 0) return shots.status();
    const std::string& out = shots.out();
    game::GameApp& app = shots.app();
    Engine& engine = app.engine();
    desktop::DesktopHost& host = shots.host();
    int status = 0;

    engine.loadScene("Menu");
    run(host, 45);
    if (!shoot(host, out + "/menu.png")) status = 1;

    app.state().globalConstant.selectedlevel = 0;
    engine.loadScene("Gameplay");
    run(host, 60);
    if (!shoot(host, out + "/level-start.png")) status = 1;

    // Level 1: its bot run seizes a person with the jaws (level 0 ends with one fire attack).
    app.state().globalConstant.selectedlevel = 1;
    engine.loadScene("Gameplay");
    game::bot::BotOptions bo;
    bo.level = 1;
    bo.frameLength = kFrame;
    game::bot::LevelBot bot(engine, bo);
    bool ate = false;
    int eatingFrames = 0, completeFrames = 0, afterEating = 0;
    bool droppedShot = false;
    for (int frame = 0; frame < 30 * 600; ++frame) {
        bot.drive();
        host.pumpEvents();
        host.frame(kFrame);
        GameObject* dino = engine.find("Dinosaur");
        const Animator* anim = dino ? dino->getComponent<Animator>() : nullptr;
        const bool eating = anim && (anim->isInState(0, "bite 0") || anim->isInState(0, "eat"));
        if (!ate && eating && ++eatingFrames == 10) {
            if (!shoot(host, out + "/eating.png")) status = 1;
            ate = true;
        }
        // The meal ends 4 s after the seize and the body drops as a ragdoll: shot as it falls.
        if (ate && !droppedShot &&
            ++afterEating == static_cast<int>(kRagdollShotSeconds / kFrame)) {
            if (!shoot(host, out + "/ragdoll.png")) status = 1;
            droppedShot = true;
        }
        const game::GameManager* gm = engine.findObjectOfType<game::GameManager>();
        GameObject* panel = gm ? gm->levelcomplete_panel.get() : nullptr;
        if (panel && panel->activeInHierarchy() && ++completeFrames == 30) {
            if (!shoot(host, out + "/completion.png")) status = 1;
            break;
        }
    }
    if (!ate) {
        std::fprintf(stderr, "jb_screenshots: the creature never ate\n");
        status = 1;
    }
    if (completeFrames < 30) {
        std::fprintf(stderr, "jb_screenshots: the level was not completed\n");
        status = 1;
    }
    if (!creatureShots(app, host, out)) status = 1;
    shots.closeWindow();  // one window at a time
    if (!hudShapes(app, out, {{1280, 720}, {2560, 1080}, {1280, 400}, {720, 1280}, {400, 700}},
                   "hud", false))
        status = 1;
    if (!hudShapes(app, out, {{1280, 720}, {400, 700}}, "hud-items", true)) status = 1;
    return status;
}
