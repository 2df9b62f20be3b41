// The level bot plays the set-piece levels through the input layer and wins them by their set
// piece, not by the kill count: the rescues by the pick and the ride to the hospital, the
// escape by the getaway car reaching the gate, the chase by the knock-out and the arrest. And the
// developer's test screen, clicked through its buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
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
    log::setStderrEnabled(false);
    for (const SetPiece& sp : pieces) {
        SCOPED_TRACE(std::string(sp.kind) + " on level " + std::to_string(sp.level));
        GameApp app(AppOptions::throwaway());
        LogCapture logs;
        bot::BotOptions o;
        o.level = sp.level;
        o.timeLimit = 300;
        const bot::BotResult r = bot::playLevel(app, o);
        EXPECT_EQ(r.outcome, bot::Outcome::Won)
            << bot::outcomeText(r.outcome) << " at " << r.gameTime << " s, targets left "
            << r.targetsLeft << ", health " << r.health;
        EXPECT_GT(r.targetsLeft, 0) << "won by the kill count, not the set piece";
        // An errand takes play, as a kill count does.
        EXPECT_GE(r.panelAt - r.confirmedAt, 30) << "errand done too soon";
        for (const char* line : sp.lines) EXPECT_TRUE(logs.contains(line)) << line;
        if (std::string(sp.kind) == "rescue") {
            EXPECT_EQ(app.state().TriggerSwitch.runningTask, 2);
            EXPECT_EQ(logs.count("Button Pick Clicked & Patient Is Picked"), 1);
        }
        if (std::string(sp.kind) == "chase") {
            EXPECT_GE(logs.count("Police Car Hit Theif Car"), 6);
            EXPECT_TRUE(logs.contains("Player Health Is 0000"));
            EXPECT_FLOAT_EQ(app.engine().clock().timeScale(), 1);
        }
        std::printf("%s level %d: %s in %.1f s, targets left %d, health %.1f\n", sp.kind, sp.level,
                    bot::outcomeText(r.outcome), r.gameTime, r.targetsLeft, r.health);
    }
    log::setStderrEnabled(true);
}

// Left alone after the objective, the chase does not win itself: the police wait for the creature
// to lead them into the thief's way.
TEST(SetPieceLevels, TheChaseIsNotWonWithoutInput) {
    log::setStderrEnabled(false);
    GameApp app(AppOptions::throwaway());
    LogCapture logs;
    bot::BotOptions o;
    o.level = 8;
    o.standStill = true;
    o.timeLimit = 200;
    const bot::BotResult r = bot::playLevel(app, o);
    log::setStderrEnabled(true);
    EXPECT_NE(r.outcome, bot::Outcome::Won) << "at " << r.gameTime << " s";
    EXPECT_FALSE(logs.contains("Police Car Hit Theif Car"));
}

// The three-two-one-go holds the run: from the confirmation to GO the creature, the drain and
// the set piece's vehicles stay still, though the joystick is pushed; at GO it all starts.
TEST(SetPieceLevels, TheCountdownHoldsTheRunUntilGo) {
    struct Case {
        int level;
        std::vector<const char*> vehicles;  // under the level's SetPiece
    };
    const std::vector<Case> cases{{5, {"GetawayCar", "Run/AIPolice0"}},
                                  {8, {"Run/TheifCar", "Run/PoliceCar0"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameApp app(AppOptions::throwaway());
        Engine& e = app.engine();
        app.state().globalConstant.selectedlevel = c.level;
        ASSERT_TRUE(bot::loadGameplayWith(app, ""));
        GameManager& gm = *GameManager::instance(e);
        auto tick = [&](float seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) e.tick(0.02f);
        };
        tick(0.1f);
        UiSystem& ui = *e.extension<UiSystem>();
        ASSERT_TRUE(ui.clickObject("HUD/ObjectivePanel/btnOk"));
        const std::string sp = "Levels/Level_0" + std::to_string(c.level) + "/SetPiece/";
        GameObject& creature = *gm.MainPlayers[0];
        const Vec3 creatureAt = creature.position();
        std::vector<Vec3> at;
        for (const char* v : c.vehicles) at.push_back(e.findPath(sp + v)->position());
        e.extension<Input>()->pressKey(Key::W);  // a player holds "forward" all along
        tick(2.9f);  // "3", "2" and "1"; GO shows 3 s after the confirmation
        EXPECT_FALSE(gm.CFController->activeInHierarchy());
        EXPECT_FLOAT_EQ(GameManager::health(e), 100);
        EXPECT_EQ(creature.position(), creatureAt);
        for (std::size_t k = 0; k < at.size(); ++k)
            EXPECT_EQ(e.findPath(sp + c.vehicles[k])->position(), at[k]) << c.vehicles[k];
        tick(1);
        EXPECT_TRUE(gm.CFController->activeInHierarchy());
        EXPECT_LT(GameManager::health(e), 100);
        EXPECT_NE(creature.position(), creatureAt);
    }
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
