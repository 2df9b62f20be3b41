// What a level run gives back to the rest of the game, on the real gameplay scene: each mode's
// own unlock count, the coins and measures a win pays, a watched "continue" video that brings a
// lost run back in every network state, and the coin store's items used from the HUD.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/services/Device.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/core/Measures.h"
#include "game/menus/Data_Jelk.h"

namespace jb::game::testing {
namespace {

constexpr float kStep = 0.02f;

class Progression : public ::testing::Test {
protected:
    Progression() { log::setStderrEnabled(false); }
    ~Progression() override { log::setStderrEnabled(true); }

    GameApp app{AppOptions::throwaway()};
    Engine& e = app.engine();
    Vexa_GameData& data = app.state().gameData;

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) e.tick(kStep);
    }
    bool shown(const char* path) {
        GameObject* o = e.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr && o->activeInHierarchy();
    }
    bool click(const char* path) { return UiSystem::install(e).clickObject(path); }
    float& health() { return app.state().CrocoHealthValue; }

    /// A level with its objective confirmed.
    GameManager& level(int k, ReachabilityMode network = ReachabilityMode::Online) {
        e.extension<Device>()->setReachabilityMode(network);
        app.state().globalConstant.selectedlevel = k;
        EXPECT_TRUE(e.loadScene("Gameplay"));
        run(0.5f);
        EXPECT_TRUE(click("HUD/ObjectivePanel/btnOk"));
        run(0.5f);
        return *GameManager::instance(e);
    }
};

TEST_F(Progression, EachModeAdvancesItsOwnUnlockCount) {
    struct Case {
        int mode, level, chase, esc;         // saved before the win
        int chaseAfter, escAfter, unlocked;  // after it; unlocked: the levelsUnlocked measure
    };
    for (const Case c : {Case{1, 0, 1, 1, 1, 2, 2}, Case{1, 3, 7, 4, 7, 5, 7},
                         Case{1, 2, 1, 5, 1, 5, 5}, Case{0, 2, 3, 1, 4, 1, 4}}) {
        GameApp fresh(AppOptions::throwaway());
        Vexa_GameData& d = fresh.state().gameData;
        d.SetCurrentMode(c.mode);
        d.SetCurrentChaselevel(c.chase);
        d.SetCurrentEscelevel(c.esc);
        fresh.state().globalConstant.selectedlevel = c.level;
        ASSERT_TRUE(fresh.engine().loadScene("Gameplay"));
        fresh.engine().tick(kStep);
        GameManager::instance(fresh.engine())->waitLevelComplete();
        EXPECT_EQ(d.GetCurrentChaselevel(), c.chaseAfter)
            << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(d.GetCurrentEscelevel(), c.escAfter) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(d.GetMeasure(measure::kLevelsUnlocked), static_cast<float>(c.unlocked));
    }
}

TEST_F(Progression, AWinPaysCoinsAndRaisesTheMeasuresOncePerRun) {
    GameManager& gm = level(0);
    gm.RefreshCoinBar(50);
    gm.TargetMinus();
    gm.TargetMinus();
    gm.TargetMinus();  // nothing left to take: not a kill
    EXPECT_EQ(data.GetMeasure(measure::kKills), 2.0f);
    run(6);
    ASSERT_TRUE(shown("/HUD/LevelCompletePanel"));
    gm.CoinsAdd();
    gm.LevelComplete();
    EXPECT_EQ(data.GetGold(), 550);
    EXPECT_EQ(data.GetCoins(), 10);
    EXPECT_EQ(data.GetMeasure(measure::kLevelsWon), 1.0f);
    EXPECT_EQ(data.GetMeasure(measure::kGoldEarned), 550.0f);
}

TEST_F(Progression, AWatchedContinueVideoBringsALostRunBackInEveryNetworkState) {
    for (const ReachabilityMode network : {ReachabilityMode::Online, ReachabilityMode::Offline}) {
        SCOPED_TRACE(network == ReachabilityMode::Online ? "online" : "offline");
        GameManager& gm = level(0, network);
        // A video finished with slot 8 while the run is still on changes nothing.
        app.state().globalConstant.watchVideo = Data_Jelk::kContinueSlot;
        const float before = health();
        Data_Jelk::RewardedAdWatched(e);
        EXPECT_NEAR(health(), before, 0.1f);

        health() = 0;
        run(3.5f);
        ASSERT_TRUE(shown("/HUD/LevelFailedPanel"));
        ASSERT_TRUE(click("HUD/LevelFailedPanel/btnWatchVideoToCountinue"));
        EXPECT_EQ(app.state().globalConstant.watchVideo, Data_Jelk::kContinueSlot);
        // The interstitial scheduler or the failure flow may have stopped time meanwhile.
        e.clock().setTimeScale(0);
        Data_Jelk::RewardedAdWatched(e);
        EXPECT_FLOAT_EQ(health(), GameManager::kContinueHealth);
        EXPECT_FALSE(gm.isover);
        EXPECT_FALSE(shown("/HUD/LevelFailedPanel"));
        EXPECT_TRUE(shown("/HUD/GamePlayPanel"));
        EXPECT_TRUE(shown("/TouchControls"));
        EXPECT_TRUE(shown("/MainCamera")) << "the death camera is gone";
        EXPECT_EQ(e.clock().timeScale(), 1);
        run(2);
        EXPECT_EQ(e.findPath("/Dinosaur")->getComponent<Animator>()->currentStateName(0), "idle");
        EXPECT_LT(health(), GameManager::kContinueHealth) << "the drain goes on";
        GameObject* dino = e.findPath("/Dinosaur");
        const Vec3 from = dino->position();
        e.extension<Input>()->pressKey(Key::W);
        run(1);
        e.extension<Input>()->releaseKey(Key::W);
        EXPECT_GT(glm::length(dino->position() - from), 3.0f) << "it walks again";
        EXPECT_FALSE(shown("/HUD/LevelFailedPanel")) << "no pending failure panel comes back";
        // The continued run can be lost again.
        health() = 0;
        run(3.5f);
        EXPECT_TRUE(shown("/HUD/LevelFailedPanel"));
    }
}

TEST_F(Progression, HealthKitsAndGrenadesAreUsedFromTheHudWhileOwned) {
    GameManager& gm = level(0);
    EXPECT_FALSE(shown("/HUD/GamePlayPanel/HealthKitBtn")) << "none owned";
    EXPECT_FALSE(shown("/HUD/GamePlayPanel/GrenadeBtn"));
    data.SetHealthKit(2);
    data.SetGrnade(1);
    run(0.1f);
    ASSERT_TRUE(shown("/HUD/GamePlayPanel/HealthKitBtn"));
    ASSERT_TRUE(shown("/HUD/GamePlayPanel/GrenadeBtn"));
    EXPECT_EQ(e.findPath("/HUD/GamePlayPanel/HealthKitBtn/Count")->getComponent<Text>()->text,
              "\u00d72");

    health() = 30;
    ASSERT_TRUE(click("HUD/GamePlayPanel/HealthKitBtn"));
    EXPECT_FLOAT_EQ(health(), 100);
    EXPECT_EQ(data.GetHealthKit(), 1);

    // The key presses the kit button as a finger would.
    Input& input = *e.extension<Input>();
    health() = 40;
    input.tapKey(Key::Digit1);
    run(0.1f);
    EXPECT_NEAR(health(), 100, 0.5f);
    EXPECT_EQ(data.GetHealthKit(), 0);
    EXPECT_FALSE(shown("/HUD/GamePlayPanel/HealthKitBtn")) << "the last kit is used";

    // A grenade right after the creature's own fire attack: the fire cooldown does not hold it.
    input.tapKey(Key::H);
    run(1.0f);
    EXPECT_FALSE(shown("/TouchControls")) << "the fire attack's cooldown";
    // Level 0's nearest people walk just outside the fire's reach, so two are put in front.
    GameObject* dino = e.findPath("/Dinosaur");
    int placed = 0;
    e.forEachObject([&](GameObject& o) {
        if (o.tag() == "Human1" && o.activeInHierarchy() && placed < 2) {
            o.setPosition(dino->position() + dino->forward() * (8.0f + 2.0f * placed));
            ++placed;
        }
    });
    ASSERT_EQ(placed, 2);
    const int targetsBefore = gm.ActualTarget;
    input.tapKey(Key::Digit2);
    run(1.0f);
    EXPECT_EQ(data.GetGarnade(), 0);
    EXPECT_FALSE(shown("/HUD/GamePlayPanel/GrenadeBtn"));
    EXPECT_LT(gm.ActualTarget, targetsBefore) << "the blast takes the people in front";

    // Nothing is used behind a panel or once the run is over.
    data.SetHealthKit(1);
    ASSERT_TRUE(click("HUD/GamePlayPanel/btnPause"));
    run(0.1f);
    health() = 20;
    input.tapKey(Key::Digit1);
    run(0.1f);
    EXPECT_EQ(data.GetHealthKit(), 1);
}

}  // namespace
}  // namespace jb::game::testing
