// Pins the order of lifecycle callbacks documented at the top of engine/scene/Engine.h.

#include <gtest/gtest.h>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

using Lifecycle = WorldTest;

// Both recorders are wired while P is off, so the journal holds their create lines too. Activation
// finishes create and enable for one component before going on to the next, and for all of P
// before C. Start, physics, frame, late and gui then each make a full pass over all three
// components before the next kind begins.
TEST_F(Lifecycle, ActivationVisitsParentBeforeChildrenAndStartsBeforeTheFirstStep) {
    GameObject& parent = held("P");
    GameObject& child = held("C", &parent);
    child.setActive(true);  // still inactive in the hierarchy: the parent is off
    record(parent, j, "P1");
    record(parent, j, "P2");
    record(child, j, "C");
    EXPECT_TRUE(j.take().empty());

    parent.setActive(true);
    EXPECT_EQ(j.take(),
              (Lines{"P1:create", "P1:enable", "P2:create", "P2:enable", "C:create", "C:enable"}));

    engine.tick(0.02f);  // one physics step owed
    EXPECT_EQ(j.take(), (Lines{"P1:start", "P2:start", "C:start", "P1:physics", "P2:physics",
                               "C:physics", "P1:frame", "P2:frame", "C:frame", "P1:late", "P2:late",
                               "C:late", "P1:gui", "P2:gui", "C:gui"}));

    parent.setActive(false);
    EXPECT_EQ(j.take(), (Lines{"P1:disable", "P2:disable", "C:disable"}));
    parent.setActive(true);  // no second create or start
    EXPECT_EQ(j.take(), (Lines{"P1:enable", "P2:enable", "C:enable"}));
    engine.tick(0.01f);  // no physics step owed yet
    EXPECT_EQ(j.take(), (Lines{"P1:frame", "P2:frame", "C:frame", "P1:late", "P2:late", "C:late",
                               "P1:gui", "P2:gui", "C:gui"}));
}

TEST_F(Lifecycle, InactiveObjectGetsCreateOnFirstActivation) {
    GameObject& o = held("O");
    Recorder& r = record(o, j, "R");
    engine.tick(0.02f);
    // A tick over an object that was never activated must not create its components.
    EXPECT_TRUE(j.take().empty());
    r.setEnabled(false);
    o.setActive(true);  // a disabled component is still created, but not enabled or started
    EXPECT_EQ(j.take(), (Lines{"R:create"}));
    engine.tick(0.02f);
    EXPECT_TRUE(j.take().empty());
    r.setEnabled(true);
    EXPECT_EQ(j.take(), (Lines{"R:enable"}));
    // A zero-length frame still runs start, frame, late and gui. It adds no time, so no physics
    // step is owed and none is expected in the list.
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"R:start", "R:frame", "R:late", "R:gui"}));
}

TEST_F(Lifecycle, ComponentAddedToActiveObjectIsCreatedAtOnce) {
    GameObject& o = engine.createObject("O");
    // The object is already active, so create and enable run inside addComponent, while the
    // journal is still null and note() writes nothing. That is why the first line the test sees is
    // the start.
    Recorder& r = o.addComponent<Recorder>();
    EXPECT_TRUE(r.isActiveAndEnabled());
    r.journal = &j;
    r.label = "R";
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"R:start", "R:frame", "R:late", "R:gui"}));
}

TEST_F(Lifecycle, ObjectsCreatedDuringFrameStartNextFrame) {
    GameObject& o = held("O");
    Recorder& spawner = record(o, j, "S");
    int spawned = 0;
    spawner.onFrameHook = [&](Recorder&) {
        // The hook runs on every frame of S, so the counter limits it to one spawn. Without it the
        // second tick would make another N and add its lines.
        if (spawned++ > 0) return;
        GameObject& n = held("N");
        record(n, j, "N");
        n.setActive(true);
    };
    o.setActive(true);
    j.take();
    engine.tick(0.0f);
    // The new one is created and enabled inside S's frame step, but starts next frame.
    EXPECT_EQ(j.take(), (Lines{"S:start", "S:frame", "N:create", "N:enable", "S:late", "S:gui"}));
    engine.tick(0.0f);
    EXPECT_EQ(j.take(),
              (Lines{"N:start", "S:frame", "N:frame", "S:late", "N:late", "S:gui", "N:gui"}));
}

TEST_F(Lifecycle, EnabledDuringStartPassStartsInTheSamePass) {
    GameObject& a = held("A");
    GameObject& b = held("B");
    Recorder& ra = record(a, j, "A");
    record(b, j, "B");
    // B is switched on from inside A's start. Its create and enable run nested there, and the
    // start pass still reaches it, so B joins the frame step of this same tick, unlike an object
    // activated during the frame step.
    ra.onStartHook = [&](Recorder&) { b.setActive(true); };
    a.setActive(true);
    j.take();
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"A:start", "B:create", "B:enable", "B:start", "A:frame", "B:frame",
                               "A:late", "B:late", "A:gui", "B:gui"}));
}

TEST_F(Lifecycle, CallbackThatDeactivatesItsObjectStopsTheVisit) {
    GameObject& o = held("O");
    GameObject& child = held("C", &o);
    child.setActive(true);
    Recorder& first = record(o, j, "R1");
    record(o, j, "R2");
    record(child, j, "C");
    // The hook switches O off while the activation walk is still on its first component. R1 is
    // disabled at once, and the walk must then give up: R2 and the child C never get even a
    // create.
    first.onEnableHook = [&](Recorder&) { o.setActive(false); };
    o.setActive(true);
    EXPECT_EQ(j.take(), (Lines{"R1:create", "R1:enable", "R1:disable"}));
    EXPECT_FALSE(o.activeInHierarchy());
}

TEST_F(Lifecycle, DisabledDuringFrameIsSkippedForTheRestOfThatFrame) {
    GameObject& o = held("O");
    Recorder& a = record(o, j, "A");
    Recorder& b = record(o, j, "B");
    a.onFrameHook = [&](Recorder&) { b.setEnabled(false); };
    o.setActive(true);
    engine.tick(0.0f);
    j.take();
    a.onFrameHook = nullptr;
    // The warm-up tick ran the hook and left B disabled. B is switched on again so that it enters
    // the measured tick running, and the take below drops the enable line.
    b.setEnabled(true);
    a.onFrameHook = [&](Recorder&) { b.setEnabled(false); };
    j.take();
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"A:frame", "B:disable", "A:late", "A:gui"}));
    // Re-enabled while the list is being walked: joins from the next walk on, in a stable order.
    a.onFrameHook = [&](Recorder&) { b.setEnabled(true); };
    engine.tick(0.0f);
    // B missed the frame walk that re-enabled it but gets late and gui. There is no B:start
    // because B already started in the warm-up tick.
    EXPECT_EQ(j.take(), (Lines{"A:frame", "B:enable", "A:late", "B:late", "A:gui", "B:gui"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowTheScaledClock) {
    GameObject& o = held("O");
    record(o, j, "R");
    o.setActive(true);
    j.take();
    auto physicsCount = [&] {
        int n = 0;
        // take() empties the journal, so each count covers one tick only.
        for (auto& l : j.take()) n += l == "R:physics";
        return n;
    };
    struct Case {
        float scale, dt;
        int steps;
    };
    // Each case runs one frame after the accumulator was drained by the previous ones.
    for (Case c : {Case{1, 0.02f, 1}, Case{1, 0.05f, 2}, Case{1, 0.01f, 1}, Case{1, 0.01f, 0},
                   Case{0, 0.5f, 0}, Case{2, 0.02f, 2}, Case{0.5f, 0.04f, 1}}) {
        // The order of the cases matters, because time short of a 0.02 s step carries over. The
        // 0.05 case runs 2 steps and leaves 0.01, so the next 0.01 completes a step. The one after
        // leaves 0.01 again, which scale 0 keeps; then 2 * 0.02 + 0.01 = 0.05 gives 2 steps, and
        // 0.5 * 0.04 + 0.01 = 0.03 gives 1.
        engine.clock().setTimeScale(c.scale);
        engine.tick(c.dt);
        EXPECT_EQ(physicsCount(), c.steps) << "scale " << c.scale << " dt " << c.dt;
    }
    // deltaTime() is the scaled value of the last case, 0.5 * 0.04. Halving a float is exact, so
    // plain equality holds.
    EXPECT_EQ(engine.clock().deltaTime(), 0.02f);
}

TEST_F(Lifecycle, ClockRefusesBadScalesAndClampsStalls) {
    engine.clock().setTimeScale(0.5f);
    engine.clock().setTimeScale(-1.0f);
    // NaN compares false with everything, so a test for negative values alone would not catch it.
    engine.clock().setTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(engine.clock().timeScale(), 0.5f);
    engine.tick(10.0f);  // a stall is cut to the maximum frame length
    EXPECT_FLOAT_EQ(engine.clock().unscaledDeltaTime(), 1.0f / 3.0f);
    // The cut comes before the scaling: 10 becomes 1/3, then half of that is 1/6. Scaling first
    // would give 5, cut to 1/3.
    EXPECT_FLOAT_EQ(engine.clock().deltaTime(), 1.0f / 6.0f);
}

}  // namespace
}  // namespace jb::test
