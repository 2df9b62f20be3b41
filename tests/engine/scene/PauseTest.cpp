// The engine-level pause (the app lost focus): nothing runs and no time passes, whatever the
// game does with the time scale meanwhile.

#include <gtest/gtest.h>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

using Pause = WorldTest;

TEST_F(Pause, StopsEveryStepAndBothClocksAndLeavesTheTimeScaleToTheGame) {
    GameObject& o = held("O");
    Recorder& r = record(o, j, "R");
    r.invoke("scaled", 0.1f, [&] { j.add("scaled call"); });
    r.invoke(
        "unscaled", 0.07f, [&] { j.add("unscaled call"); }, ClockKind::Unscaled);
    o.setActive(true);
    engine.tick(0.02f);
    j.take();
    const double time = engine.clock().time(), unscaled = engine.clock().unscaledTime();

    engine.setPaused(true);
    engine.clock().setTimeScale(1);  // the game's own resume must not undo the pause
    for (int i = 0; i < 10; ++i) engine.tick(0.02f);
    EXPECT_TRUE(j.take().empty()) << "no callback, delayed call or routine ran";
    EXPECT_EQ(engine.clock().time(), time);
    EXPECT_EQ(engine.clock().unscaledTime(), unscaled);

    engine.clock().setTimeScale(0.5f);  // a game pause or slow motion set while paused stays
    engine.setPaused(false);
    EXPECT_EQ(engine.clock().timeScale(), 0.5f);
    engine.tick(0.04f);  // 0.02 s of game time: one physics step
    EXPECT_EQ(j.take(), (Lines{"R:physics", "R:frame", "R:late", "R:gui"}));
    engine.tick(0.02f);  // unscaled 0.08 s: the unscaled call is due, the scaled one not yet
    EXPECT_EQ(j.take(), (Lines{"R:frame", "unscaled call", "R:late", "R:gui"}));
}

TEST_F(Pause, SetInsideAFrameAppliesFromTheNextOne) {
    GameObject& o = held("O");
    Recorder& r = record(o, j, "R");
    r.onFrameHook = [&](Recorder&) { engine.setPaused(true); };
    o.setActive(true);
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"R:create", "R:enable", "R:start", "R:frame", "R:late", "R:gui"}));
    EXPECT_TRUE(engine.paused());
    engine.tick(0.0f);
    EXPECT_TRUE(j.take().empty());
}

}  // namespace
}  // namespace jb::test
