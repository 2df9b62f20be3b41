// jb_place_screenshots OUTDIR: a few places drawn as their primitive parts and as their models,
// from the same frame (place-NAME-before.png, place-NAME-after.png): levels of different themes
// a few seconds into a bot run, seen from above and behind the creature, then the menu's
// backdrop and the creature store's showroom.

#include <cstdio>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"

using namespace jb;

namespace {

// Draws one view twice, first with models off and then on, through a temporary camera at `from`
// looking at `at`. Models are left on when it returns.
bool beforeAfter(desktop::DesktopHost& host, Engine& engine, const Vec3& from, const Vec3& at,
                 const std::string& path) {
    GameObject& cam = engine.createObject("PlaceCamera");
    cam.setPosition(from);
    cam.lookAt(at);
    Camera& c = cam.addComponent<Camera>();
    c.depth = 50;
    c.fieldOfView = 55;
    c.farClip = 400;
    c.clearColor = {0.55f, 0.75f, 0.95f, 1};
    bool ok = true;
    host.setModelsEnabled(false);
    // shootFrame stands to the left of && so that it runs whatever ok holds; the second picture is
    // tried even when the first failed.
    ok = desktop::shootFrame(host, path + "-before.png") && ok;
    host.setModelsEnabled(true);
    ok = desktop::shootFrame(host, path + "-after.png") && ok;
    // The camera object is switched off, not removed, and the one frame after it runs without this
    // view.
    cam.setActive(false);
    desktop::runShotFrames(host, 1);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::ShotProgram shots("jb_place_screenshots", argc, argv);
    if (shots.status() != 0) return shots.status();
    const std::string& out = shots.out();
    game::GameApp& app = shots.app();
    Engine& engine = app.engine();
    desktop::DesktopHost& host = shots.host();
    struct Place {
        int level;
        const char* name;
    };
    const Place places[] = {{1, "farmyard"},
                            {7, "forest-camp"},
                            {13, "beach-resort"},
                            {17, "skyscrapers"},
                            {19, "river-delta"}};
    int status = 0;
    for (const Place& p : places) {
        // Chosen before the scene loads, and the bot below is given the same level.
        app.state().globalConstant.selectedlevel = p.level;
        engine.loadScene("Gameplay");
        game::bot::BotOptions bo;
        bo.level = p.level;
        bo.frameLength = desktop::kShotFrame;
        game::bot::LevelBot bot(engine, bo);
        // 90 frames of play for each level; the bot acts before each frame, so its input counts in
        // that frame.
        for (int frame = 0; frame < 30 * 3; ++frame) {
            bot.drive();
            host.pumpEvents();
            host.frame(desktop::kShotFrame);
        }
        // Holds the level still, so that both pictures show the same moment; released below even
        // when the shot failed.
        engine.setPaused(true);
        const GameObject* creature = engine.find("Dinosaur");
        if (creature == nullptr) {
            std::fprintf(stderr, "jb_place_screenshots: level %d has no creature\n", p.level);
            status = 1;
        } else {
            // For a creature at the origin facing +z, the camera sits at (0, 16, -22) and looks at
            // (0, 0, 20), about 21 degrees downwards, with the creature between the two points.
            const Vec3 at = creature->position(), ahead = creature->forward();
            if (!beforeAfter(host, engine, at - ahead * 22.0f + Vec3{0, 16, 0}, at + ahead * 20.0f,
                             out + "/place-" + p.name))
                status = 1;
        }
        engine.setPaused(false);
    }
    engine.loadScene("Vexa_Menu");
    // Gives the freshly loaded menu some frames before its pictures.
    desktop::runShotFrames(host, 20);
    // The backdrop is shot from fixed world coordinates, so moving the menu's scenery means
    // choosing new ones.
    if (!beforeAfter(host, engine, {-30, 16, -44}, {0, 3, 0}, out + "/place-menu")) status = 1;
    // The showroom view is placed relative to its first item, about 14 units away on the ground
    // and 5 up, aiming 1.5 above the item's origin. If the item is not found, the run reports it
    // and fails.
    if (const GameObject* item = engine.find("Showroom/Item_0_Dinosaur")) {
        const Vec3 at = item->position();
        if (!beforeAfter(host, engine, at + Vec3{9, 5, 11}, at + Vec3{0, 1.5f, 0},
                         out + "/place-showroom"))
            status = 1;
    } else {
        std::fprintf(stderr, "jb_place_screenshots: the menu has no showroom\n");
        status = 1;
    }
    // Any failure along the way has set this to 1, though the remaining places were still tried.
    return status;
}
