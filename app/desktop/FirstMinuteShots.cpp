// jb_firstminute_screenshots OUTDIR: the first minute of play for the README, in a hidden
// 1280 x 720 window at the high quality level: the first-run guide's steer and eat hints on
// level 0 (first-run-guide.png, first-run-guide-eat.png), the pointer to the nearest target
// from a corner of the map facing out (target-pointer.png) and the follow camera pulled in
// beside a tower of the skyscraper block (camera-pulled-in.png). Exits 1 when a moment never
// came.

#include <cstdio>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/input/Input.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/FirstRunGuide.h"
#include "game/core/GameManager.h"

using namespace jb;

namespace {

game::GameManager* startLevel(game::GameApp& app, desktop::DesktopHost& host, int level) {
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = level;
    engine.loadScene("Gameplay");
    desktop::runShotFrames(host, 15);
    game::GameManager* gm = engine.findObjectOfType<game::GameManager>();
    if (gm == nullptr) return nullptr;
    gm->OkbtnClick();
    if (GameObject* panel = gm->ObjectivePanel.get()) panel->setActive(false);
    return gm;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::ShotProgram shots("jb_firstminute_screenshots", argc, argv);
    if (shots.status() != 0) return shots.status();
    const std::string& out = shots.out();
    game::GameApp& app = shots.app();
    Engine& engine = app.engine();
    desktop::DesktopHost* host = &shots.host();
    int status = 0;
    Input& input = *engine.extension<Input>();

    // A fresh save: the guide's first hint, then (steered a little) the second.
    game::GameManager* gm = startLevel(app, *host, 0);
    if (gm == nullptr) return 1;
    desktop::runShotFrames(*host, 20);
    if (!desktop::shootFrame(*host, out + "/first-run-guide.png")) status = 1;
    auto* guide = engine.findObjectOfType<game::FirstRunGuide>();
    input.setAxis("Horizontal", 0.3f);
    for (int f = 0; f < 60 && guide != nullptr && guide->step() == 0; ++f)
        desktop::runShotFrames(*host, 1);
    input.clearAxis("Horizontal");
    desktop::runShotFrames(*host, 10);
    if (guide == nullptr || guide->step() != 1) {
        std::fprintf(stderr, "jb_firstminute_screenshots: the eat hint never came\n");
        status = 1;
    } else if (!desktop::shootFrame(*host, out + "/first-run-guide-eat.png")) {
        status = 1;
    }

    // The guide has been seen: level 0 again, from a corner facing out of the map.
    gm = startLevel(app, *host, 0);
    if (gm == nullptr) return 1;
    GameObject& dino = *gm->MainPlayers[0];
    dino.setPositionAndRotation(Vec3(52, 0, 52), eulerDegrees(Vec3(0, 45, 0)));
    desktop::runShotFrames(*host, 75);
    if (!desktop::shootFrame(*host, out + "/target-pointer.png")) status = 1;

    // The skyscraper block: the first place where a tower stands between the creature and
    // where the camera would be.
    gm = startLevel(app, *host, 17);
    if (gm == nullptr) return 1;
    GameObject& camObj = *engine.find("/MainCamera");
    GameObject& creature = *gm->MainPlayers[0];
    bool pulled = false;
    for (int ix = -3; ix <= 3 && !pulled; ++ix)
        for (int iz = -3; iz <= 3 && !pulled; ++iz)
            for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
                creature.setPositionAndRotation(Vec3(ix * 19.0f, 0, iz * 19.0f),
                                                eulerDegrees(Vec3(0, yaw, 0)));
                desktop::runShotFrames(*host, 45);
                game::GameManager::health(engine) = 100;
                const float d =
                    glm::length(camObj.position() - creature.position() - Vec3(0, 2, 0));
                if (d > 5 && d < 10) {
                    pulled = true;
                    if (!desktop::shootFrame(*host, out + "/camera-pulled-in.png")) status = 1;
                    break;
                }
            }
    if (!pulled) {
        std::fprintf(stderr, "jb_firstminute_screenshots: the camera was never pulled in\n");
        status = 1;
    }
    return status;
}
