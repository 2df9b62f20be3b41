// Particle emission: bursts, rates that do not depend on the step size, lifetimes, duration,
// caps and the quality count scale.

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Engine.h"

namespace jb {
namespace {

// Drives a particle emitter by hand with chosen time steps and counts the particles left alive.
// The emitter is added to an inactive object, so a test can set its fields first; activating the
// object then enables it, which starts play unless that is turned off. After that the simulate
// calls advance emission and ageing, and nothing here ticks the engine.
struct Fixture {
    Engine engine;
    GameObject& obj = engine.createObject("Fx");
    ParticleEmitter& fx = [this]() -> ParticleEmitter& {
        obj.setActive(false);
        auto& e = obj.addComponent<ParticleEmitter>();
        return e;
    }();
    void start() { obj.setActive(true); }
};

TEST(ParticleEmitter, PlaysOnEnableWithABurstThenRate) {
    Fixture f;
    f.fx.burst = 12;
    f.fx.rate = 10;
    f.fx.lifetime = 5;
    EXPECT_FALSE(f.fx.isPlaying());
    f.start();
    EXPECT_TRUE(f.fx.isPlaying());
    f.fx.simulate(0);
    EXPECT_EQ(f.fx.particles().size(), 12u) << "the burst comes at once";
    f.fx.simulate(0.5f);
    // The 12 of the burst plus 10 per second x 0.5 s make 17.
    EXPECT_EQ(f.fx.particles().size(), 17u);

    Fixture quiet;
    quiet.fx.playOnEnable = false;
    quiet.start();
    // The second simulated before Play must not be saved up: the 20 counted later come from the
    // one second after it.
    quiet.fx.simulate(1);
    EXPECT_TRUE(quiet.fx.particles().empty());
    quiet.fx.Play();
    quiet.fx.simulate(1);
    EXPECT_EQ(quiet.fx.particles().size(), 20u);
}

// At 1000 steps each step is worth only 0.074 of a particle, so the fraction has to carry over or
// nothing would appear. All step sizes should reach 37 x 2 = 74, give or take one for rounding.
TEST(ParticleEmitter, EmissionDoesNotDependOnStepSize) {
    for (int steps : {1, 3, 10, 60, 1000}) {
        Fixture f;
        f.fx.rate = 37;
        f.fx.lifetime = 10;
        f.fx.maxParticles = 1000;
        f.start();
        for (int i = 0; i < steps; ++i) f.fx.simulate(2.0f / steps);
        EXPECT_NEAR(static_cast<int>(f.fx.particles().size()), 74, 1) << steps << " steps";
    }
}

TEST(ParticleEmitter, LifetimeDurationStopAndCap) {
    Fixture f;
    f.fx.rate = 100;
    f.fx.lifetime = 0.5f;
    f.fx.duration = 1;
    f.fx.maxParticles = 1000;
    f.start();
    // 50 steps of 0.02 s reach the duration of 1 s. With a life of 0.5 s, just the particles from
    // the last half second remain, at most 100 x 0.5 = 50.
    for (int i = 0; i < 50; ++i) f.fx.simulate(0.02f);
    EXPECT_FALSE(f.fx.isPlaying()) << "emission ends after its duration";
    EXPECT_TRUE(f.fx.isAlive());
    const std::size_t left = f.fx.particles().size();
    EXPECT_GT(left, 0u);
    EXPECT_LE(left, 50u) << "particles older than their life are gone";
    f.fx.simulate(0.5f);
    EXPECT_TRUE(f.fx.particles().empty());
    EXPECT_FALSE(f.fx.isAlive());

    Fixture capped;
    capped.fx.burst = 500;
    capped.fx.maxParticles = 64;
    capped.start();
    capped.fx.simulate(0.01f);
    EXPECT_EQ(capped.fx.particles().size(), 64u);

    Fixture stopped;
    stopped.fx.rate = 50;
    stopped.fx.lifetime = 10;
    stopped.start();
    stopped.fx.simulate(1);
    stopped.fx.Stop();
    stopped.fx.simulate(1);
    EXPECT_EQ(stopped.fx.particles().size(), 50u) << "Stop keeps live particles";
    stopped.fx.Clear();
    EXPECT_TRUE(stopped.fx.particles().empty());
}

TEST(ParticleEmitter, QualityScalesCountsAndBadStepsAreIgnored) {
    Fixture f;
    f.fx.burst = 100;
    f.fx.rate = 100;
    f.fx.lifetime = 10;
    f.fx.maxParticles = 1000;
    f.start();
    // The scale applies to both sources: 100 x 0.25 from the burst and 100 x 0.25 from one second
    // of rate give 50.
    f.fx.simulate(1, 0.25f);
    EXPECT_EQ(f.fx.particles().size(), 50u);
    // A NaN or negative step must leave the emitter as it was; let in, it could spoil the emission
    // count or the positions, hence the finite check below.
    f.fx.simulate(std::numeric_limits<float>::quiet_NaN());
    f.fx.simulate(-1);
    EXPECT_EQ(f.fx.particles().size(), 50u);
    for (const Particle& p : f.fx.particles()) EXPECT_TRUE(isFinite(p.position));
}

// The two emitters live in separate engines, so equal positions show that their random spread
// repeats and does not draw on state shared between them.
TEST(ParticleEmitter, SameStepsGiveTheSameParticles) {
    Fixture a, b;
    for (Fixture* f : {&a, &b}) {
        f->fx.kind = ParticleKind::Blood;
        f->fx.burst = 20;
        f->fx.lifetime = 5;
        f->start();
        for (int i = 0; i < 10; ++i) f->fx.simulate(0.05f);
    }
    ASSERT_EQ(a.fx.particles().size(), b.fx.particles().size());
    for (std::size_t i = 0; i < a.fx.particles().size(); ++i)
        EXPECT_EQ(a.fx.particles()[i].position, b.fx.particles()[i].position);
    // Blood falls: after a while the spray comes back down.
    a.fx.simulate(1.0f);
    bool anyBelow = false;
    // The object stands at y 0, so a negative height means that a particle has fallen below its
    // source.
    for (const Particle& p : a.fx.particles()) anyBelow |= p.position.y < 0;
    EXPECT_TRUE(anyBelow);
}

TEST(ParticleEmitter, DeactivationClearsAndReactivationReplays) {
    Fixture f;
    f.fx.burst = 5;
    f.start();
    f.fx.simulate(0.01f);
    f.obj.setActive(false);
    // Checked before any further step, so the clearing happens on deactivation itself.
    EXPECT_FALSE(f.fx.isAlive());
    f.obj.setActive(true);
    f.fx.simulate(0);
    EXPECT_GE(f.fx.particles().size(), 5u);
}

}  // namespace
}  // namespace jb
