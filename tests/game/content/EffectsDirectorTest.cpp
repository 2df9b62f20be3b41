// The look of a level's events on the committed content: a windowed run shows fire, blood,
// scorch and blood marks and dust as its creature plays, and plays exactly as a headless run
// (which makes no effect at all); a person crossing into water splashes once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/RenderList.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/EffectsDirector.h"
#include "game/core/GameManager.h"

namespace jb::game {
namespace {

constexpr float kDt = 1.0f / 30.0f;

AppOptions options(bool windowed) {
    AppOptions o = AppOptions::throwaway();
    o.windowed = windowed;
    return o;
}

/// Advances a frame as the desktop shell does: the engine, then the effects.
void frame(Engine& engine) {
    engine.tick(kDt);
    simulateParticles(engine, kDt, 2);
}

TEST(EffectsDirector, AWindowedRunShowsItsEventsAndPlaysAsAHeadlessOne) {
    GameApp windowed(options(true)), headless(options(false));
    struct Seen {
        std::size_t particles = 0;
        bool fire = false, blood = false, scorch = false, bloodMark = false;
    } seen;
    std::vector<std::uint64_t> hashes[2];
    GameApp* apps[] = {&windowed, &headless};
    for (int a = 0; a < 2; ++a) {
        GameApp& app = *apps[a];
        Engine& engine = app.engine();
        app.state().globalConstant.selectedlevel = 2;  // the bot eats and uses its fire
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        bot::BotOptions bo;
        bo.level = 2;
        bo.frameLength = kDt;
        bot::LevelBot bot(engine, bo);
        for (int f = 0; f < 30 * 60; ++f) {
            bot.drive();
            frame(engine);
            if (f % 30 == 0) hashes[a].push_back(engine.stateHash());
            const WorldEffects* fx = engine.extension<WorldEffects>();
            if (a == 1) {
                ASSERT_EQ(fx, nullptr) << "a headless run makes no effect";
                continue;
            }
            ASSERT_NE(fx, nullptr);
            seen.particles = std::max(seen.particles, fx->particles().size());
            for (const EffectParticle& p : fx->particles()) {
                seen.fire |= p.shape == SpriteShape::Flame;
                seen.blood |= p.start.r > 0.5f && p.start.g < 0.1f && !p.additive;
            }
            for (const Decal& d : fx->decals()) {
                seen.scorch |= d.kind == DecalKind::Scorch;
                seen.bloodMark |= d.kind == DecalKind::Blood;
            }
        }
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "the effects change nothing in the simulation";
    ASSERT_EQ(hashes[0].size(), 60u);
    EXPECT_GT(seen.particles, 50u);
    EXPECT_TRUE(seen.fire) << "the bot's fire attack shows a cone of flame";
    EXPECT_TRUE(seen.scorch) << "and scorches the ground";
    EXPECT_TRUE(seen.blood && seen.bloodMark) << "prey bleeds, and leaves a mark";
    EffectsDirector* d = windowed.engine().extension<EffectsDirector>();
    ASSERT_NE(d, nullptr);
    EXPECT_GT(d->dustPuffs(), 0u) << "the creature ran on land";
    EXPECT_EQ(headless.engine().extension<EffectsDirector>(), nullptr);
}

TEST(EffectsDirector, SomeoneCrossingIntoWaterSplashesOnce) {
    GameApp app(options(true));
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = 4;  // park and lake
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    for (int f = 0; f < 45; ++f) frame(engine);  // the director has found the water
    EffectsDirector& d = *engine.extension<EffectsDirector>();
    const std::uint64_t before = d.splashes();
    GameObject* water = nullptr;
    for (GameObject* o : engine.findAllWithTag("UnderWaterSurface"))
        if (o->activeInHierarchy()) water = o;
    GameObject* person = nullptr;
    for (GameObject* o : engine.findAllWithTag("Human1"))
        if (o->activeInHierarchy()) person = o;
    ASSERT_TRUE(water && person);
    person->setPosition(water->position());
    frame(engine);
    EXPECT_EQ(d.splashes(), before + 1);
    for (int f = 0; f < 45; ++f) frame(engine);
    EXPECT_EQ(d.splashes(), before + 1) << "no more while it stays in the water";
}

}  // namespace
}  // namespace jb::game
