// The secondary gameplay panel (its button table and the watch-to-continue countdown, also while
// paused), the three-two-one-go countdown and the mission panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "game/core/RaceCountDown.h"
#include "game/core/Vexa_GamePlay.h"
#include "game/core/Vexa_MissionObjective.h"
#include "tests/game/core/CoreTestApp.h"

namespace jb::game {
namespace {

using testing::CoreTestApp;
using testing::kFrame;

// Fixture for the panel tests. panel() builds a small scene with the secondary panel and its three
// child objects, and each test then sends button names to gameplayBtnClick and lets frames pass.
// Results are read from the children's active flags, the countdown text, the panel's own fields
// and the shared app state. The object pointers stay null until panel() has run.
class GamePlayPanelTest : public ::testing::Test {
protected:
    CoreTestApp t;
    GameObject* gameOver = nullptr;
    GameObject* pause = nullptr;
    GameObject* offer = nullptr;
    Text* countText = nullptr;

    // May be called again after a scene change, as the restart test does; each call points the
    // fixture's members at the newly built objects. All references and countDownTime are filled in
    // before the tick, because the start step copies the time into temCount.
    Vexa_GamePlay& panel(float countDownTime = 5.0f) {
        t.gameplay(2);
        GameObject& root = t.engine().createObject("GamePlayPanel2");
        gameOver = &root.addChild("GameOver");
        pause = &root.addChild("Pause");
        offer = &root.addChild("WatchVideo");
        // Everything starts hidden, so an object found active later was switched on by the panel.
        for (GameObject* o : {gameOver, pause, offer}) o->setActive(false);
        countText = &root.addChild("CountDownText").addComponent<Text>();
        auto& p = root.addComponent<Vexa_GamePlay>();
        p.gameoOver_P = gameOver->ref();
        p.pause_P = pause->ref();
        p.watchVideoToContinue = offer->ref();
        p.countDownTimeText = countText;
        p.countDownTime = countDownTime;
        t.tick();  // start step: temCount from countDownTime
        return p;
    }
};

TEST_F(GamePlayPanelTest, GameOverShowsTheOfferThenThePanelFiveGameSecondsLater) {
    Vexa_GamePlay& p = panel();
    EXPECT_FLOAT_EQ(p.temCount, 5.0f);
    p.gameplayBtnClick("btnGameOver");
    t.tick();
    EXPECT_TRUE(t.state().globalConstant.isGameOver);
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_TRUE(p.countDownStart);
    EXPECT_EQ(countText->text, "5");  // 4.98 rounded
    const double shownAfter = t.runUntil([&] { return gameOver->activeSelf(); }, 10);
    // Five seconds of 0.02 s frames, the first counted already; the 32-bit subtraction may
    // leave a residue that costs one frame more.
    EXPECT_GE(shownAfter + kFrame, 5.0 - 1e-3);
    EXPECT_LE(shownAfter + kFrame, 5.0 + kFrame + 1e-3);
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_FALSE(p.countDownStart);
    EXPECT_EQ(countText->text, "0");

    // Asking again after the countdown shows nothing new until the panel is reset.
    gameOver->setActive(false);
    p.gameplayBtnClick("btnGameOver");
    // Six seconds outlast the five-second countdown, so a countdown that had started again would
    // have shown the game-over panel by now.
    t.run(6);
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_FALSE(gameOver->activeSelf());
    p.IsRecoverHealth();
    EXPECT_FALSE(p.isOver);
    EXPECT_FLOAT_EQ(p.temCount, 5.0f);
    t.tick();
    EXPECT_FALSE(t.state().globalConstant.isGameOver);
    p.gameplayBtnClick("btnGameOver");
    t.tick();
    EXPECT_TRUE(offer->activeSelf());
}

TEST_F(GamePlayPanelTest, TheCountdownStandsStillWhilePausedByThisPanel) {
    Vexa_GamePlay& p = panel();
    // A stored volume other than 1 and 0 lets the resume check tell a restored setting from full
    // volume, and a volume of 0 would keep pausing from muting at all.
    t.state().gameData.SetVolum(0.8f);
    p.gameplayBtnClick("btnGameOver");
    t.run(1);
    p.gameplayBtnClick("btnPause");
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FLOAT_EQ(t.engine().clock().timeScale(), 0);
    EXPECT_FLOAT_EQ(t.audio().masterVolume(), 0);
    const float left = p.temCount;
    // About four seconds are left here, so twenty would finish the countdown several times over if
    // it ignored the zero time scale.
    t.run(20);
    EXPECT_FLOAT_EQ(p.temCount, left);
    EXPECT_FALSE(gameOver->activeSelf());
    EXPECT_TRUE(offer->activeSelf());

    p.gameplayBtnClick("btnResume");
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FLOAT_EQ(t.engine().clock().timeScale(), 1);
    EXPECT_FLOAT_EQ(t.audio().masterVolume(), 0.8f);
    const double rest = t.runUntil([&] { return gameOver->activeSelf(); }, 10);
    // The panel can only appear on a whole frame, and rounding may cost one more, hence a
    // tolerance of 1.5 frames, or 0.03 s.
    EXPECT_NEAR(rest, left, 1.5 * kFrame);
}

TEST_F(GamePlayPanelTest, AZeroCountdownShowsThePanelInTheFirstFrame) {
    // With a start value of 0 the first frame takes temCount to -0.02, so the end must be
    // recognised below zero and not only at exactly zero.
    Vexa_GamePlay& p = panel(0);
    p.gameplayBtnClick("btnGameOver");
    t.tick();
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_FLOAT_EQ(p.temCount, -kFrame);  // one pass of the countdown step ran
}

TEST_F(GamePlayPanelTest, ButtonTable) {
    Vexa_GamePlay& p = panel();
    AppState& s = t.state();

    // Silent sound: pausing leaves the master volume alone.
    s.gameData.SetVolum(0);
    t.audio().setMasterVolume(0.5f);
    p.gameplayBtnClick("btnPause");
    EXPECT_FLOAT_EQ(t.audio().masterVolume(), 0.5f);
    p.gameplayBtnClick("btnResume");

    // Any start value other than 8 would do; it proves that the click wrote the 8.
    s.globalConstant.watchVideo = 1;
    p.gameplayBtnClick("btnWatchVideoToCountinue");
    EXPECT_EQ(s.globalConstant.watchVideo, 8);
    p.gameplayBtnClick("btnUnknown");
    p.gameplayBtnClick("btnpick");  // the level controller's name, not this panel's
    EXPECT_FALSE(p.isOver);

    // Back to menu leaves the time scale as it is.
    p.gameplayBtnClick("btnPause");
    p.gameplayBtnClick("btnBackToMenu");
    EXPECT_EQ(t.engine().activeSceneIndex(), 1);
    // The pause before leaving set the scale to 0. Without it the scale would be 1 and a reset on
    // the way to the menu would go unnoticed.
    EXPECT_FLOAT_EQ(t.engine().clock().timeScale(), 0);
}

TEST_F(GamePlayPanelTest, NextLevelOpensTheMenuOnLevelSelectionAndRestartReloads) {
    Vexa_GamePlay& p = panel();
    const int gameplayIndex = t.engine().activeSceneIndex();
    p.gameplayBtnClick("btnRestart");
    EXPECT_EQ(t.engine().activeSceneIndex(), gameplayIndex);
    // The scene index is the same before and after a restart, so only the loss of this object,
    // created at run time, proves the reload. The reference p must not be used from here on.
    EXPECT_EQ(t.engine().findPath("GamePlayPanel2"), nullptr);  // a fresh copy of the scene

    Vexa_GamePlay& again = panel();
    again.gameplayBtnClick("btnNextLevel");
    EXPECT_TRUE(t.state().globalConstant.isNextLevelCome);
    EXPECT_NE(t.engine().findPath("MenuRoot"), nullptr);
}

TEST(RaceCountDownTest, ThreeTwoOneGoOneGameSecondEachAndTheLogLine) {
    CoreTestApp t;
    t.gameplay(0);
    GameObject& root = t.engine().createObject("Countdown");
    std::vector<GameObject*> imgs;
    for (const char* n : {"3", "2", "1", "Go"}) {
        imgs.push_back(&root.addChild(n));
        imgs.back()->setActive(false);
    }
    auto& c = root.addComponent<RaceCountDown>();
    c.text3 = imgs[0]->ref();
    c.text2 = imgs[1]->ref();
    c.text1 = imgs[2]->ref();
    c.Go = imgs[3]->ref();
    c.countdown = "x";
    // Capture begins before the first tick so that the line written at the start is counted.
    LogCapture logs;
    // Joins the names of all active images, so two shown together give a text such as "32" and
    // none gives an empty one.
    auto shown = [&] {
        std::string s;
        for (GameObject* o : imgs) s += o->activeSelf() ? o->name() : "";
        return s;
    };
    struct Step {
        double at;  // game seconds since the start step
        const char* shown;
    };
    // The samples lie half a second away from each change, so a frame of rounding cannot alter the
    // result. The last one expects every image to be hidden.
    const std::vector<Step> steps{{0.5, "3"}, {1.5, "2"}, {2.5, "1"}, {3.5, "Go"}, {4.5, ""}};
    t.tick();
    EXPECT_EQ(shown(), "3");
    double now = kFrame;
    for (const Step& s : steps) {
        // run() takes a duration, so the time already spent is subtracted: 0.5 - 0.02 = 0.48 s for
        // the first step, then 1 s for each later one.
        t.run(s.at - now);
        now = s.at;
        EXPECT_EQ(shown(), s.shown) << "at " << s.at;
    }
    // One line at the start and one per change, not one per frame.
    EXPECT_EQ(logs.count("Counter is====x"), 1);
    c.countdown = "y";
    t.tick(3);
    EXPECT_EQ(logs.count("Counter is====y"), 1);
    // The x and y lines begin with this text too, so the zero relies on count matching whole
    // messages; it rules out a line with an empty value.
    EXPECT_EQ(logs.count("Counter is===="), 0);
}

TEST(MissionObjectiveTest, ShowsTheChosenLevelsCountsAndLeadsToTheLoadingScreen) {
    CoreTestApp t;
    t.gameplay(0);
    Engine& e = t.engine();
    GameObject& levelMenu = e.createObject("LevelMenu");
    levelMenu.setActive(false);
    GameObject& loading = e.createObject("Loading");
    loading.setActive(false);
    GameObject& panelObj = e.createObject("MissionPanel");
    // The panel stays inactive while it is being filled in, so its first activation already finds
    // the texts, row and mission entries.
    panelObj.setActive(false);
    auto& kills = panelObj.addChild("Kills").addComponent<Text>();
    GameObject& bombRow = panelObj.addChild("BombRow");
    auto& bombs = bombRow.addChild("Bombs").addComponent<Text>();
    auto& m = panelObj.addComponent<Vexa_MissionObjective>();
    m.missionText = &kills;
    m.PlantBombText = &bombs;
    m.PlantBombRow = bombRow.ref();
    m.levelMenu = levelMenu.ref();
    m.loadingScreen = loading.ref();
    for (int i = 0; i < 3; ++i) {
        auto& d = panelObj.addChild("Mission" + std::to_string(i)).addComponent<MissionDetail>();
        // Entry i holds 10 + i kills and i bombs, so each level gives different texts and level 0
        // is the case without bombs.
        d.TotalKill = 10 + i;
        d.plantBomb = i;
        m.objective.push_back(&d);
    }

    LogCapture logs;
    t.selectedlevel() = 0;
    panelObj.setActive(true);
    t.tick();
    EXPECT_EQ(kills.text, "10");
    EXPECT_FALSE(bombRow.activeSelf()) << "no bomb row for a level without bombs";
    t.selectedlevel() = 1;
    panelObj.setActive(false);
    panelObj.setActive(true);
    // Checked before any tick, so the line must come from switching the panel on and not from a
    // frame step.
    EXPECT_TRUE(logs.contains("1Level"));
    t.tick();
    EXPECT_EQ(kills.text, "11");
    EXPECT_EQ(bombs.text, "1");
    EXPECT_TRUE(bombRow.activeSelf());
    t.selectedlevel() = 2;  // changed while the panel is open
    t.tick();
    EXPECT_EQ(kills.text, "12");
    EXPECT_EQ(bombs.text, "2");

    // A level without an entry keeps the texts and says why once.
    t.selectedlevel() = 7;
    // Three frames with the bad index would give three messages if the warning were repeated each
    // frame.
    t.tick(3);
    EXPECT_EQ(kills.text, "12");
    EXPECT_EQ(logs.count("Vexa_MissionObjective: no mission entry for level 7 (3 configured)"), 1);

    // Both buttons are checked without a tick in between, so their effect has to be immediate.
    m.BtnGO();
    EXPECT_TRUE(loading.activeSelf());
    m.BtnBack();
    EXPECT_TRUE(levelMenu.activeSelf());
    EXPECT_FALSE(panelObj.activeSelf());
}

}  // namespace
}  // namespace jb::game
