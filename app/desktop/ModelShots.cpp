// jb_model_screenshots OUTDIR: each creature, a person, a soldier, the animals and the vehicles
// drawn as their primitive parts and as their models, from the same frame of play
// (model-NAME-before.png, model-NAME-after.png). The level bot plays a few seconds, the engine is
// paused, and a showroom camera looks at the subject three-quarters from the front.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    // Something near the creature to shoot as well: the nearest active object with a tag, or
    // the object of a name.
    struct Extra {
        const char* tag;
        const char* name;
        const char* file;
        float distance, height, aim;
    };
    struct Subject {
        int creature;
        const char* name;
        int level;
        bool shootCreature;
        std::vector<Extra> extras;
    };
    // clang-format off
    const Subject subjects[] = {
        {0, "Dinosaur", 2, true, {{"Human1", nullptr, "person", 4, 0.6f, 1.0f},
                                  {"ArmyMan", nullptr, "soldier", 4, 0.6f, 1.0f}}},
        {1, "Crocodile", 4, true, {}},
        {1, "Crocodile", 4, false, {{"Boat", nullptr, "boat", 10, 3, 0.8f},
                                    {"jet", nullptr, "jetski", 6, 2, 0.8f}}},
        {2, "Snake", 2, true, {}},
        {3, "Dinosaur2", 8, true, {}},
        {3, "Dinosaur2", 11, false, {{"Truck", nullptr, "truck", 13, 3.5f, 1.4f},
                                    {"TrafficCar", nullptr, "car", 8, 2, 0.8f},
                                    {"Animal", nullptr, "animal", 5, 1.2f, 0.9f}}},
        {0, "Dinosaur", 1, false, {{"Animal", nullptr, "animal2", 5, 1.2f, 0.9f}}},
        {0, "Dinosaur", 3, false, {{nullptr, "Ambulance", "ambulance", 9, 2.5f, 1.2f}}},
        {0, "Dinosaur", 12, false, {{"jet", nullptr, "jet", 16, 5, 1.5f}}},
        {0, "Dinosaur", 5, false, {{nullptr, "GetawayCar", "suv", 9, 2.5f, 1.2f}}},
    };
    // clang-format on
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
        // The creature after a few seconds of play; the others before the play moves them.
        const int frames = s.shootCreature ? 30 * 4 : 10;
        for (int frame = 0; frame < frames; ++frame) {
            bot.drive();
            host->pumpEvents();
            host->frame(desktop::kShotFrame);
        }
        engine.setPaused(true);
        const GameObject* creature = engine.find(s.name);
        const bool shot = creature != nullptr &&
                          (!s.shootCreature || beforeAfter(*host, engine, *creature, 11, 3.5f, 2.2f,
                                                           out + "/model-" + std::string(s.name)));
        if (!shot) status = 1;
        for (const Extra& e : s.extras) {
            if (!creature) break;
            GameObject* o =
                e.tag ? nearestWithTag(engine, e.tag, creature->position()) : engine.find(e.name);
            if (!o) {
                std::fprintf(stderr, "jb_model_screenshots: no %s in level %d\n",
                             e.tag ? e.tag : e.name, s.level);
                status = 1;
                continue;
            }
            status |= beforeAfter(*host, engine, *o, e.distance, e.height, e.aim,
                                  out + "/model-" + std::string(e.file))
                          ? 0
                          : 1;
        }
        engine.setPaused(false);
    }
    app.state().gameData.SetCurrentGunIndex(0);
    return status;
}
