// Joystick movement and gaits, the bite freeze, the fire attack and its cooldown, the camera
// operations and the death pose.

#include "tests/game/creatures/CreatureFixture.h"

namespace jb::game::testing {
namespace {

class DinoMovementTest : public CreatureTest {
protected:
    void axes(float v, float h) {
        input.setAxis("Vertical", v);
        input.setAxis("Horizontal", h);
    }
    bool param(const char* name) { return anim->getBool(name); }
};

TEST_F(DinoMovementTest, GaitTableWithOneFrameLag) {
    struct Step {
        float v, h;
        bool sprint;
        float speed;  // speedmove after the frame
        bool speedrun, isRun;
        float
            moved;  // signed distance along the heading during the frame (speed of the last frame)
    };
    // One continuous run: rest -> walk -> sprint -> backward -> turn -> rest.
    const Step steps[] = {
        {0, 0, false, 15, false, false, 0},           // rest
        {1, 0, false, 12, false, true, 15 * kFrame},  // first walking frame moves at 15
        {1, 0, false, 12, false, true, 12 * kFrame},  // then 12
        {1, 0, true, 17, true, false, 12 * kFrame},   // sprint: takes effect a frame late
        {1, 0, true, 17, true, false, 17 * kFrame},
        {-1, 0, true, 17, true, true, -17 * kFrame},  // backward keeps sprint speed/flag
        {0, 1, true, 17, true, true, 0},              // turning on the spot keeps them
        {0, 0, true, 15, false, false, 0},            // released: rest
        {-0.5f, 0, false, 15, false, true, -0.5f * 15 * kFrame},  // backward from rest
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        ctl->isspeedrun = s.sprint;
        axes(s.v, s.h);
        const Vec3 before = dino->position();
        const Vec3 heading = dino->forward();
        frames(1);
        EXPECT_FLOAT_EQ(ctl->speedmove, s.speed);
        EXPECT_EQ(param("speedrun"), s.speedrun);
        EXPECT_EQ(param("isRun"), s.isRun);
        EXPECT_NEAR(glm::dot(dino->position() - before, heading), s.moved, 1e-4f);
        EXPECT_FLOAT_EQ(ctl->moveVertical, s.v);
        EXPECT_FLOAT_EQ(ctl->moveHorizontal, s.h);
    }
}

TEST_F(DinoMovementTest, OneSecondForwardFromRestAndTurnRate) {
    const Vec3 start = dino->position();
    axes(1, 0);
    for (int f = 0; f < 50; ++f) {
        frames(1);
        ASSERT_TRUE(param("isRun"));
    }
    EXPECT_NEAR(dino->position().z - start.z, 15 * kFrame + 12 * 49 * kFrame, 1e-3f);

    // A full right turn for one second at 50 degrees per second; positive yaw takes +z to +x.
    axes(0, 1);
    frames(50);
    EXPECT_NEAR(dino->eulerAngles().y, 50, 1e-2f);
    EXPECT_GT(dino->forward().x, 0);
}

TEST_F(DinoMovementTest, BiteStateFreezesMovementAndRests) {
    anim->setBool("isBite", true);
    frames(1);  // the animator enters "bite 0" at the end of this frame
    ASSERT_EQ(anim->currentStateName(0), "bite 0");
    ctl->isspeedrun = true;
    axes(1, 1);
    const Vec3 pos = dino->position();
    const Quat rot = dino->rotation();
    frames(5);
    EXPECT_EQ(dino->position(), pos);
    EXPECT_EQ(dino->rotation(), rot);
    EXPECT_FLOAT_EQ(ctl->moveVertical, 0);
    EXPECT_FLOAT_EQ(ctl->speedmove, 15);  // frozen frames count as rest
    EXPECT_FALSE(param("isRun"));
    EXPECT_FALSE(param("speedrun"));

    anim->setBool("isBite", false);
    frames(2);
    EXPECT_GT(dino->position().z, pos.z);
}

TEST_F(DinoMovementTest, FireKeyPulsesAttackAndHidesControlsForFiveSeconds) {
    input.tapKey(Key::H);
    frames(1);
    EXPECT_TRUE(param("IsFireAttack"));
    EXPECT_TRUE(touchControlState(e).bodyattackbtn);
    EXPECT_FALSE(controls->activeSelf());
    frames(1);
    EXPECT_FALSE(param("IsFireAttack"));  // exactly one frame

    // Pressed again inside the cooldown, by either fire key: nothing fires, neither while the
    // controls are hidden nor once a meal has brought them back with the fire button still out.
    runFor(2.0f - kFrame);
    for (Key k : {Key::H, Key::Space}) {
        input.tapKey(k);
        frames(1);
        EXPECT_FALSE(param("IsFireAttack")) << keyName(k);
        frames(1);
    }
    controls->setActive(true);
    input.tapKey(Key::H);
    frames(1);
    EXPECT_FALSE(param("IsFireAttack")) << "with the controls shown again";

    // The cooldown ends 5 s after the press: the controls come back exactly then, and the key
    // fires again.
    controls->setActive(false);
    runFor(3.0f - 6 * kFrame);
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(touchControlState(e).bodyattackbtn);
    frames(1);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(touchControlState(e).bodyattackbtn);
    frames(1);
    input.tapKey(Key::H);
    frames(1);
    EXPECT_TRUE(param("IsFireAttack"));
}

TEST_F(DinoMovementTest, FireKeyClosesRoarCamera) {
    ctl->AngerRoarEffect();
    ASSERT_TRUE(roarCamera->activeSelf());
    input.tapKey(Key::H);
    frames(1);
    EXPECT_FALSE(roarCamera->activeSelf());
}

TEST_F(DinoMovementTest, AttackEffectEventSpawnsAttackObjectAtFirePointForEightSeconds) {
    dino->setEulerAngles({0, 90, 0});
    ASSERT_EQ(dino->sendMessage("AttackEffect"), 1);  // as an animation event calls it
    GameObject* attack = e.find("FireAttack(Clone)");
    ASSERT_NE(attack, nullptr);
    expectNear(attack->position(), firePoint->position());
    expectNear(attack->forward(), dino->forward());
    runFor(8.0f - kFrame);
    EXPECT_NE(e.find("FireAttack(Clone)"), nullptr);
    frames(1);
    EXPECT_EQ(e.find("FireAttack(Clone)"), nullptr);
}

TEST_F(DinoMovementTest, RoarViewClosesAfterTwoSecondsAndFirstCallCancelsTheSecond) {
    dino->sendMessage("AngerRoarEffect");
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_TRUE(roarCamera->activeSelf());
    runFor(1.0f);
    dino->sendMessage("AngerRoarEffect");
    runFor(1.0f);
    EXPECT_TRUE(mainCamera->activeSelf());
    EXPECT_FALSE(roarCamera->activeSelf());
    // The second call's pending close was cancelled: a view opened by hand stays open.
    roarCamera->setActive(true);
    runFor(1.5f);
    EXPECT_TRUE(roarCamera->activeSelf());
}

TEST_F(DinoMovementTest, ComboCameraSwaps) {
    dino->sendMessage("ComboAttackCamOn");
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_TRUE(comboCamera->activeSelf());
    dino->sendMessage("ComboAttackCamOff");
    EXPECT_TRUE(mainCamera->activeSelf());
    EXPECT_FALSE(comboCamera->activeSelf());
}

TEST_F(DinoMovementTest, SprintToggleThroughTheLevelController) {
    EXPECT_EQ(appState(e).DinoSaurController_Instance.get(), ctl);
    EXPECT_EQ(dinoSaurInstance(e).get(), ctl);
    gm->CallingSpeedTrue();
    EXPECT_TRUE(ctl->isspeedrun);
    dino->sendMessage("SpeedRunTrue");
    EXPECT_FALSE(ctl->isspeedrun);
}

TEST_F(DinoMovementTest, DeathWhileSprintingStopsAndSwapsCameras) {
    ctl->isspeedrun = true;
    axes(1, 0);
    frames(3);
    ASSERT_TRUE(param("speedrun"));
    ASSERT_EQ(dino->sendMessage("CrocodileDied"), 1);
    EXPECT_TRUE(param("isdeath"));
    EXPECT_FALSE(param("speedrun"));
    EXPECT_FALSE(param("isRun"));
    EXPECT_FLOAT_EQ(ctl->speedmove, 0);
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_TRUE(deathCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    // With the touch controls gone neither the joystick nor the steering keys move the body.
    input.clearAllAxes();
    input.pressKey(Key::W);
    input.pressKey(Key::D);
    const Vec3 pos = dino->position();
    const Quat rot = dino->rotation();
    frames(10);
    EXPECT_EQ(dino->position(), pos);
    EXPECT_EQ(dino->rotation(), rot);
}

TEST_F(DinoMovementTest, UnsetEditorFieldsAreNamedOnFirstActivation) {
    LogCapture log;
    GameObject& other = inactive("Dino2");
    auto& c = other.addComponent<DinoSaurController>();
    c.MainCamera = mainCamera;
    other.setActive(true);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "DinoSaurController: Dino2: editor field MouthObj is not set"));
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "DinoSaurController: Dino2: editor field AttackPrefeb is not set"));
    EXPECT_FALSE(log.contains(LogLevel::Error,
                              "DinoSaurController: Dino2: editor field MainCamera is not set"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "DinoSaurController: Dino2 has no Animator"));
    // A contact that needs the missing anchor logs and carries nothing, but still counts.
    GameObject& p = makePerson("Lost");
    Collision hit;
    hit.gameObject = &p;
    c.onContactStart(hit);
    EXPECT_EQ(p.parent(), nullptr);
    runFor(2.5f);
    EXPECT_EQ(gm->ActualTarget, 4);
}

}  // namespace
}  // namespace jb::game::testing
