// The level controller: set-up, targets, health, gold, the two endings and their waits, the
// unlock rule, the in-level buttons and the presentation routines.

#include "game/core/GameManager.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/Log.h"
#include "engine/render/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Creature.h"
#include "tests/game/core/CoreTestApp.h"

namespace jb::game {
namespace {

using testing::CoreTestApp;
using testing::kFrame;
using testing::kSceneTargets;

/// Stands in for a creature controller: the level controller reaches it through the Creature
/// seam only.
class FakeDino : public Behaviour, public Creature {
public:
    // Flipped by toggleSprint(), so tests can see whether the run button reached this creature.
    bool isspeedrun = false;
    bool hasSprint = true;
    // These count calls instead of storing a flag, so that a second death or win call in one run
    // shows up as 2.
    int deaths = 0;
    int wins = 0;
    void playDeath() override { ++deaths; }
    void playLevelComplete() override { ++wins; }
    // Returns false and changes nothing for a creature without a sprint, which lets a test check
    // that the button is then ignored.
    bool toggleSprint() override {
        if (hasSprint) isspeedrun = !isspeedrun;
        return hasSprint;
    }
    Component& creatureComponent() override { return *this; }
    static void describe(TypeBuilder<FakeDino>& t) { t.name("FakeDino"); }
};

std::string textOf(CoreTestApp& t, std::string_view path) {
    return t.obj(path).getComponent<Text>()->text;
}

// Puts the fake on the first creature and records it as the current one. Call it after gameplay(),
// and again after each further load, because a load replaces the scene's objects.
FakeDino& addDino(CoreTestApp& t) {
    auto& dino = t.obj("Players/Dino").addComponent<FakeDino>();
    setCurrentCreature(t.engine(), dino);
    return dino;
}

TEST(GameManagerLevelTable, EveryRowAndNothingOutsideIt) {
    // The expected rows are written out by level index instead of being read from the game, so a
    // changed table entry fails here.
    const int targets[] = {2,  3,  4,  5,  6,  7,  8,  6,  5,  11, 12,
                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    const float drains[] = {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.2f, 0.1f,
                            0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.2f, 0.3f, 0.2f};
    for (int level = 0; level < GameManager::kLevelCount; ++level) {
        auto e = GameManager::levelEntry(level);
        // A fatal check, since the next lines read through the entry.
        ASSERT_TRUE(e) << level;
        EXPECT_EQ(e->targets, targets[level]) << level;
        EXPECT_FLOAT_EQ(e->healthDrain, drains[level]) << level;
    }
    // The last row is 20, so 21 and -1 are the nearest levels on each side that must give no
    // entry.
    for (int level : {-1, 21, 1000}) EXPECT_FALSE(GameManager::levelEntry(level)) << level;
}

TEST(GameManagerSetUp, TargetsAndDrainOfTheSelectedLevel) {
    struct Case {
        int level;
        int targets;
        float drain;
    };
    // Levels 7 and 8 ask for fewer targets than level 6; a level without a row keeps the
    // scene's count and no drain.
    for (const Case c : {Case{0, 2, 1.0f}, Case{7, 6, 0.3f}, Case{8, 5, 0.3f}, Case{20, 22, 0.2f},
                         Case{21, kSceneTargets, 0.0f}, Case{-1, kSceneTargets, 0.0f}}) {
        // A new app for each row, so no state carries over from the level before.
        CoreTestApp t;
        GameManager& gm = t.gameplay(c.level);
        EXPECT_EQ(gm.ActualTarget, c.targets) << c.level;
        EXPECT_FLOAT_EQ(gm.HealthDecreValue, c.drain) << c.level;
        EXPECT_EQ(textOf(t, "HUD/TargetLeftText"), std::to_string(c.targets)) << c.level;
    }
}

TEST(GameManagerSetUp, StartStepsPlaceTheSavedCreatureAtTheLevelsSpawnPoint) {
    CoreTestApp t;
    t.state().gameData.SetCurrentGunIndex(1);
    t.state().gameData.SetGold(1234);
    // Health, time scale and audio start with wrong values on purpose. Set-up has to overwrite
    // them, and the checks below cannot pass on leftovers from a fresh start.
    t.health() = -5;
    t.engine().clock().setTimeScale(0);
    t.audio().setPaused(true);
    LogCapture log;
    GameManager& gm = t.gameplay(3);

    EXPECT_TRUE(log.contains("Selected Player is===1"));
    EXPECT_EQ(gm.selectedplayer, 1);
    EXPECT_EQ(t.health(), 100);
    EXPECT_FALSE(gm.CanDecrementHealth);  // the scene set it; set-up clears it
    EXPECT_FALSE(gm.isover);
    EXPECT_TRUE(gm.isRun);
    EXPECT_EQ(t.engine().clock().timeScale(), 1);
    EXPECT_FALSE(t.audio().paused());
    EXPECT_EQ(t.device().sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(textOf(t, "HUD/TotalGold"), "1234");

    GameObject& croco = t.obj("Players/Croco");
    GameObject& spawn = t.obj("Spawns/Spawn3");
    EXPECT_TRUE(croco.activeInHierarchy());
    EXPECT_FALSE(t.active("Players/Dino"));
    EXPECT_EQ(croco.position(), spawn.position());
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1. Spawn 3 is turned 15 degrees, so an unrotated creature would fail.
    EXPECT_NEAR(std::abs(glm::dot(croco.rotation(), spawn.rotation())), 1.0f, 1e-5f);
    for (int i = 0; i < GameManager::kLevelCount; ++i)
        EXPECT_EQ(t.active("Levels/Level" + std::to_string(i)), i == 3) << i;
    EXPECT_TRUE(t.active("HUD/ObjectivePanel"));
    for (const char* hidden : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
        EXPECT_FALSE(t.active(hidden)) << hidden;
}

TEST(GameManagerSetUp, ACreatureIndexPastTheListIsAnErrorNotACrash) {
    CoreTestApp t;
    // Both indexes are one load's worth of bad input: creature 5 of 2, and level 21 where the
    // groups end at 20. Both errors must be logged, so the first one found may not stop set-up
    // before the other.
    t.state().gameData.SetCurrentGunIndex(5);
    LogCapture log;
    t.gameplay(21);
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "GameManager: no MainPlayers entry 5 (2 configured)"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "GameManager: no Levels entry 21 (21 configured)"));
}

TEST(GameManagerHealth, DrainsOnlyAfterTheObjectiveIsConfirmedAndNotWhilePaused) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    // Level 0 drains 1.0 per second, so these ten seconds would cost 10 health if the drain did
    // not wait for the confirmation.
    t.run(10);
    EXPECT_EQ(t.health(), 100);
    EXPECT_FALSE(gm.isover);

    gm.OkbtnClick();
    for (const char* shown : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
        EXPECT_TRUE(t.active(shown)) << shown;
    t.run(10);
    // Ten seconds at 1.0 per second take 100 down to 90. The bar then reads one frame's drain
    // higher, 1.0 * 0.02.
    EXPECT_NEAR(t.health(), 90, 0.01);
    // The bar shows the value from before the frame's drain.
    EXPECT_NEAR(t.obj("HUD/Health").getComponent<Slider>()->value(), t.health() + kFrame, 1e-4);

    // The drain follows scaled time, so at scale 0 ten more real seconds cost nothing.
    t.engine().clock().setTimeScale(0);
    t.run(10);
    EXPECT_NEAR(t.health(), 90, 0.01);
}

TEST(GameManagerHealth, LevelZeroWithoutEatingFailsAfter100SecondsWithThePanel3SecondsLater) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    FakeDino& dino = addDino(t);
    t.run(5);  // time before confirming does not count
    gm.OkbtnClick();
    LogCapture log;

    // 100 health at 1.0 per second lasts 100 s. The limit of 120 ends the loop if the drain
    // breaks; runUntil then returns -1, which fails the next check.
    const double toZero = t.runUntil([&] { return t.health() <= 0; }, 120);
    EXPECT_NEAR(toZero, 100.0, 0.05);
    EXPECT_TRUE(gm.isover);
    EXPECT_EQ(dino.deaths, 1);

    // Counted from the frame in which health ran out, not from the start of the level.
    const double toPanel = t.runUntil([&] { return t.active("HUD/levelfail_panel"); }, 10);
    EXPECT_NEAR(toPanel, 3.0, 0.05);
    EXPECT_TRUE(log.contains("Level_Fail_is Called"));
    EXPECT_FALSE(t.active("HUD/GamePlayPanel"));
    EXPECT_TRUE(t.active("HUD/CFController"));  // unlike completion, the controls stay
    EXPECT_FALSE(t.active("HUD/RunningBtn"));
    EXPECT_FALSE(t.active("HUD/DinoRoarSound"));
    EXPECT_TRUE(t.audio().paused());
    EXPECT_EQ(t.engine().clock().timeScale(), 1);

    // The run stays lost: the drain goes on, no second death, no completion.
    gm.ActualTarget = 0;
    // Ten seconds at 1.0 per second from zero or below end near -10 or lower, so -9 proves that
    // the drain went on and leaves room for rounding.
    t.run(10);
    EXPECT_LT(t.health(), -9);
    EXPECT_EQ(dino.deaths, 1);
    EXPECT_FALSE(t.active("HUD/levelcomplete_panel"));
}

TEST(GameManagerTargets, KillsBelowZeroStayAtZero) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    // Level 0 has two targets, so the last two of these four kills come when none is left.
    for (int i = 0; i < 4; ++i) gm.TargetMinus();
    EXPECT_EQ(gm.ActualTarget, 0);
    EXPECT_EQ(textOf(t, "HUD/TargetLeftText"), "0");
}

TEST(GameManagerEndings, TheLastTargetInTheFrameHealthRunsOutWins) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    FakeDino& dino = addDino(t);
    gm.OkbtnClick();
    gm.ActualTarget = 1;
    // Less than one frame's drain of 0.02, so the single tick below takes health under zero in the
    // same frame that finds the target count at 0.
    t.health() = 0.001f;
    gm.TargetMinus();
    t.tick();
    EXPECT_TRUE(gm.isover);
    EXPECT_LE(t.health(), 0);
    EXPECT_EQ(dino.deaths, 0);
    // Longer than the 5 s wait for the completion panel and the 3 s wait for the failure panel, so
    // either one would have appeared.
    t.run(8);
    EXPECT_TRUE(t.active("HUD/levelcomplete_panel"));
    EXPECT_FALSE(t.active("HUD/levelfail_panel"));
}

// The creature hears of the win once per run, when the last target falls or when the escape or
// the rescue completes the level directly (which may happen on every entry of the trigger).
TEST(GameManagerEndings, TheCreatureIsToldOfTheWinOncePerRun) {
    {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        FakeDino& dino = addDino(t);
        gm.OkbtnClick();
        gm.ActualTarget = 1;
        gm.TargetMinus();
        // The creature hears of the win in the first frame after the last kill, well before
        // LevelComplete() runs.
        t.tick();
        EXPECT_EQ(dino.wins, 1);
        t.run(8);  // LevelComplete() runs 4 s later
        EXPECT_EQ(dino.wins, 1);
        EXPECT_EQ(dino.deaths, 0);
    }
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    FakeDino& dino = addDino(t);
    gm.OkbtnClick();
    // Called directly, with targets still left, as a set piece does. The second call must not tell
    // the creature again.
    gm.LevelComplete();
    gm.LevelComplete();
    EXPECT_EQ(dino.wins, 1);
    // The next run of the level tells it again.
    GameManager& next = t.gameplay(0);
    // The reload made new objects, so the earlier manager and fake must not be used from here on.
    FakeDino& again = addDino(t);
    next.LevelComplete();
    EXPECT_EQ(again.wins, 1);
}

TEST(GameManagerEndings, CompletionPanel5SecondsAfterTheLastTargetWithRewardAndUnlock) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    gm.OkbtnClick();
    // Starting from 100 shows that the reward is added to the saved gold: 100 + 500 = 600.
    t.state().gameData.SetGold(100);
    t.run(1);
    // Two kills clear level 0. The waits below are measured from the second one.
    gm.TargetMinus();
    gm.TargetMinus();
    const double hudOff = t.runUntil([&] { return !t.active("HUD/GamePlayPanel"); }, 10);
    EXPECT_NEAR(hudOff, 4.0, 0.05);
    for (const char* hidden : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
        EXPECT_FALSE(t.active(hidden)) << hidden;
    EXPECT_EQ(t.state().gameData.GetGold(), 600);
    EXPECT_FALSE(t.active("HUD/levelcomplete_panel"));
    const double panel = t.runUntil([&] { return t.active("HUD/levelcomplete_panel"); }, 10);
    // The two measured waits add up: 4 s until the HUD goes, then 1 s more until the panel.
    EXPECT_NEAR(hudOff + panel, 5.0, 0.05);
    // Unlocked levels count from 1 while level indexes count from 0, so winning level 0 raises the
    // default 1 to 2.
    EXPECT_EQ(t.state().gameData.GetCurrentChaselevel(), 2);
    EXPECT_EQ(t.engine().clock().timeScale(), 1);
    // Health kept draining during the wait, but the run can no longer fail.
    t.health() = -1;
    // Five seconds exceed the 3 s a failure takes to show its panel.
    t.run(5);
    EXPECT_FALSE(t.active("HUD/levelfail_panel"));
}

// The escape and the rescue complete a level directly: that ends the run as the kill count
// does, whatever the network; the health stops and no failure panel comes up over the win.
TEST(GameManagerEndings, AWinByTheErrandStaysWonInEveryNetworkState) {
    for (const ReachabilityMode network : {ReachabilityMode::Online, ReachabilityMode::Offline}) {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        t.device().setReachabilityMode(network);
        gm.OkbtnClick();
        t.run(1);
        gm.LevelComplete();
        EXPECT_TRUE(gm.isover);
        const float atWin = t.health();
        t.run(300);
        // The ad scheduler of a reachable network stops time on the panel; without ads it runs.
        t.engine().clock().setTimeScale(1);
        t.run(10);
        EXPECT_EQ(t.health(), atWin);
        EXPECT_TRUE(t.active("HUD/levelcomplete_panel"));
        EXPECT_FALSE(t.active("HUD/levelfail_panel"));
        // Later entries of the trigger change nothing.
        gm.LevelComplete();
        t.run(2);
        EXPECT_FALSE(t.active("HUD/levelfail_panel"));
        EXPECT_EQ(t.state().gameData.GetGold(), 500);
    }
}

// A run that was lost stays lost: the getaway car reaching the gate in the seconds before the
// failure panel shows no completion panel and pays nothing.
TEST(GameManagerEndings, AnErrandDoneAfterTheRunWasLostCompletesNothing) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    gm.OkbtnClick();
    t.health() = 0;
    t.tick();
    gm.LevelComplete();
    t.run(5);
    EXPECT_TRUE(t.active("HUD/levelfail_panel"));
    EXPECT_FALSE(t.active("HUD/levelcomplete_panel"));
    EXPECT_EQ(t.state().gameData.GetGold(), 0);
    EXPECT_EQ(t.state().gameData.GetCurrentChaselevel(), 1);
}

// Between an ending and its panel the HUD's pause button is still on screen; pressing it must
// not leave the pause panel under the end panel with its Resume covered.
TEST(GameManagerButtons, PauseDoesNothingOnceTheRunIsOver) {
    for (const bool won : {false, true}) {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        gm.OkbtnClick();
        if (won)
            gm.ActualTarget = 0;
        else
            t.health() = 0;
        t.run(0.5);
        gm.gameplayBtnClick("btnPause");
        EXPECT_FALSE(t.active("HUD/pause_P")) << won;
        EXPECT_EQ(t.engine().clock().timeScale(), 1) << won;
        const char* panel = won ? "HUD/levelcomplete_panel" : "HUD/levelfail_panel";
        EXPECT_GT(t.runUntil([&] { return t.active(panel); }, 10), 0) << won;
        EXPECT_FALSE(t.active("HUD/pause_P")) << won;
    }
}

// A start countdown holds a confirmed run: no drain, no controls, vehicles waiting; a pause and
// resume inside it keeps the hold; the release starts it all.
TEST(GameManagerStartHold, HoldRunKeepsTheRunStillUntilReleased) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    EXPECT_FALSE(gm.runOn());
    gm.OkbtnClick();
    EXPECT_TRUE(gm.runOn());
    gm.HoldRun();
    EXPECT_FALSE(gm.runOn());
    auto controls = [&](bool shown) {
        for (const char* c : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
            EXPECT_EQ(t.active(c), shown) << c;
    };
    controls(false);
    t.run(3);
    EXPECT_EQ(t.health(), 100);
    gm.gameplayBtnClick("btnPause");
    gm.gameplayBtnClick("btnResume");
    controls(false);
    gm.ReleaseRun();
    EXPECT_TRUE(gm.runOn());
    controls(true);
    t.run(2);
    EXPECT_NEAR(t.health(), 98, 0.01);
    // A hold asked for after the run is over does nothing.
    gm.LevelComplete();
    gm.HoldRun();
    gm.ReleaseRun();
    controls(false);
}

TEST(GameManagerEndings, The500GoldArePaidOncePerLevelRun) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    // Three calls that could each pay the reward. The first one clears isRun and the other two
    // must then add nothing.
    gm.CoinsAdd();
    gm.LevelComplete();
    gm.LevelComplete();
    EXPECT_EQ(t.state().gameData.GetGold(), 500);
    EXPECT_FALSE(gm.isRun);
    // A new level run pays again.
    GameManager& next = t.gameplay(0);
    // Set-up makes isRun true again for the new scene, and the app keeps its gold, so 500 becomes
    // 1000.
    next.CoinsAdd();
    EXPECT_EQ(t.state().gameData.GetGold(), 1000);
}

TEST(GameManagerEndings, GoldNearTheLimitStaysThereThroughKillsAndTheReward) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    t.state().gameData.SetGold(std::numeric_limits<int>::max() - 10);
    gm.RefreshCoinBar(50);
    EXPECT_EQ(t.state().gameData.GetGold(), std::numeric_limits<int>::max());
    gm.CoinsAdd();
    EXPECT_EQ(t.state().gameData.GetGold(), std::numeric_limits<int>::max());
}

// The reward is paid at the end of the 4 s wait and the next level opens a second later; leaving
// the scene in that second still opens it (both reach the disk together).
TEST(GameManagerEndings, LeavingBetweenTheRewardAndThePanelStillUnlocks) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    gm.OkbtnClick();
    gm.ActualTarget = 0;
    t.runUntil([&] { return !t.active("HUD/GamePlayPanel"); }, 10);
    t.run(0.5);
    EXPECT_EQ(t.state().gameData.GetGold(), 500);
    EXPECT_EQ(t.state().gameData.GetCurrentChaselevel(), 1);
    EXPECT_TRUE(t.engine().loadScene("Vexa_Menu"));
    EXPECT_EQ(t.state().gameData.GetCurrentChaselevel(), 2);
    EXPECT_EQ(t.state().gameData.GetGold(), 500);
}

TEST(GameManagerEndings, UnlockRuleAdvancesOnlyFromTheHighestUnlockedLevel) {
    struct Case {
        int level;
        int unlockedBefore;  // 0: nothing saved (default 1)
        int unlockedAfter;
    };
    // Level 3 is the fourth level. With 4 unlocked it is the newest one, so 5 opens; with 6 it is
    // a replay and with 2 it is ahead of the progress, so both stay. Level 20 with 21 unlocked
    // gives 22, one past the last level.
    for (const Case c :
         {Case{0, 0, 2}, Case{3, 4, 5}, Case{3, 6, 6}, Case{3, 2, 2}, Case{20, 21, 22}}) {
        CoreTestApp t;
        if (c.unlockedBefore > 0) t.state().gameData.SetCurrentChaselevel(c.unlockedBefore);
        GameManager& gm = t.gameplay(c.level);
        // Called directly to skip the waits. It opens the panel at once, so no tick is needed
        // before the checks.
        gm.waitLevelComplete();
        EXPECT_EQ(t.state().gameData.GetCurrentChaselevel(), c.unlockedAfter) << c.level;
        // The escape levels have a counter of their own, which must keep its default.
        EXPECT_EQ(t.state().gameData.GetCurrentEscelevel(), 1);
        EXPECT_TRUE(t.active("HUD/levelcomplete_panel"));
    }
}

TEST(GameManagerEndings, NetworkUnreachableStopsTimeButThePanelsStillAppear) {
    {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        t.device().setReachabilityMode(ReachabilityMode::Offline);
        gm.OkbtnClick();
        // Set directly instead of through TargetMinus(), so it is the next frame that has to
        // notice the count.
        gm.ActualTarget = 0;
        const double toHudOff = t.runUntil([&] { return !t.active("HUD/GamePlayPanel"); }, 10);
        EXPECT_NEAR(toHudOff, 4.0, 0.05);
        // At 4 s LevelComplete() runs, and without a network it stops the clock.
        EXPECT_EQ(t.engine().clock().timeScale(), 0);
        const float frozen = t.health();
        const double toPanel = t.runUntil([&] { return t.active("HUD/levelcomplete_panel"); }, 10);
        // The last second still passes at time scale 0, so this wait counts real time. A wait in
        // scaled time would never end and the panel would not come.
        EXPECT_NEAR(toPanel, 1.0, 0.05);
        EXPECT_EQ(t.engine().clock().timeScale(), 0);
        EXPECT_EQ(t.health(), frozen);
        EXPECT_EQ(t.state().gameData.GetGold(), 500);
    }
    {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        t.device().setReachabilityMode(ReachabilityMode::Offline);
        gm.OkbtnClick();
        // Starts the failure at once instead of draining for 100 s.
        t.health() = 0;
        const double toStop = t.runUntil([&] { return t.engine().clock().timeScale() == 0; }, 10);
        EXPECT_NEAR(toStop, 1.0, 0.05);  // LevelFailed, 1 s after health ran out
        const double toPanel = t.runUntil([&] { return t.active("HUD/levelfail_panel"); }, 10);
        // One second to the stop plus two more make the same 3 s as with a network. The panel also
        // sets time running again, unlike the completion above.
        EXPECT_NEAR(toPanel, 2.0, 0.05);
        EXPECT_EQ(t.engine().clock().timeScale(), 1);
        EXPECT_TRUE(t.audio().paused());
    }
}

TEST(GameManagerButtons, PauseAndResumeSetControlsTimeAndVolume) {
    struct Case {
        ReachabilityMode network;
        float savedVolume;
        float timeScaleWhilePaused;
        float volumeWhilePaused;
    };
    // Pausing must act the same with and without a network. The third row has a saved volume of 0,
    // so a resume that always went to full volume would fail there.
    for (const Case c :
         {Case{ReachabilityMode::Online, 0.5f, 0, 0}, Case{ReachabilityMode::Offline, 0.5f, 0, 0},
          Case{ReachabilityMode::Online, 0.0f, 0, 0}}) {
        CoreTestApp t;
        GameManager& gm = t.gameplay(0);
        gm.OkbtnClick();
        t.state().gameData.SetVolum(c.savedVolume);
        t.audio().setMasterVolume(c.savedVolume);
        t.device().setReachabilityMode(c.network);

        // No tick follows either click, so the buttons have to act within the call.
        gm.gameplayBtnClick("btnPause");
        EXPECT_TRUE(t.active("HUD/pause_P"));
        for (const char* hidden : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
            EXPECT_FALSE(t.active(hidden)) << hidden;
        EXPECT_EQ(t.engine().clock().timeScale(), c.timeScaleWhilePaused);
        EXPECT_EQ(t.audio().masterVolume(), c.volumeWhilePaused);

        gm.gameplayBtnClick("btnResume");
        EXPECT_FALSE(t.active("HUD/pause_P"));
        for (const char* shown : {"HUD/CFController", "HUD/RunningBtn", "HUD/DinoRoarSound"})
            EXPECT_TRUE(t.active(shown)) << shown;
        EXPECT_EQ(t.engine().clock().timeScale(), 1);
        EXPECT_FLOAT_EQ(t.audio().masterVolume(), c.savedVolume);
    }
}

TEST(GameManagerButtons, SceneButtons) {
    {  // back to menu: time running, audio on, the menu scene
        CoreTestApp t;
        GameManager& gm = t.gameplay(4);
        t.engine().clock().setTimeScale(0);
        t.audio().setPaused(true);
        gm.gameplayBtnClick("btnBackToMenu");
        t.tick();
        EXPECT_EQ(t.engine().activeSceneName(), "Menu");
        EXPECT_EQ(t.engine().clock().timeScale(), 1);
        EXPECT_FALSE(t.audio().paused());
        EXPECT_EQ(t.selectedlevel(), 4);
    }
    {  // restart after a pause: same scene and level, at the saved volume (muted stays muted)
        CoreTestApp t;
        GameManager& gm = t.gameplay(4);
        t.state().gameData.SetVolum(0.3f);
        gm.gameplayBtnClick("btnPause");
        const int loads = t.engine().sceneLoadCount();
        gm.gameplayBtnClick("btnRestart");
        EXPECT_FLOAT_EQ(t.audio().masterVolume(), 0.3f) << "the saved volume, not full volume";
        EXPECT_EQ(t.engine().clock().timeScale(), 1);
        t.tick();
        EXPECT_EQ(t.engine().sceneLoadCount(), loads + 1);
        EXPECT_EQ(t.engine().activeSceneName(), "Gameplay");
        EXPECT_EQ(t.selectedlevel(), 4);
        EXPECT_EQ(GameManager::instance(t.engine())->ActualTarget, 6);
    }
    {  // next level: one higher, logged, the gameplay scene by name
        CoreTestApp t;
        GameManager& gm = t.gameplay(6);
        LogCapture log;
        gm.gameplayBtnClick("btnNextLevel");
        EXPECT_TRUE(log.contains("selectedlevel Value On Next Button7"));
        t.tick();
        EXPECT_EQ(t.selectedlevel(), 7);
        EXPECT_EQ(GameManager::instance(t.engine())->ActualTarget, 6);
        EXPECT_TRUE(t.active("Levels/Level7"));
    }
    {  // after the last level there is no next one: back to the menu, level kept
        CoreTestApp t;
        GameManager& gm = t.gameplay(20);
        gm.gameplayBtnClick("btnNextLevel");
        t.tick();
        EXPECT_EQ(t.selectedlevel(), 20);
        EXPECT_EQ(t.engine().activeSceneName(), "Menu");
    }
    {  // Restart(): the gameplay scene by name
        CoreTestApp t;
        GameManager& gm = t.gameplay(2);
        t.engine().clock().setTimeScale(0);
        t.audio().setPaused(true);
        const int loads = t.engine().sceneLoadCount();
        gm.Restart();
        t.tick();
        EXPECT_EQ(t.engine().sceneLoadCount(), loads + 1);
        EXPECT_EQ(t.engine().clock().timeScale(), 1);
        EXPECT_FALSE(t.audio().paused());
    }
}

TEST(GameManagerButtons, SmallButtonsAndNamesOutsideTheTable) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    LogCapture log;
    gm.gameplayBtnClick("btnWatchVideoToCountinue");
    EXPECT_EQ(t.state().globalConstant.watchVideo, 8);
    gm.gameplayBtnClick("btnpick");
    EXPECT_TRUE(log.contains("Button Pick Clicked & Patient Is Picked"));

    // Taken after the two known buttons, so whatever differs later comes from the names in the
    // loop.
    const std::uint64_t before = t.engine().stateHash();
    const std::size_t lines = log.lines().size();
    // Names match exactly: another case, a trailing space, a shortened name or an empty one does
    // nothing at all, not even a log line.
    for (const char* name : {"btnGameOver", "btnpause", "BtnPause", "", "btnPause ", "btnNext"})
        gm.gameplayBtnClick(name);
    EXPECT_EQ(t.engine().stateHash(), before);
    EXPECT_EQ(log.lines().size(), lines);
    EXPECT_FALSE(t.engine().loadPending());
}

TEST(GameManagerHits, EachShotTakes02AndFlashesTheBloodImage) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(21);  // no drain
    gm.DamageHealthOnShoot();
    gm.DamageHealthOnShoot();
    // Each shot takes 0.2, so two leave 100 - 0.4 = 99.6. No tick has run, so the bar is updated
    // by the hit itself.
    EXPECT_NEAR(t.health(), 99.6, 1e-4);
    EXPECT_NEAR(t.obj("HUD/Health").getComponent<Slider>()->value(), 99.6, 1e-4);

    // A new scene for a single shot, because the timers of the two shots above would overlap and
    // blur the times.
    GameManager& single = t.gameplay(21);
    single.DamageHealthOnShoot();
    const double shown = t.runUntil([&] { return t.active("HUD/BloodEffect"); }, 1);
    // The image appears 0.1 s after the shot and goes at 0.4 s. The tolerance is a little over one
    // 0.02 s frame.
    EXPECT_NEAR(shown, 0.1, 0.025);
    const double hidden = t.runUntil([&] { return !t.active("HUD/BloodEffect"); }, 1);
    EXPECT_NEAR(shown + hidden, 0.4, 0.025);
    // Neither the show nor the hide may stay scheduled once the image is gone.
    EXPECT_FALSE(t.engine().scheduler().isPending(single.ref(), "BloodeffectImg"));
    EXPECT_FALSE(t.engine().scheduler().isPending(single.ref(), "BloodeffectImg1"));
}

TEST(GameManagerHits, ASoldierFiringEveryPhysicsStepKeepsTheImageFlickering) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(21);
    int changes = 0;
    bool was = false;
    // One hit before each frame, so new timers start long before the 0.1 s and 0.4 s ones are due.
    for (int i = 0; i < 100; ++i) {  // 2 s of hits
        gm.DamageHealthOnShoot();
        t.tick();
        if (t.active("HUD/BloodEffect") != was) ++changes;
        was = t.active("HUD/BloodEffect");
    }
    // 100 hits of 0.2 take 20 health, so the flicker costs no hit its damage.
    EXPECT_NEAR(t.health(), 100 - 100 * 0.2f, 1e-3);
    // The image starts hidden, so four changes mean that it was shown twice and hidden twice.
    // Timers restarted by each hit would never fire and give 0.
    EXPECT_GE(changes, 4);
}

TEST(GameManagerHits, AShowCancelledByAnEarlierShowDoesNotComeBackAfterTheHide) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(21);
    gm.DamageHealthOnShoot();  // shows at 0.1, hides at 0.4
    t.run(0.26);
    gm.DamageHealthOnShoot();  // shows at 0.36, cancelling the show due from the next hit
    t.run(0.08);
    gm.DamageHealthOnShoot();  // its show (0.44) is dropped; the hide at 0.4 drops later hides
    // Now at 0.54 s, past the 0.44 at which the third show was due. Had it come, the image would
    // still be on, with no hide left to remove it.
    t.run(0.2);
    EXPECT_FALSE(t.active("HUD/BloodEffect"));
    // Another second covers any timer that might still be waiting.
    t.run(1.0);
    EXPECT_FALSE(t.active("HUD/BloodEffect"));
}

TEST(GameManagerCreature, RunButtonTogglesTheSprintOfTheLatestCreature) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    LogCapture log;
    // Pressing the button before a creature exists must give a warning and nothing else.
    gm.CallingSpeedTrue();  // no creature yet
    EXPECT_TRUE(log.contains(LogLevel::Warning, "CallingSpeedTrue: no creature in this scene"));

    FakeDino& dino = addDino(t);
    gm.CallingSpeedTrue();
    EXPECT_TRUE(dino.isspeedrun);
    gm.CallingSpeedTrue();
    EXPECT_FALSE(dino.isspeedrun);

    // A later creature takes over; one without a sprint ignores the button.
    t.obj("Players/Croco").setActive(true);
    auto& other = t.obj("Players/Croco").addComponent<FakeDino>();
    other.hasSprint = false;
    setCurrentCreature(t.engine(), other);
    gm.CallingSpeedTrue();
    // The first creature is still active here but must not sprint in its place: the recorded
    // creature alone receives the button.
    EXPECT_FALSE(other.isspeedrun);
    EXPECT_FALSE(dino.isspeedrun);

    // Once the recorded creature is inactive, the running one is found.
    t.obj("Players/Croco").setActive(false);
    // With the recorded creature off, the manager has to search the scene, and the first one is
    // the active creature it can find.
    gm.CallingSpeedTrue();
    EXPECT_TRUE(dino.isspeedrun);
}

TEST(GameManagerPresentation, TypewriterStepsOneCharacterPerTenthOfASecond) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    gm.AnimateText("abc");
    // The first character appears within the call; the later ones wait for their tenth of a
    // second.
    EXPECT_EQ(textOf(t, "HUD/LevelStartText"), "a");
    const double toB = t.runUntil([&] { return textOf(t, "HUD/LevelStartText") == "ab"; }, 1);
    EXPECT_NEAR(toB, 0.1, 0.025);
    const double toC = t.runUntil([&] { return textOf(t, "HUD/LevelStartText") == "abc"; }, 1);
    EXPECT_NEAR(toC, 0.1, 0.025);
    EXPECT_EQ(gm.str, "abc");

    // Whole characters of a localized text, into the other target.
    gm.GameplayAnimateText("\xC3\xA9t\xC3\xA9");
    // The first letter takes two bytes in UTF-8. Stepping by bytes would show half of it, which is
    // not valid text.
    EXPECT_EQ(textOf(t, "HUD/GameplayStartText"), "\xC3\xA9");
    // Six frames pass the step at 0.1 s but not the one at 0.2 s, so exactly one character is
    // added.
    t.run(0.12);
    EXPECT_EQ(textOf(t, "HUD/GameplayStartText"), "\xC3\xA9t");
    t.run(0.12);
    EXPECT_EQ(textOf(t, "HUD/GameplayStartText"), "\xC3\xA9t\xC3\xA9");

    // An empty text has no first character to show, and it must also replace the string left from
    // "abc".
    gm.AnimateText("");
    EXPECT_EQ(gm.str, "");
}

TEST(GameManagerPresentation, CountdownMotionBlurFadesAndTheLevelCompleteEffect) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);

    gm.GetReady();
    const char* steps[] = {"HUD/CountDown/Three", "HUD/CountDown/Two", "HUD/CountDown/One",
                           "HUD/CountDown/Go"};
    // True when the given step is the one step showing; -1 asks for none. A step that stays on
    // beside the next one therefore fails.
    auto only = [&](int shown) {
        for (int i = 0; i < 4; ++i)
            if (t.active(steps[i]) != (i == shown)) return false;
        return true;
    };
    EXPECT_TRUE(only(0));
    // The first step shows at once, and each change then takes 1 s. The last step also stays for a
    // second before it goes, which makes 4 s in total.
    for (int s = 1; s < 4; ++s)
        EXPECT_NEAR(t.runUntil([&] { return only(s); }, 2), 1.0, 0.025) << s;
    EXPECT_NEAR(t.runUntil([&] { return only(-1); }, 2), 1.0, 0.025);

    MotionBlur* blur = t.obj("Camera").getComponent<MotionBlur>();
    gm.OnMotionBlur();
    EXPECT_TRUE(blur->enabled());
    // 3.9 s and then 4.1 s enclose the moment at which the blur ends, 4 s after the call.
    t.run(3.9);
    EXPECT_TRUE(blur->enabled());
    t.run(0.2);
    EXPECT_FALSE(blur->enabled());

    // Fades ignore the time scale; the fade-in aims at 3.0 (shown opaque from 1).
    Image* white = t.obj("HUD/WhiteScreen").getComponent<Image>();
    white->setFadeAlpha(0);
    // With the clock stopped, a fade that used scaled time would not move at all.
    t.engine().clock().setTimeScale(0);
    gm.FadeIn();
    t.run(1.1);
    EXPECT_NEAR(white->fadeAlpha(), 3.0f, 1e-4);
    EXPECT_EQ(white->displayedAlpha(), 1.0f);
    gm.FadeOut();
    t.run(0.75);
    // The fade-out starts from 3.0, so about halfway the value is still above 1 and the screen
    // still looks fully white.
    EXPECT_GT(white->fadeAlpha(), 1.0f);
    t.run(0.85);
    EXPECT_NEAR(white->fadeAlpha(), 0.0f, 1e-4);
    // Time runs again for the last part; at scale 0 the health check below would pass even with
    // the drain on.
    t.engine().clock().setTimeScale(1);

    // WaitLevelComEffect: the drain stops at once; completion starts 6 s later, panel 5 s after.
    gm.OkbtnClick();
    gm.WaitLevelComEffect();
    EXPECT_FALSE(gm.CanDecrementHealth);
    // Read after the call and compared exactly, so a single frame of drain during the 11 s would
    // fail the check.
    const float h = t.health();
    const double panel = t.runUntil([&] { return t.active("HUD/levelcomplete_panel"); }, 15);
    EXPECT_NEAR(panel, 11.0, 0.06);
    EXPECT_EQ(t.health(), h);
}

TEST(GameManagerPresentation, CurrentPlayersOffAndThePoliceHit) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(5);
    LogCapture log;
    gm.CurrentPlayersOff();
    EXPECT_FALSE(t.active("Players/Dino"));
    EXPECT_FALSE(t.active("Levels/Level5"));
    // The objective was never confirmed, so no drain runs here and a change in health could come
    // only from the hit. The call must log it and take nothing.
    gm.DemageEscPlayerHealth(0.3f);
    EXPECT_TRUE(log.contains("Police Car Hit Theif Car"));
    EXPECT_EQ(t.health(), 100);
}

TEST(GameManagerInstance, TheInstanceAndHealthLiveInTheAppStateAndFollowTheScene) {
    CoreTestApp t;
    GameManager& gm = t.gameplay(0);
    EXPECT_EQ(t.state().GameManager_Instance.get(), &gm);
    // Compares addresses, not values: health() must hand out the app state's own field, so that a
    // write through either is seen by both.
    EXPECT_EQ(&GameManager::health(t.engine()), &t.state().CrocoHealthValue);
    t.engine().loadScene("Vexa_Menu1");
    // The menu scene has no GameManager, and the instance must be gone right after the load,
    // before any tick.
    EXPECT_EQ(GameManager::instance(t.engine()), nullptr);
}

}  // namespace
}  // namespace jb::game
