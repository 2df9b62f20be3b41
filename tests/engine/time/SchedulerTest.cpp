// Delayed calls and timed routines: timing on both clocks, order within a frame, cancellation.

#include <gtest/gtest.h>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

// Drives the engine by hand with fixed frame lengths, so no test depends on real time. One object
// carries a Recorder that writes into j, and tests attach their calls and routines to it.
class Timing : public ::testing::Test {
protected:
    void SetUp() override {
        obj = &engine.createObject("O");
        rec = &obj->addComponent<Recorder>();
        rec->journal = &j;
        rec->label = "R";
        // A zero-length frame starts the component without moving the clock; the startup lines are
        // then taken out so that tests see only their own.
        engine.tick(0.0f);  // start it
        j.take();
    }
    /// Runs frames of dt until `seconds` of unscaled time have passed.
    void run(float seconds, float dt = 0.02f) {
        // Adding one half rounds to the nearest frame count; plain truncation could lose a frame
        // when the float quotient lands just below a whole number.
        int n = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) engine.tick(dt);
    }
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject* obj = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(Timing, OrderWithinAFrameIsFrameStepsRoutinesDelayedCallsLate) {
    rec->invoke("call", 0.0f, [&] { j.add("call"); });
    // The journal is a parameter because a coroutine keeps its parameters in its frame, while
    // captures stay in the lambda object, which would have to outlive every resume.
    auto routine = [](Journal& jj) -> Routine {
        jj.add("routine begins");
        co_await nextFrame();
        jj.add("routine after next frame");
        // A wait of 0 still suspends until the next frame's routine phase, which is why its line
        // appears only after the second tick.
        co_await wait(0.0f);
        jj.add("routine after wait 0");
    };
    rec->startRoutine(routine(j));
    EXPECT_EQ(j.take(), (Lines{"routine begins"})) << "runs synchronously to its first wait";
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"R:frame", "routine after next frame", "call", "R:late", "R:gui"}));
    engine.tick(0.0f);
    EXPECT_EQ(j.take(), (Lines{"R:frame", "routine after wait 0", "R:late", "R:gui"}));
}

TEST_F(Timing, ScaledAndUnscaledClocks) {
    std::vector<std::string> fired;
    rec->invoke("scaled", 1.0f, [&] { fired.push_back("scaled call"); });
    rec->invoke(
        "unscaled", 1.0f, [&] { fired.push_back("unscaled call"); }, ClockKind::Unscaled);
    auto r = [](std::vector<std::string>& f, ClockKind k) -> Routine {
        co_await WaitSeconds{1.0f, k};
        f.push_back(k == ClockKind::Scaled ? "scaled routine" : "unscaled routine");
    };
    rec->startRoutine(r(fired, ClockKind::Scaled));
    rec->startRoutine(r(fired, ClockKind::Unscaled));
    engine.clock().setTimeScale(0);
    // Two seconds of real time pass the 1 s mark for the unscaled pair only. The routine comes
    // first although the call was registered earlier, because routines run before delayed calls
    // within a frame.
    run(2.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"unscaled routine", "unscaled call"}));
    engine.clock().setTimeScale(2);
    // At scale 2 this is 0.96 s of game time, just short of 1 s; the 0.04 s that follow bring it
    // to 1.04 s.
    run(0.48f);
    EXPECT_EQ(fired.size(), 2u);
    run(0.04f);
    EXPECT_EQ(fired, (std::vector<std::string>{"unscaled routine", "unscaled call",
                                               "scaled routine", "scaled call"}));
}

TEST_F(Timing, WaitEndsOnTheFirstFrameAtOrPastItsTime) {
    double resumedAt = -1;
    auto r = [](Engine& e, double& at) -> Routine {
        co_await wait(2.5f);
        at = e.clock().time();
    };
    rec->startRoutine(r(engine, resumedAt));
    const double started = engine.clock().time();
    // 124 frames of 0.02 s, one short of the 2.5 s wait; the single frame after it must resume the
    // routine.
    run(2.48f);
    EXPECT_LT(resumedAt, 0);
    run(0.02f);
    EXPECT_NEAR(resumedAt - started, 2.5, 1e-6);
}

TEST_F(Timing, CancelByNameAndRepeat) {
    int a = 0, b = 0;
    rec->invoke("A", 0.1f, [&] { ++a; });
    // Two pending calls share the name, and one cancelInvoke must drop both while B stays.
    rec->invoke("A", 0.2f, [&] { ++a; });
    rec->invoke("B", 0.1f, [&] { ++b; });
    EXPECT_TRUE(rec->isInvoking("A"));
    rec->cancelInvoke("A");
    EXPECT_FALSE(rec->isInvoking("A"));
    run(0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    rec->invokeRepeating("Ping", 0.1f, 0.1f);
    // Covers the pings due at 0.1, 0.2 and 0.3 s but not the one at 0.4 s.
    run(0.35f);
    EXPECT_EQ(j.take().size() > 0, true);
    int pings = 0;
    for (auto& l : j.lines) pings += l == "R:Ping";
    EXPECT_EQ(pings, 3);
    rec->cancelInvoke("Ping");
    // Long enough for five more pings, so an unchanged count shows that the repetition has
    // stopped.
    run(0.5f);
    pings = 0;
    for (auto& l : j.lines) pings += l == "R:Ping";
    EXPECT_EQ(pings, 3);

    LogCapture logs;
    // The unknown name is reported by this call itself, as no frame runs before the check.
    rec->invoke("NoSuchOp", 0.1f);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(Timing, RoutinesWaitForEachOtherAndForCompletions) {
    std::vector<std::string> log;
    Completion request;
    auto child = [](std::vector<std::string>& l) -> Routine {
        co_await wait(0.5f);
        l.push_back("child done");
    };
    auto parent = [](Component& owner, std::vector<std::string>& l, auto childFn,
                     Completion req) -> Routine {
        RoutineHandle h = owner.startRoutine(childFn(l));
        co_await h;
        l.push_back("parent after child");
        co_await req;
        l.push_back("parent after request");
    };
    // request is passed by value, yet completing the original below wakes the routine, so copies
    // of a Completion share one state.
    rec->startRoutine(parent(*rec, log, child, request));
    run(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"child done", "parent after child"}));
    request.complete();
    EXPECT_EQ(log.size(), 2u) << "completion resumes in the next routine phase";
    engine.tick(0.02f);
    EXPECT_EQ(log.back(), "parent after request");
    EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

TEST_F(Timing, DeactivationEndsRoutinesButKeepsDelayedCalls) {
    int steps = 0, calls = 0;
    auto loop = [](int& s) -> Routine {
        for (;;) {
            co_await wait(0.1f);
            ++s;
        }
    };
    rec->startRoutine(loop(steps));
    // Due at about the time the object is deactivated. Together with the final count of 1, this
    // shows that the call is not dropped as the routine is.
    rec->invoke("c", 0.3f, [&] { ++calls; });
    run(0.2f);
    EXPECT_EQ(steps, 2);
    rec->setEnabled(false);  // disabling the component keeps its routines
    run(0.1f);
    EXPECT_EQ(steps, 3);
    obj->setActive(false);
    run(0.5f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(calls, 1);
    LogCapture logs;
    // On an inactive object no routine starts: the returned handle tests false and one line is
    // logged.
    EXPECT_FALSE(rec->startRoutine(loop(steps)));
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(Timing, RoutineThatRemovesItsOwnerEndsCleanly) {
    // Counts its live instances through alive, so the test can see whether the locals in the
    // routine's frame were destroyed.
    struct Tracker {
        int* alive;
        explicit Tracker(int* a) : alive(a) { ++*alive; }
        ~Tracker() { --*alive; }
    };
    int alive = 0;
    auto r = [](Engine& e, GameObject& o, int* a) -> Routine {
        Tracker t(a);
        co_await wait(0.1f);
        e.remove(o);
        // The routine is still executing here, so its frame can be destroyed only once it suspends
        // at the wait below.
        o.setActive(false);  // stops every routine of its components, this one included
        co_await wait(1.0f);
        ADD_FAILURE() << "resumed after its owner was removed";
    };
    rec->startRoutine(r(engine, *obj, &alive));
    EXPECT_EQ(alive, 1);
    run(0.2f);
    EXPECT_EQ(alive, 0) << "the frame was destroyed with its locals";
    EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

TEST_F(Timing, ExceptionInARoutineIsLoggedAndEndsIt) {
    auto r = []() -> Routine {
        // The wait moves the throw out of startRoutine and into a later tick, which must catch it
        // and carry on with the frame.
        co_await wait(0.1f);
        throw std::runtime_error("boom");
    };
    LogCapture logs;
    rec->startRoutine(r());
    run(0.2f);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Routine ended by an exception: boom"));
    EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

}  // namespace
}  // namespace jb::test
