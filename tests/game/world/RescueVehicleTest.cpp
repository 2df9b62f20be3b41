// The rescue vehicle's pick button: shown only while a pick-up zone is in the vehicle's reach
// and the rescue still waits for its pick.

#include <gtest/gtest.h>

#include "game/core/AppState.h"
#include "game/world/AmbulanceScript.h"
#include "game/world/PickAreaButton.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

TEST_F(WorldFixture, ThePickButtonShowsOnlyWithAPatientInReachBeforeThePick) {
    AppState::RescueStep& step = appState(e).TriggerSwitch;
    step.runningTask = 1;
    GameObject& button = e.createObject("PickButton");
    GameObject& van = body("Ambulance", "Untagged", {50, 0, 0});
    auto& reach = van.addComponent<SphereCollider>();
    reach.isTrigger = true;
    reach.radius = 3;
    van.addComponent<AmbulanceScript>();
    van.addComponent<PickAreaButton>().pickButton = button.ref();
    GameObject& zone = e.createObject("PickUpZone");
    zone.setTag("PickingPoint");
    zone.addComponent<SphereCollider>().radius = 2;
    frames(2);
    EXPECT_FALSE(button.activeSelf());  // no patient in reach

    van.setPosition({1, 0, 0});
    frames(2);
    EXPECT_TRUE(button.activeSelf());
    van.setPosition({50, 0, 0});
    frames(2);
    EXPECT_FALSE(button.activeSelf());

    van.setPosition({1, 0, 0});
    frames(2);
    step.runningTask = 2;  // the pick was handled
    frames(1);
    EXPECT_FALSE(button.activeSelf());
}

}  // namespace
}  // namespace jb::game::test
