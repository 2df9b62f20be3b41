// World effects: caps on particles, marks and smoke trails, marks fading out, bad input,
// a random source of their own, trails ending with their object, and what the render list
// takes from them.

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb {
namespace {

// Each test builds its own Engine, gets the effects object from install, makes requests through
// spawn, addDecal or smokeFrom, moves time on with simulate, and then reads back particles(),
// decals() and trailCount(). Nothing changes between requests and checks unless a test steps it,
// so the step counts and lifetimes are chosen together and must be changed together. The last test
// goes further, through buildRenderList and simulateParticles, to check what reaches the camera
// passes. The array below feeds the two tests that loop over kinds; a kind left out of it goes
// untested there.
constexpr EffectKind kKinds[] = {EffectKind::FireCone, EffectKind::Blood,  EffectKind::Explosion,
                                 EffectKind::Smoke,    EffectKind::Sparks, EffectKind::Splash,
                                 EffectKind::Dust};

TEST(WorldEffects, EveryKindSpawnsLivesAndDiesWithinItsCaps) {
    Engine engine;
    WorldEffects& fx = WorldEffects::install(engine);
    EXPECT_EQ(&WorldEffects::install(engine), &fx) << "one per engine";
    for (EffectKind k : kKinds) {
        SCOPED_TRACE(static_cast<int>(k));
        fx.spawn(k, {0, 1, 0}, {0, 0, 1});
        EXPECT_GT(fx.particles().size(), 0u);
        // 300 steps of 0.02 s make 6 s for each kind, so a kind given a longer particle life would
        // fail the emptiness check. Starting the next kind from empty also makes its count check
        // prove that its own spawn worked.
        for (int i = 0; i < 50 * 6; ++i) fx.simulate(0.02f);  // longer than any particle lives
        EXPECT_TRUE(fx.particles().empty());
    }
    // Far more is asked for than fits, and the count must land exactly on the cap: requests fill
    // the remaining room and the excess adds nothing.
    for (int i = 0; i < 400; ++i) fx.spawn(EffectKind::Explosion, {0, 0, 0}, {0, 1, 0}, 4);
    EXPECT_EQ(static_cast<int>(fx.particles().size()), WorldEffects::kMaxParticles);
    fx.simulate(0.02f);
    EXPECT_LE(static_cast<int>(fx.particles().size()), WorldEffects::kMaxParticles);
}

TEST(WorldEffects, FewerParticlesAtALowerCountScale) {
    Engine engine;
    WorldEffects& fx = WorldEffects::install(engine);
    fx.spawn(EffectKind::FireCone, {0, 1, 0}, {0, 0, 1});
    const auto full = fx.particles().size();
    fx.clear();
    // A zero step moves no time but still sets the count scale, which stays in force for later
    // spawns. The clear before it leaves only the second burst to be counted.
    fx.simulate(0, 0.35f);
    fx.spawn(EffectKind::FireCone, {0, 1, 0}, {0, 0, 1});
    // At 0.35 the burst should be near a third of the full one, so comparing with half leaves room
    // for rounding.
    EXPECT_LT(fx.particles().size(), full / 2);
    EXPECT_GT(fx.particles().size(), 0u);
}

TEST(WorldEffects, MarksFadeOverTheEndOfTheirLifeAndTheOldestGivesWay) {
    Engine engine;
    WorldEffects& fx = WorldEffects::install(engine);
    fx.addDecal(DecalKind::Scorch, {1, 0, 2}, 4, 10);
    ASSERT_EQ(fx.decals().size(), 1u);
    const float full = fx.decals()[0].color.a;
    EXPECT_FLOAT_EQ(fx.decals()[0].position.y, 0.03f) << "a hair above the ground";
    // The fade covers the last 40% of the life. With a life of 10 s it starts at 6 s, so 5.9 s
    // still shows full alpha; at 8 s, 2 of the 4 fading seconds remain, giving half; at 10.1 s the
    // mark is gone.
    fx.simulate(5.9f);
    EXPECT_FLOAT_EQ(WorldEffects::decalColor(fx.decals()[0]).a, full) << "before the fade";
    fx.simulate(2.1f);  // 8 s of 10: halfway through the fade
    EXPECT_NEAR(WorldEffects::decalColor(fx.decals()[0]).a, full * 0.5f, 1e-3f);
    fx.simulate(2.1f);
    EXPECT_TRUE(fx.decals().empty());

    fx.addDecal(DecalKind::Blood, {0, 0, 0}, 1, 100);  // the oldest, by share of its life
    // Ages the blood mark to 50 of its 100 s while the marks added next stay at zero, which makes
    // it the one to be replaced.
    fx.simulate(50);
    // Starts at 1 because the blood mark already holds one slot, so the loop fills the list
    // exactly and the next addDecal has to evict.
    for (int i = 1; i < WorldEffects::kMaxDecals; ++i)
        fx.addDecal(DecalKind::Scorch, {static_cast<float>(i), 0, 0}, 1, 100);
    ASSERT_EQ(static_cast<int>(fx.decals().size()), WorldEffects::kMaxDecals);
    fx.addDecal(DecalKind::Scorch, {0, 0, 99}, 1, 100);
    EXPECT_EQ(static_cast<int>(fx.decals().size()), WorldEffects::kMaxDecals);
    for (const Decal& d : fx.decals()) EXPECT_NE(d.kind, DecalKind::Blood) << "it gave way";
}

TEST(WorldEffects, NonFiniteInputMakesNothing) {
    Engine engine;
    WorldEffects& fx = WorldEffects::install(engine);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        // Each call has just one bad argument, so each check is exercised alone and not hidden by
        // another.
        fx.spawn(EffectKind::Blood, {bad, 0, 0});
        fx.spawn(EffectKind::Blood, {0, 0, 0}, {0, bad, 0});
        fx.spawn(EffectKind::Blood, {0, 0, 0}, {0, 1, 0}, bad);
        fx.addDecal(DecalKind::Blood, {0, bad, 0}, 1, 5);
        fx.addDecal(DecalKind::Blood, {0, 0, 0}, bad, 5);
        fx.addDecal(DecalKind::Blood, {0, 0, 0}, 1, bad);
        fx.smokeFrom(engine.createObject("Wreck"), bad);
    }
    fx.addDecal(DecalKind::Blood, {0, 0, 0}, 0, 5);
    EXPECT_TRUE(fx.particles().empty());
    EXPECT_TRUE(fx.decals().empty());
    EXPECT_EQ(fx.trailCount(), 0);

    fx.spawn(EffectKind::Sparks, {0, 0, 0});
    // Plain auto takes a copy, so the positions compared below are those from before the bad
    // steps.
    const auto before = fx.particles();
    fx.simulate(nan);
    fx.simulate(-1);
    ASSERT_EQ(fx.particles().size(), before.size());
    EXPECT_EQ(fx.particles()[0].position, before[0].position) << "bad steps move nothing";
}

TEST(WorldEffects, DrawFromTheirOwnRandomSourceNeverTheEngines) {
    Engine a(7), b(7);
    WorldEffects& fx = WorldEffects::install(a);
    // Taken after install and before any request, so a difference later could come only from what
    // happens in between.
    const std::uint64_t hash = a.stateHash();
    for (EffectKind k : kKinds) fx.spawn(k, {0, 0, 0});
    fx.addDecal(DecalKind::Scorch, {0, 0, 0}, 3, 10);
    for (int i = 0; i < 10; ++i) fx.simulate(0.02f);
    EXPECT_EQ(a.random().value(), b.random().value());
    EXPECT_EQ(a.stateHash(), hash) << "effects are not in the state";

    Engine c;
    // Repeats the same spawns in the same order and the same ten steps; changing either loop on
    // one side only would break the comparison.
    WorldEffects& again = WorldEffects::install(c);
    for (EffectKind k : kKinds) again.spawn(k, {0, 0, 0});
    for (int i = 0; i < 10; ++i) again.simulate(0.02f);
    ASSERT_EQ(again.particles().size(), fx.particles().size());
    EXPECT_EQ(again.particles().back().position, fx.particles().back().position)
        << "the same requests give the same effects";
}

TEST(WorldEffects, AWreckSmokesUntilItsTimeRunsOutOrItIsGone) {
    Engine engine;
    WorldEffects& fx = WorldEffects::install(engine);
    GameObject& wreck = engine.createObject("Wreck");
    wreck.setPosition({5, 0, 5});
    fx.smokeFrom(wreck, 2);
    fx.smokeFrom(wreck, 2);
    EXPECT_EQ(fx.trailCount(), 1) << "asking again restarts the same trail";
    // 25 steps are 0.5 s, well inside the 2 s trail. The 100 steps further down bring the total to
    // 2.5 s, past its end.
    for (int i = 0; i < 25; ++i) fx.simulate(0.02f);
    EXPECT_GT(fx.particles().size(), 0u);
    EXPECT_GT(fx.particles().back().position.y, 0.5f) << "smoke rises above the wreck";
    for (int i = 0; i < 100; ++i) fx.simulate(0.02f);
    EXPECT_EQ(fx.trailCount(), 0) << "its time ran out";

    // 30 s is far longer than the single step that follows, so the trail can end only because its
    // object went, not because time ran out.
    fx.smokeFrom(wreck, 30);
    engine.remove(wreck);
    engine.tick(0.02f);
    fx.simulate(0.02f);
    EXPECT_EQ(fx.trailCount(), 0) << "gone with the wreck";

    for (int i = 0; i < WorldEffects::kMaxTrails + 4; ++i)
        fx.smokeFrom(engine.createObject("W"), 10);
    EXPECT_EQ(fx.trailCount(), WorldEffects::kMaxTrails);
}

TEST(WorldEffects, TheRenderListDrawsWhatACameraOfTheDefaultLayerSees) {
    Engine engine;
    GameObject& camObj = engine.createObject("Camera");
    camObj.setPosition({0, 2, -10});
    camObj.lookAt({0, 1, 0});
    camObj.addComponent<Camera>();
    GameObject& uiCam = engine.createObject("UiCamera");
    Camera& ui = uiCam.addComponent<Camera>();
    // Only bit 5 is set, which leaves out the default layer the effects are drawn on. The higher
    // depth puts this camera's pass second, so the indexes into passes below rely on it.
    ui.cullingMask = 1 << 5;
    ui.depth = 10;

    WorldEffects& fx = WorldEffects::install(engine);
    fx.spawn(EffectKind::Sparks, {0, 1, 0});
    fx.spawn(EffectKind::Smoke, {0, 1, 0});
    fx.spawn(EffectKind::Blood, {0, 1, -40});  // behind the camera
    fx.addDecal(DecalKind::Scorch, {0, 0, 0}, 3, 10);
    fx.addDecal(DecalKind::Blood, {0, 0, -40}, 3, 10);
    RenderList list;
    buildRenderList(engine, {}, list);
    ASSERT_EQ(list.passes.size(), 2u);
    const CameraPass& main = list.passes[0];
    EXPECT_FALSE(main.additive.empty()) << "sparks add light";
    EXPECT_FALSE(main.blended.empty()) << "smoke covers";
    EXPECT_LT(main.blended.size() + main.additive.size(), fx.particles().size())
        << "the blood behind the camera is culled";
    // Sparks are the one additive kind spawned here, so a sprite of another shape would mean that
    // smoke or blood went into the wrong list.
    for (const ParticleSprite& s : main.additive)
        EXPECT_EQ(s.shape, static_cast<float>(SpriteShape::Streak));
    ASSERT_EQ(main.decals.size(), 1u);
    EXPECT_EQ(main.decals[0].kind, static_cast<float>(DecalKind::Scorch));
    const CameraPass& hud = list.passes[1];
    EXPECT_TRUE(hud.blended.empty() && hud.additive.empty() && hud.decals.empty());

    // Stepped with the emitters, at the quality's count, and cleared by a scene load.
    const auto n = fx.particles().size();
    // Nothing spawns during this step, so the count can fall only through particles expiring.
    simulateParticles(engine, 5, 2);
    EXPECT_LT(fx.particles().size(), n);
    // Gives the unload a live particle to clear. The marks have lived 5 of their 10 s, so they too
    // are still there until the unload removes them.
    fx.spawn(EffectKind::Dust, {0, 0, 0});
    fx.beforeSceneUnload();
    EXPECT_TRUE(fx.particles().empty() && fx.decals().empty());
}

}  // namespace
}  // namespace jb
