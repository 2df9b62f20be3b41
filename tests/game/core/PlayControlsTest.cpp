// A level run of the real gameplay scene as a player drives it: pausing stops the run in every
// network state, the pause key and a pad's Start open and close the pause panel, and the
// objective and end panels keep keys, touches and drags from the creature and the camera.

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Engine.h"
#include "engine/services/Device.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/camera/CameraSmoothFollowWithRotation.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/creatures/DinoSaurController.h"

namespace jb::game::testing {
namespace {

constexpr float kStep = 0.02f;

class PlayControls : public ::testing::Test {
protected:
    PlayControls() { log::setStderrEnabled(false); }
    ~PlayControls() override { log::setStderrEnabled(true); }

    GameApp app{AppOptions::throwaway()};
    Engine& e = app.engine();
    Input& input = *e.extension<Input>();

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) e.tick(kStep);
    }
    bool shown(const char* path) {
        GameObject* o = e.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr && o->activeInHierarchy();
    }
    void click(const char* path) { ASSERT_TRUE(UiSystem::install(e).clickObject(path)) << path; }

    /// Level 0 with the objective panel up (confirm = false) or confirmed.
    GameManager& level0(ReachabilityMode network, bool confirm = true) {
        e.extension<Device>()->setReachabilityMode(network);
        app.state().globalConstant.selectedlevel = 0;
        EXPECT_TRUE(e.loadScene("Gameplay"));
        run(0.5f);
        if (confirm) click("HUD/ObjectivePanel/btnOk");
        run(0.5f);
        return *GameManager::instance(e);
    }

    /// Positions of the level's people and animals.
    std::vector<Vec3> walkers() {
        std::vector<Vec3> out;
        e.forEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.getComponentByTypeName("MoveAiPointsScript"))
                out.push_back(o.position());
        });
        return out;
    }
    GameObject& dino() { return dinoSaurInstance(e)->gameObject(); }
    CameraSmoothFollowWithRotation& camera() {
        return *CameraSmoothFollowWithRotation::Instance(e);
    }

    /// Holds the steering keys (and taps fire), and drags a finger up the middle of the screen,
    /// for two seconds; returns whether the creature or the follow camera moved.
    bool keysAndDragMoveSomething(bool fire = true) {
        const Vec3 pos = dino().position();
        const Quat rot = dino().rotation();
        const Vec3 orbit = camera().rotationOffSet;
        const float height = camera().height;
        input.pressKey(Key::W);
        input.pressKey(Key::D);
        if (fire) input.tapKey(Key::H);
        input.touchBegin(9, {640, 600});
        run(0.1f);
        input.touchMove(9, {700, 640});
        run(1.9f);
        input.touchEnd(9, {700, 640});
        input.releaseAll();
        run(0.1f);
        // A turn is a turn of more than rounding (a creature at rest may renormalise its pose).
        const bool turned = std::abs(glm::dot(dino().rotation(), rot)) < 1 - 1e-6f;
        return dino().position() != pos || turned || camera().rotationOffSet != orbit ||
               camera().height != height;
    }
    bool anyControlReports() {
        bool any = false;
        for (TouchZone* z : e.findObjectsOfType<TouchZone>()) any = any || z->reporting();
        return any;
    }
};

TEST_F(PlayControls, PauseStopsHealthAndPeopleInEveryNetworkState) {
    for (ReachabilityMode network : {ReachabilityMode::Online, ReachabilityMode::Offline}) {
        SCOPED_TRACE(reachabilityModeName(network));
        level0(network);
        run(1);
        click("HUD/GamePlayPanel/btnPause");
        EXPECT_EQ(e.clock().timeScale(), 0);
        const float health = GameManager::health(e);
        const std::vector<Vec3> people = walkers();
        ASSERT_FALSE(people.empty());
        run(5);
        EXPECT_EQ(GameManager::health(e), health);
        EXPECT_EQ(walkers(), people);

        click("HUD/PausePanel/btnResume");
        run(1);
        EXPECT_EQ(e.clock().timeScale(), 1);
        EXPECT_LT(GameManager::health(e), health);
        EXPECT_NE(walkers(), people);
    }
}

TEST_F(PlayControls, ThePauseKeyAndPadStartPauseAndResumeInALevelOnly) {
    struct Press {
        const char* name;
        std::function<void()> tap;
    };
    const Press presses[] = {
        {"Escape", [&] { input.tapKey(Key::Escape); }},
        {"pad Start",
         [&] {
             input.padPress(PadButton::Start);
             input.padRelease(PadButton::Start);
         }},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        // On the objective panel there is no level to pause yet.
        level0(ReachabilityMode::Online, false);
        p.tap();
        run(0.1f);
        EXPECT_FALSE(shown("HUD/PausePanel"));
        EXPECT_EQ(e.clock().timeScale(), 1);

        click("HUD/ObjectivePanel/btnOk");
        run(0.1f);
        p.tap();
        run(0.1f);
        EXPECT_TRUE(shown("HUD/PausePanel"));
        EXPECT_EQ(e.clock().timeScale(), 0);
        EXPECT_FALSE(shown("TouchControls"));
        p.tap();
        run(0.1f);
        EXPECT_FALSE(shown("HUD/PausePanel"));
        EXPECT_EQ(e.clock().timeScale(), 1);
        EXPECT_TRUE(shown("TouchControls"));

        // On the failure panel it changes nothing.
        GameManager::health(e) = 0;
        run(3.5f);
        ASSERT_TRUE(shown("HUD/LevelFailedPanel"));
        const bool controls = shown("TouchControls");
        p.tap();
        run(0.1f);
        EXPECT_FALSE(shown("HUD/PausePanel"));
        EXPECT_TRUE(shown("HUD/LevelFailedPanel"));
        EXPECT_EQ(e.clock().timeScale(), 1);
        EXPECT_EQ(shown("TouchControls"), controls);
    }
}

TEST_F(PlayControls, ObjectiveAndEndPanelsKeepKeysTouchesAndDragsFromTheGame) {
    level0(ReachabilityMode::Online, false);
    ASSERT_TRUE(shown("HUD/ObjectivePanel"));
    EXPECT_FALSE(keysAndDragMoveSomething()) << "behind the objective panel";

    // Playing: the same input steers, turns and orbits.
    click("HUD/ObjectivePanel/btnOk");
    run(0.1f);
    EXPECT_TRUE(anyControlReports());
    EXPECT_TRUE(keysAndDragMoveSomething(false)) << "while playing";

    // The failure panel shows with the touch-control layer switched on, yet nothing behind it
    // reports (so nothing is drawn over it) and the dead creature does not turn.
    GameManager::health(e) = 0;
    run(3.5f);
    ASSERT_TRUE(shown("HUD/LevelFailedPanel"));
    ASSERT_TRUE(shown("TouchControls"));
    EXPECT_FALSE(anyControlReports());
    run(8);  // the view has eased back behind the creature after the drag above
    EXPECT_FALSE(keysAndDragMoveSomething()) << "behind the failure panel";

    // The completion panel: the follow camera takes no drag.
    level0(ReachabilityMode::Online);
    GameManager::instance(e)->ActualTarget = 0;
    run(5.5f);
    ASSERT_TRUE(shown("HUD/LevelCompletePanel"));
    EXPECT_FALSE(anyControlReports());
    EXPECT_FALSE(keysAndDragMoveSomething()) << "behind the completion panel";
}

TEST_F(PlayControls, RunAndRoarKeysPressTheirButtonsOnlyWhileShown) {
    level0(ReachabilityMode::Online);
    DinoSaurController& ctl = *dinoSaurInstance(e);
    ASSERT_FALSE(ctl.isspeedrun);
    input.tapKey(Key::R);
    run(0.1f);
    EXPECT_TRUE(ctl.isspeedrun);
    input.tapKey(Key::F);
    run(0.1f);
    EXPECT_TRUE(ctl.AngerRoarCamera->activeSelf());
    run(2.5f);

    click("HUD/GamePlayPanel/btnPause");
    input.tapKey(Key::R);
    input.tapKey(Key::F);
    run(0.1f);
    EXPECT_TRUE(ctl.isspeedrun) << "the run button is hidden on the pause panel";
    EXPECT_FALSE(ctl.AngerRoarCamera->activeSelf());
}

}  // namespace
}  // namespace jb::game::testing
