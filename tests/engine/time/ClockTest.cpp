// The clock's limits: a frame never owes more physics steps than the cap, whatever the time
// scale or frame length, and a cut frame is reported once per run of cut frames.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

TEST(Clock, HugeScalesAndFrameLengthsRunAtMostTheCappedSteps) {
    struct Case {
        float scale, dt;
        int steps;  // physics steps the frame runs
        bool cut;   // its scaled duration was cut to the cap
    };
    const int cap = Clock::kDefaultMaxPhysicsSteps;
    const Case cases[] = {
        {1e6f, 1.0f / 60, cap, true},  // overflowed the step counter before
        {kMax, 1.0f / 3, cap, true},  {1e30f, 1e30f, cap, true},
        {2, 1e30f, 33, false},   // a stall is cut to 1/3 s first: 2/3 s of game time
        {1e6f, kInf, 0, false},  // a frame length that is not finite counts as zero
        {1e6f, kNaN, 0, false},       {1e6f, -1.0f, 0, false},
        {2.99f, 1.0f / 3, 49, false},  // just under the cap
    };
    log::setStderrEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " dt " << c.dt);
        Engine engine;
        Clock& clock = engine.clock();
        clock.setTimeScale(c.scale);
        LogCapture logs;
        engine.tick(c.dt);
        EXPECT_EQ(clock.physicsStepCount(), c.steps);
        EXPECT_TRUE(std::isfinite(clock.deltaTime()) && std::isfinite(clock.time()));
        EXPECT_LE(clock.deltaTime(), Clock::kFixedDeltaTime * cap);
        EXPECT_EQ(clock.cutFrameCount(), c.cut ? 1 : 0);
        EXPECT_EQ(logs.lines().size(), c.cut ? 1u : 0u);
        if (c.cut) {
            EXPECT_EQ(logs.lines()[0].level, LogLevel::Warning);
        }

        // Nothing owed is carried over: back at scale 1, a 0.02 s frame runs one step.
        clock.setTimeScale(1);
        engine.tick(0.02f);
        EXPECT_EQ(clock.physicsStepCount(), c.steps + 1);
        EXPECT_NEAR(clock.fixedTime(), 0.02 * (c.steps + 1), 1e-6);
    }
    log::setStderrEnabled(true);
}

TEST(Clock, CutFramesWarnOncePerRunAndTheCapIsAdjustable) {
    Engine engine;
    Clock& clock = engine.clock();
    LogCapture logs;
    clock.setMaxPhysicsStepsPerFrame(0);
    clock.setMaxPhysicsStepsPerFrame(-3);
    EXPECT_EQ(clock.maxPhysicsStepsPerFrame(), Clock::kDefaultMaxPhysicsSteps);
    EXPECT_EQ(logs.lines().size(), 2u);
    logs.clear();

    clock.setMaxPhysicsStepsPerFrame(3);
    clock.setTimeScale(100);
    for (int i = 0; i < 4; ++i) engine.tick(0.02f);  // 2 s owed each, 0.06 s run
    EXPECT_EQ(clock.physicsStepCount(), 12);
    EXPECT_NEAR(clock.time(), 0.24, 1e-6);
    EXPECT_EQ(logs.lines().size(), 1u) << "one warning for a run of cut frames";
    clock.setTimeScale(1);
    engine.tick(0.02f);
    clock.setTimeScale(100);
    engine.tick(0.02f);
    EXPECT_EQ(logs.lines().size(), 2u) << "a new run warns again";
    EXPECT_EQ(clock.cutFrameCount(), 5);
}

}  // namespace
}  // namespace jb::test
