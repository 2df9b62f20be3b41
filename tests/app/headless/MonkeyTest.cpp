// The monkey: reproducible random play, and each of its rules catching the fault it is for.
// The typed read commands next to it.

#include "app/headless/MonkeyCommands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "engine/services/RewardLedger.h"
#include "game/app/GameApp.h"

namespace jb::headless {
namespace {

// Plays seeded random input against a real game and compares the reports, then drives the typed
// read commands through the script runner. monkeyFromScene and runScript each build a throwaway
// GameApp per call, so saved values, ledger entries and scenes cannot pass from one run to the
// next. Faults are injected through a per-frame callback and must show up in the report's broken
// text. Tests that provoke errors share the log's stderr switch, so they turn it off first and on
// again afterwards.
constexpr float kFrame = 1.0f / 60;

// Loads the scene in a new app and hands it to runMonkey. The callback runMonkey takes knows only
// the frame number, so a lambda adds the app; it holds references to app and fault, which both
// live until this function returns.
MonkeyReport monkeyFromScene(int scene, std::uint32_t seed, long frames,
                             const std::function<void(game::GameApp&, long)>& fault = {}) {
    game::GameApp app(game::AppOptions::throwaway());
    EXPECT_TRUE(app.engine().loadScene(scene));
    // An empty fault has to stay an empty function. Wrapped in the lambda it would look callable
    // and throw std::bad_function_call when run.
    return runMonkey(app, seed, frames, kFrame,
                     fault ? std::function<void(long)>([&](long f) { fault(app, f); })
                           : std::function<void(long)>());
}

TEST(Monkey, SameSeedAndSceneGiveTheSameRunOnEveryScene) {
    for (int scene = 0; scene < 3; ++scene) {
        const MonkeyReport a = monkeyFromScene(scene, 11, 400);
        const MonkeyReport b = monkeyFromScene(scene, 11, 400);
        const MonkeyReport c = monkeyFromScene(scene, 12, 400);
        EXPECT_EQ(a.broken, "") << "scene " << scene;
        EXPECT_EQ(a.frames, 400);
        // More events than frames means that input averages over one event per frame, so equal
        // digests cannot come from two idle runs.
        EXPECT_GT(a.events, 400);
        EXPECT_EQ(a.digest, b.digest) << "scene " << scene;
        EXPECT_EQ(a.events, b.events);
        EXPECT_EQ(a.clicks, b.clicks);
        // Guards the equality checks above: a digest that ignored the input would pass them all,
        // but would also match for seed 12.
        EXPECT_NE(a.digest, c.digest) << "scene " << scene << ": the seed drives the input";
    }
}

// Each case breaks one rule at frame 30 of a 100-frame run. The report must carry that rule's
// exact text and stop counting at 30, which shows that the break is noticed in the frame it
// happens.
TEST(Monkey, EachRuleStopsTheRunAtTheFrameItBreaks) {
    struct Case {
        const char* rule;
        std::function<void(game::GameApp&)> fault;
        std::string broken;
    };
    const Case cases[] = {
        {"gold", [](game::GameApp& a) { a.state().gameData.SetGold(-5); }, "frame 30: gold is -5"},
        {"unlock count", [](game::GameApp& a) { a.state().gameData.SetCurrentChaselevel(0); },
         "frame 30: UnlockLevelChase fell from 1 to 0"},
        {"reward paid twice",
         [](game::GameApp& a) {
             // Both payments use the id that videoFinished returned, so the ledger sees one video
             // paid twice. The ledger belongs to a new app, which is why the expected text names
             // video 1.
             RewardLedger& ledger = RewardLedger::of(a.engine());
             const int video = ledger.videoFinished("test");
             ledger.rewardPaid(video);
             ledger.rewardPaid(video);
         },
         "frame 30: video 1 from test paid 2 times"},
        {"error logged", [](game::GameApp&) { log::error("Something broke"); },
         "frame 30: error logged: Something broke"},
    };
    for (const Case& c : cases) {
        log::setStderrEnabled(false);
        const MonkeyReport r = monkeyFromScene(1, 5, 100, [&](game::GameApp& app, long frame) {
            // The fault fires in one frame only, so frames 1 to 29 also show that the unbroken
            // game raises no rule.
            if (frame == 30) c.fault(app);
        });
        log::setStderrEnabled(true);
        EXPECT_EQ(r.broken, c.broken) << c.rule;
        EXPECT_EQ(r.frames, 30) << c.rule;
    }
}

struct ScriptResult {
    int exitCode;
    std::string output;
};

ScriptResult runScript(const std::string& script) {
    game::GameApp app(game::AppOptions::throwaway());
    std::ostringstream out;
    ScriptRunner runner(app, out);
    std::istringstream in(script);
    // Braced initialisers are evaluated left to right, so the run has finished writing before
    // out.str() is read.
    return {runner.run(in, "t.jbs"), out.str()};
}

TEST(TypedReads, ReadThroughTheGamesAccessorsWithTheirDefaults) {
    const ScriptResult r = runScript(R"(
expect-data Gold 0
expect-data UnlockLevelChase 1
expect-data SoundVolume 1
expect-owned 0
set-int Gold 250
set-int GetWatchVideo3 2
set-string PurchasedItem AQAAAAACAAAA
set-int isBoss 1
expect-data Gold 250
expect-data GetWatchVideo3 2
expect-data PurchasedItem 0,2
expect-owned 0,2
expect-claimed true Boss
expect-claimed false Kill 5 Enemy
expect-audio-volume 1
expect-audio-paused false
monkey 1 10
monkey 2 25 events
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("monkey seed 1: 10 frames, "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" 0 rule breaks, digest "), std::string::npos) << r.output;
    const std::size_t at = r.output.find("monkey seed 2: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // The search starts at the seed 2 line so that it cannot pick up the count of seed 1. "
    // frames, " is 9 characters long, so adding 9 lands on the first digit, and stol stops at the
    // text after the number.
    const long events = std::stol(r.output.substr(r.output.find(" frames, ", at) + 9));
    EXPECT_GE(events, 25);
    EXPECT_LE(events, 27) << "stops at the frame that reaches the count";

    const std::pair<const char*, const char*> failures[] = {
        {"set-int Gold 5\nexpect-data Gold 6\n", "t.jbs:2: data Gold is 5, expected 6"},
        {"expect-data Nothing 1\n", "t.jbs:1: no typed accessor for saved key Nothing"},
        {"set-string PurchasedItem nonsense\nexpect-owned 0\n",
         "t.jbs:2: owned creatures are none, expected 0"},
        {"expect-claimed yes Boss\n", "t.jbs:1: expected true or false"},
        {"expect-audio-volume 0.5\n", "t.jbs:1: master volume is 1, expected 0.5"},
        {"expect-audio-paused true\n", "t.jbs:1: audio paused is false"},
        {"set-int Gold -1\nmonkey 1 10\n", "t.jbs:2: monkey seed 1, frame 1: gold is -1"},
        {"monkey 1 lots\n", "t.jbs:1: N must be 0..1000000000"},
    };
    log::setStderrEnabled(false);
    for (const auto& [script, message] : failures) {
        const ScriptResult f = runScript(script);
        EXPECT_EQ(f.exitCode, 1) << script;
        EXPECT_NE(f.output.find(message), std::string::npos) << f.output;
    }
    log::setStderrEnabled(true);
}

}  // namespace
}  // namespace jb::headless
