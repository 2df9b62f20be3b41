// jb_model_screenshots OUTDIR: each creature, a person and a soldier drawn as their primitive
// parts and as their skinned models, from the same frame of play (model-NAME-before.png,
// model-NAME-after.png). The level bot plays a few seconds, the engine is paused, and a
// showroom camera looks at the subject three-quarters from the front.

#include <cstdio>
#include <memory>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"

using namespace jb;

namespace {

/// Before and after shots of one subject from a camera `distance` metres away at `height`.
bool beforeAfter(desktop::DesktopHost& host, Engine& engine, const GameObject& subject,
                 float distance, float height, float aim, const std::string& path) {
    const Vec3 at = subject.position();
    const Vec3 ahead = subject.forward(), right = subject.right();
    GameObject& cam = engine.createObject("ShowroomCamera");
    cam.setPosition(at + (ahead * 0.8f + right * 0.6f) * distance + Vec3{0, height, 0});
    cam.lookAt(at + Vec3{0, aim, 0});
    Camera& c = cam.addComponent<Camera>();
    c.depth = 50;
    c.fieldOfView = 40;
    c.clearColor = {0.55f, 0.75f, 0.95f, 1};
    bool ok = true;
    host.setModelsEnabled(false);
    ok = desktop::shootFrame(host, path + "-before.png") && ok;
    host.setModelsEnabled(true);
    ok = desktop::shootFrame(host, path + "-after.png") && ok;
    cam.setActive(false);  // removal waits for a tick, and the engine is paused
    desktop::runShotFrames(host, 1);
    return ok;
}

GameObject* nearestWithTag(Engine& engine, const char* tag, const Vec3& from) {
    GameObject* best = nullptr;
    for (GameObject* o : engine.findAllWithTag(tag)) {
        if (!o->activeInHierarchy()) continue;
        if (!best || glm::length(o->position() - from) < glm::length(best->position() - from))
            best = o;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::ShotProgram shots("jb_model_screenshots", argc, argv);
    if (shots.status() != 0) return shots.status();
    const std::string& out = shots.out();
    game::GameApp& app = shots.app();
    Engine& engine = app.engine();
    desktop::DesktopHost* host = &shots.host();
    struct Subject {
        int creature;
        const char* name;
        int level;
    };
    // Level 3 has people and soldiers near the start.
    const Subject subjects[] = {{0, "Dinosaur", 2}, {1, "Crocodile", 4}, {3, "Dinosaur2", 8}};
    int status = 0;
    for (const Subject& s : subjects) {
        app.state().gameData.SetCurrentGunIndex(s.creature);
        app.state().globalConstant.selectedlevel = s.level;
        engine.loadScene("Gameplay");
        game::bot::BotOptions bo;
        bo.level = s.level;
        bo.creature = s.creature;
        bo.frameLength = desktop::kShotFrame;
        game::bot::LevelBot bot(engine, bo);
        for (int frame = 0; frame < 30 * 4; ++frame) {
            bot.drive();
            host->pumpEvents();
            host->frame(desktop::kShotFrame);
        }
        engine.setPaused(true);
        const GameObject* creature = engine.find(s.name);
        if (!creature || !beforeAfter(*host, engine, *creature, 11, 3.5f, 2.2f,
                                      out + "/model-" + std::string(s.name)))
            status = 1;
        if (s.creature == 0 && creature) {
            if (GameObject* p = nearestWithTag(engine, "Human1", creature->position()))
                status |=
                    beforeAfter(*host, engine, *p, 4, 0.6f, 1.0f, out + "/model-person") ? 0 : 1;
            if (GameObject* p = nearestWithTag(engine, "ArmyMan", creature->position()))
                status |=
                    beforeAfter(*host, engine, *p, 4, 0.6f, 1.0f, out + "/model-soldier") ? 0 : 1;
        }
        engine.setPaused(false);
    }
    app.state().gameData.SetCurrentGunIndex(0);
    return status;
}
