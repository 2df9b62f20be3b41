// The level bot plays the set-piece levels through the input layer and wins them by their set
// piece, not by the kill count: the rescues by the pick and the ride to the hospital, the
// escape by the getaway car reaching the gate, the chase by the knock-out and the arrest. And the
// developer's test screen, clicked through its buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/GameApp.h"
#include "game/core/GameManager.h"

namespace jb::game {
namespace {

// One row is one level run. The test compares kind as a string to choose extra checks, so "rescue"
// and "chase" must keep these spellings; "escape" gets the common checks alone.
struct SetPiece {
    int level;
    const char* kind;
    std::vector<const char*> lines;  // log lines the run must have written
};

TEST(SetPieceLevels, TheBotWinsEachBySetPiece) {
    const std::vector<SetPiece> pieces{
        {3, "rescue", {"Ambulance Enter Pick Area", "Button Pick Clicked & Patient Is Picked"}},
        {9, "rescue", {"Ambulance Enter Pick Area", "Button Pick Clicked & Patient Is Picked"}},
        {5, "escape", {"Counter is====", "AIPolice Hit ESCPlayer"}},
        {8, "chase", {"Counter is====", "Police Car Hit Theif Car", "Player Health Is 0000"}},
    };
    // The checks in the loop are EXPECT ones, which do not leave the test, so stderr is switched
    // back on after the loop even when a level fails.
    log::setStderrEnabled(false);
    for (const SetPiece& sp : pieces) {
        SCOPED_TRACE(std::string(sp.kind) + " on level " + std::to_string(sp.level));
        GameApp app(AppOptions::throwaway());
        // A capture per level keeps the counts below from including lines of the level before.
        LogCapture logs;
        bot::BotOptions o;
        o.level = sp.level;
        o.timeLimit = 300;
        const bot::BotResult r = bot::playLevel(app, o);
        EXPECT_EQ(r.outcome, bot::Outcome::Won)
            << bot::outcomeText(r.outcome) << " at " << r.gameTime << " s, targets left "
            << r.targetsLeft << ", health " << r.health;
        // A win by kills would report Won as well, so the outcome alone cannot tell the two
        // endings apart; targets still standing can.
        EXPECT_GT(r.targetsLeft, 0) << "won by the kill count, not the set piece";
        for (const char* line : sp.lines) EXPECT_TRUE(logs.contains(line)) << line;
        if (std::string(sp.kind) == "rescue") {
            EXPECT_EQ(app.state().TriggerSwitch.runningTask, 2);
            // The table check passes on one or more pick lines. This one also rejects a patient
            // picked twice.
            EXPECT_EQ(logs.count("Button Pick Clicked & Patient Is Picked"), 1);
        }
        if (std::string(sp.kind) == "chase") {
            // One hit would satisfy the table; the chase needs at least six before the knock-out.
            EXPECT_GE(logs.count("Police Car Hit Theif Car"), 6);
            EXPECT_TRUE(logs.contains("Player Health Is 0000"));
            EXPECT_FLOAT_EQ(app.engine().clock().timeScale(), 1);
        }
        std::printf("%s level %d: %s in %.1f s, targets left %d, health %.1f\n", sp.kind, sp.level,
                    bot::outcomeText(r.outcome), r.gameTime, r.targetsLeft, r.health);
    }
    log::setStderrEnabled(true);
}

TEST(GamePlayTestScreen, GameOverCountsDownToItsPanelAndTheVideoOfferCancelsIt) {
    GameApp app(AppOptions::throwaway());
    Engine& e = app.engine();
    ASSERT_TRUE(e.loadScene("GamePlayTest"));
    UiSystem& ui = *e.extension<UiSystem>();
    // Turns seconds into 0.02 s frames. The added half rounds to the nearest frame, because the
    // cast cuts down: 5.1 s gives 255 frames, even if the float product lands just under that.
    auto tick = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) e.tick(0.02f);
    };
    // A panel counts as shown only when its parents are active too. The path must exist in the
    // scene, as the result of findPath is used directly.
    auto shown = [&](const char* path) { return e.findPath(path)->activeInHierarchy(); };
    tick(0.1f);

    ASSERT_TRUE(ui.clickObject("TestScreen/GameOn/btnGameOver"));
    tick(0.1f);
    EXPECT_TRUE(shown("TestScreen/WatchVideoOffer"));
    EXPECT_EQ(e.findPath("TestScreen/WatchVideoOffer/Count")->getComponent<Text>()->text, "5");
    ASSERT_TRUE(ui.clickObject("TestScreen/WatchVideoOffer/btnWatch"));
    EXPECT_EQ(app.state().globalConstant.watchVideo, 8);
    // Six seconds outlast the count from 5, so a countdown that the video click had failed to
    // cancel would have opened the panel by now.
    tick(6);
    EXPECT_FALSE(shown("TestScreen/WatchVideoOffer"));
    EXPECT_FALSE(shown("TestScreen/GameOverPanel"));

    ASSERT_TRUE(ui.clickObject("TestScreen/GameOn/btnGameOver"));
    // The same click without the video: just past 5 s the panel must be there.
    tick(5.1f);
    EXPECT_TRUE(shown("TestScreen/GameOverPanel"));
    ASSERT_TRUE(ui.clickObject("TestScreen/GameOverPanel/btnBack"));
    tick(0.1f);
    EXPECT_FALSE(shown("TestScreen/GameOverPanel"));
    EXPECT_TRUE(shown("TestScreen/GameOn"));

    ASSERT_TRUE(ui.clickObject("TestScreen/GameOn/btnPause"));
    EXPECT_TRUE(shown("TestScreen/PausePanel"));
    EXPECT_FALSE(shown("TestScreen/GameOn"));
    // Read without a tick in between, so the pause button itself stops time.
    EXPECT_FLOAT_EQ(e.clock().timeScale(), 0);
    ASSERT_TRUE(ui.clickObject("TestScreen/PausePanel/btnMenu"));
    // The scene changes during a tick, and leaving a paused screen must also set time running
    // again.
    tick(0.1f);
    EXPECT_EQ(e.activeSceneIndex(), 1);
    EXPECT_FLOAT_EQ(e.clock().timeScale(), 1);
}

}  // namespace
}  // namespace jb::game
