// The rescue step: the pick button's requests per level and per state, one pick per scene, what
// a handled pick shows and types, and the destination zone (its tag, and a destination that only
// appears with the last step).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/EscapePlayer.h"
#include "game/core/PickButtonClicked.h"
#include "game/core/TriggerSwitch.h"
#include "tests/game/core/CoreTestApp.h"

namespace jb::game {
namespace {

using testing::CoreTestApp;
using testing::kFrame;

constexpr int kRescueLevels = 11;

class RescueTest : public ::testing::Test {
protected:
    CoreTestApp t;
    std::vector<GameObject*> hide, show;
    GameObject* hudPanel = nullptr;
    Text* instruction = nullptr;
    TriggerSwitch* sw = nullptr;
    PickButtonClicked* pick = nullptr;

    AppState::RescueStep& step() { return t.state().TriggerSwitch; }

    /// The gameplay scene of a level with a rescue set-up for levels 0 to 10.
    void rescueScene(int level) {
        GameManager& gm = t.gameplay(level);
        Engine& e = t.engine();
        GameObject& root = e.createObject("Rescue");
        hide.clear();
        show.clear();
        for (int k = 0; k < kRescueLevels; ++k) {
            hide.push_back(&root.addChild("Patient" + std::to_string(k)));
            show.push_back(&root.addChild("Hospital" + std::to_string(k)));
            show.back()->setActive(false);
        }
        hudPanel = &root.addChild("Hud");
        hudPanel->setActive(false);
        instruction = &root.addChild("Instruction").addComponent<Text>();
        sw = &root.addComponent<TriggerSwitch>();
        for (int k = 0; k < kRescueLevels; ++k) {
            sw->LevelHideObject.push_back(hide[static_cast<std::size_t>(k)]->ref());
            sw->LevelTriggerObject.push_back(show[static_cast<std::size_t>(k)]->ref());
        }
        sw->gamemanager = &gm;
        sw->gameplaypanel = hudPanel->ref();
        sw->instructionText = instruction->gameObject().ref();
        pick = &e.createObject("PickButton").addComponent<PickButtonClicked>();
        t.tick();  // start step: waiting for the pick
    }
    float whiteAlpha() { return t.obj("HUD/WhiteScreen").getComponent<Image>()->fadeAlpha(); }
};

TEST_F(RescueTest, PickRequestsTheLevelsStepOnlyOnRescueLevelsAndWhileWaiting) {
    struct Case {
        int level;
        int runningTask;
        bool requested;
        int caseNumber;  // when requested
    };
    const std::vector<Case> cases{
        {0, 1, true, 0},   {3, 1, true, 6},   {10, 1, true, 20}, {11, 1, false, 0},
        {20, 1, false, 0}, {-1, 1, false, 0}, {3, 2, false, 0},  {3, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", runningTask " +
                     std::to_string(c.runningTask));
        CoreTestApp fresh;
        fresh.gameplay(0);
        auto& p = fresh.engine().createObject("Pick").addComponent<PickButtonClicked>();
        fresh.selectedlevel() = c.level;
        AppState::RescueStep& s = fresh.state().TriggerSwitch;
        s = {c.runningTask, 99, false};
        p.ButtonClick();
        EXPECT_EQ(s.haveToCheck, c.requested);
        EXPECT_EQ(s.caseNumber, c.requested ? c.caseNumber : 99);
        EXPECT_EQ(s.runningTask, c.runningTask);
    }
}

TEST_F(RescueTest, APickOnLevel3SwapsEntry3FadesAndTypesTheInstruction) {
    rescueScene(3);
    EXPECT_EQ(step().runningTask, 1);
    pick->ButtonClick();
    EXPECT_TRUE(step().haveToCheck);
    t.tick();
    EXPECT_FALSE(step().haveToCheck);
    EXPECT_EQ(step().runningTask, 2);
    for (int k = 0; k < kRescueLevels; ++k) {
        EXPECT_EQ(hide[static_cast<std::size_t>(k)]->activeSelf(), k != 3) << k;
        EXPECT_EQ(show[static_cast<std::size_t>(k)]->activeSelf(), k == 3) << k;
    }
    EXPECT_EQ(instruction->text, "W");
    t.run(1.0 - kFrame);
    EXPECT_FALSE(hudPanel->activeSelf());
    EXPECT_GT(whiteAlpha(), 2.9f);  // the level controller's 1 s fade to white
    t.tick();
    EXPECT_TRUE(hudPanel->activeSelf());  // FadeOutScreen, 1 s after the pick
    t.tick(2);
    EXPECT_LT(whiteAlpha(), 3.0f);  // and back

    const std::string full = TriggerSwitch::kInstruction;
    ASSERT_EQ(full.size(), 43u);
    t.run(12.5 - 1.0 - 2 * kFrame);
    EXPECT_EQ(instruction->text, full.substr(0, 42));
    t.run(0.2);
    EXPECT_EQ(instruction->text, full);
    EXPECT_EQ(sw->str, full);
}

TEST_F(RescueTest, OnePickPerScene) {
    rescueScene(4);
    pick->ButtonClick();
    t.tick();
    show[4]->setActive(false);  // the scene moved on
    pick->ButtonClick();
    EXPECT_FALSE(step().haveToCheck);
    EXPECT_EQ(step().caseNumber, 8);
    t.tick();
    EXPECT_FALSE(show[4]->activeSelf());

    // The step is process-wide: a new scene's TriggerSwitch waits for a pick again.
    rescueScene(4);
    EXPECT_EQ(step().runningTask, 1);
    pick->ButtonClick();
    t.tick();
    EXPECT_TRUE(show[4]->activeSelf());
}

TEST_F(RescueTest, ARequestLeftAcrossALoadIsHandledByTheNextSceneFirstFrame) {
    rescueScene(2);
    pick->ButtonClick();  // requested, not yet handled...
    rescueScene(2);       // ...when the scene is loaded again
    EXPECT_EQ(step().runningTask, 2);
    EXPECT_FALSE(step().haveToCheck);
    EXPECT_TRUE(show[2]->activeSelf());
}

TEST_F(RescueTest, TheDestinationCompletesOnlyOnceItIsShownAndOnlyForItsTag) {
    rescueScene(1);
    Engine& e = t.engine();
    // The rescue vehicle: a kinematic body with a trigger zone and EscapePlayer.
    GameObject& van = e.createObject("Ambulance");
    van.setPosition({100, 0, 0});
    auto& rb = van.addComponent<RigidBody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& zone = van.addComponent<SphereCollider>();
    zone.isTrigger = true;
    zone.radius = 2;
    van.addComponent<EscapePlayer>();
    // The hospital of level 1 (shown by the pick), and a zone with another tag beside it.
    show[1]->setPosition({0, 0, 0});
    show[1]->setTag("Destination");
    show[1]->addComponent<BoxCollider>().size = Vec3(4);
    GameObject& other = e.createObject("Marker");
    other.setTag("AiPoint");
    other.setPosition({50, 0, 0});
    other.addComponent<BoxCollider>().size = Vec3(4);
    const int gold = t.state().gameData.GetGold();
    t.tick();

    auto drive = [&](Vec3 to) {
        van.setPosition(to);
        t.run(2);
    };
    drive({50, 0, 0});  // another tag
    drive({0, 0, 0});   // the hospital before the pick: not there yet
    EXPECT_EQ(t.state().gameData.GetGold(), gold);
    EXPECT_TRUE(t.active("HUD/GamePlayPanel"));

    drive({100, 0, 0});
    pick->ButtonClick();
    drive({0, 0, 0});
    EXPECT_EQ(t.state().gameData.GetGold(), gold + 500);
    EXPECT_FALSE(t.active("HUD/GamePlayPanel"));
    drive({100, 0, 0});
    drive({0, 0, 0});  // entering again: the reward is paid once
    EXPECT_EQ(t.state().gameData.GetGold(), gold + 500);
}

}  // namespace
}  // namespace jb::game
