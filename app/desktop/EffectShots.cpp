// jb_effect_screenshots OUTDIR: each world effect at the moment it reads best, and the same
// frame without it (effect-NAME-after.png, effect-NAME-before.png). The level bot plays level
// 0 for a few seconds, the engine is paused, a camera looks at open ground ahead of the
// creature, and the effects are stepped by hand to their moment.

#include <cstdio>
#include <functional>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/GameObject.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/EffectsDirector.h"

using namespace jb;

namespace {

// Advances the effects in whole shot frames, rounding up, so they move in the same steps as in a
// running game. The paused engine does not do this itself.
void step(WorldEffects& fx, float seconds) {
    for (float t = 0; t < seconds; t += desktop::kShotFrame) fx.simulate(desktop::kShotFrame);
}

}  // namespace

int main(int argc, char** argv) {
    desktop::ShotProgram shots("jb_effect_screenshots", argc, argv);
    if (shots.status() != 0) return shots.status();
    const std::string& out = shots.out();
    game::GameApp& app = shots.app();
    Engine& engine = app.engine();
    desktop::DesktopHost& host = shots.host();
    app.state().globalConstant.selectedlevel = 0;
    engine.loadScene("Gameplay");
    game::bot::BotOptions bo;
    bo.level = 0;
    bo.frameLength = desktop::kShotFrame;
    game::bot::LevelBot bot(engine, bo);
    // Sixty frames of play bring the creature and the level into a natural state. Each one lets
    // the bot act before the engine ticks.
    for (int frame = 0; frame < 30 * 2; ++frame) {
        bot.drive();
        host.pumpEvents();
        host.frame(desktop::kShotFrame);
    }
    // From here on the world holds still, so the two pictures of a pair differ only by the effect.
    engine.setPaused(true);
    WorldEffects* fx = engine.extension<WorldEffects>();
    const GameObject* creature = engine.find("Dinosaur");
    if (fx == nullptr || creature == nullptr) {
        std::fprintf(stderr, "jb_effect_screenshots: no effects or no creature\n");
        return 1;
    }
    const Vec3 ahead = creature->forward(), right = creature->right();
    // All effects play around this point, 9 units in front of the creature.
    const Vec3 spot = creature->position() + ahead * 9.0f;
    GameObject& cam = engine.createObject("EffectCamera");
    Camera& c = cam.addComponent<Camera>();
    c.depth = 50;
    c.fieldOfView = 50;
    c.clearColor = {0.55f, 0.75f, 0.95f, 1};
    // Places the camera behind and to the right of the target. With distance 12 it is 8.4 units
    // along each axis, about 11.9 in all, and it aims 1.2 units above the target's base.
    auto look = [&](const Vec3& at, float distance, float height) {
        cam.setPosition(at - ahead * distance * 0.7f + right * distance * 0.7f +
                        Vec3{0, height, 0});
        cam.lookAt(at + Vec3{0, 1.2f, 0});
    };
    GameObject& wreck = engine.createObject("EffectWreck");
    // Half the body's height of 1.2, so the box rests on the spot instead of sinking into it.
    wreck.setPosition(spot + Vec3{0, 0.6f, 0});
    auto& body = wreck.addComponent<ShapeRenderer>();
    body.size = {2, 1.2f, 4};
    body.color = {0.15f, 0.14f, 0.13f, 1};
    wreck.setActive(false);

    // make starts the effect and seconds is how far step() then carries it before the second
    // picture. The functions refer to main's locals, so they must not outlive it.
    struct Shot {
        const char* name;
        float distance, height;
        std::function<void()> make;
        float seconds;
    };
    const Shot list[] = {
        {"fire", 12, 4,
         [&] {
             // Starts 4 units short of the spot and blows ahead, so the flame runs across the
             // middle of the view.
             game::playFx(engine, game::Fx::FireCone, spot - ahead * 4.0f + Vec3{0, 2.5f, 0},
                          ahead);
         },
         0.35f},
        {"blood", 5, 2, [&] { game::playFx(engine, game::Fx::Blood, spot, right); }, 0.2f},
        {"explosion", 14, 4, [&] { game::playFx(engine, game::Fx::Explosion, spot); }, 0.3f},
        {"wreck-smoke", 14, 4, [&] { game::smokeFrom(engine, wreck); }, 3.0f},
        {"sparks", 5, 2, [&] { game::playFx(engine, game::Fx::Sparks, spot, right); }, 0.12f},
        {"splash", 6, 2, [&] { game::playFx(engine, game::Fx::Splash, spot); }, 0.3f},
        {"dust", 6, 2,
         [&] {
             // Four puffs at 0, 1.5, 3 and 4.5 units ahead, alternately 0.8 to the right and left,
             // like a trail of footsteps.
             for (int i = 0; i < 4; ++i)
                 fx->spawn(EffectKind::Dust,
                           spot + ahead * (1.5f * static_cast<float>(i)) +
                               right * (i % 2 == 0 ? 0.8f : -0.8f),
                           -ahead, 1.2f);
         },
         0.35f},
        {"decals", 12, 7,
         [&] {
             fx->addDecal(DecalKind::Scorch, spot - right * 2.0f, 5, 30);
             fx->addDecal(DecalKind::Blood, spot + right * 2.5f, 1.6f, 30);
         },
         1.0f},
    };
    // A failed picture only sets the exit code; the remaining effects are still shot.
    int status = 0;
    for (const Shot& s : list) {
        // Removes what the previous effect left, which would otherwise show in this one's before
        // picture.
        fx->clear();
        // The wreck stands in both of its pictures, so only the smoke differs, and it is hidden
        // for the other effects.
        wreck.setActive(std::string(s.name) == "wreck-smoke");
        look(spot, s.distance, s.height);
        const std::string path = out + "/effect-" + s.name;
        if (!desktop::shootFrame(host, path + "-before.png")) status = 1;
        s.make();
        step(*fx, s.seconds);
        if (!desktop::shootFrame(host, path + "-after.png")) status = 1;
    }
    return status;
}
