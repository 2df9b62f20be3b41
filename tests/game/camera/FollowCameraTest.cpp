// The follow camera: layer culling set-up, the start delays, the swipe zone (and the controls
// and panels it leaves out), drag momentum and its decay, the height range, touches ending the
// drag, a drag begun in a frame without a physics step, where the follow step puts the camera,
// the clear line past walls and the way back behind the target after a drag.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/camera/CameraSmoothFollowWithRotation.h"
#include "game/core/Creature.h"

namespace jb::game::test {
namespace {

AppOptions testOptions() {
    return AppOptions::throwaway();
}

/// A creature controller as the camera sees it: its object and its "CameraTarget" child.
class RunningCreature : public Behaviour, public Creature {
public:
    void onCreate() override { setCurrentCreature(engine(), *this); }
    void playDeath() override {}
    bool toggleSprint() override { return false; }
    Component& creatureComponent() override { return *this; }
    static void describe(TypeBuilder<RunningCreature>& t) { t.name("RunningCreature"); }
};

class FollowCameraTest : public ::testing::Test {
protected:
    GameApp app{testOptions()};
    Engine& e = app.engine();
    Input& input = *e.extension<Input>();
    GameObject& anchor = e.createObject("Anchor");
    GameObject& camObj = e.createObject("MainCamera");
    Camera& camera = camObj.addComponent<Camera>();
    CameraSmoothFollowWithRotation& cam = camObj.addComponent<CameraSmoothFollowWithRotation>();

    FollowCameraTest() {
        input.setScreenSize({1000, 800});
        cam._tFreeHandView = anchor.ref();
        camObj.setPosition({0, 2, -30});
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) e.tick(dt);
    }
    /// Runs the start-up until the camera follows (0.3 s and a frame of margin).
    void startFollowing() {
        frames(17);
        ASSERT_TRUE(cam.ShownFull);
    }
};

TEST_F(FollowCameraTest, StartSetsLayerCullingSwipeZoneAndOverwritesEditorValues) {
    cam.distance = 3;
    cam.height = 1;
    cam.rotationDamping = 50;
    frames(1);
    for (int layer = 0; layer < Camera::kLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        const bool limited = layer >= 8 && layer <= 11;
        EXPECT_FLOAT_EQ(camera.cullDistance(layer), limited ? 200.0f : camera.effectiveFar());
    }
    EXPECT_FLOAT_EQ(cam.XTouchSwipeLowerLimit, 100);
    EXPECT_FLOAT_EQ(cam.XTouchSwipeHighrLimit, 1000 - 1000.0f / 9);
    EXPECT_FLOAT_EQ(cam.YTouchSwipeLowerLimit, 100);
    EXPECT_FLOAT_EQ(cam.YTouchSwipeHigherLimit, 720);
    EXPECT_EQ(cam.target.get(), &anchor);
    EXPECT_FLOAT_EQ(cam.distance, 15);
    EXPECT_FLOAT_EQ(cam.height, 5.5f);
    EXPECT_EQ(cam.rotationOffSet, Vec3(0, 10, 0));
    EXPECT_FLOAT_EQ(cam.rotationDamping, 3);
    EXPECT_FLOAT_EQ(cam.heightDamping, 2);
    EXPECT_EQ(CameraSmoothFollowWithRotation::Instance(e), &cam);
}

TEST_F(FollowCameraTest, HoldsStillAndIgnoresTouchesForTheFirstThreeTenths) {
    LogCapture log;
    const Vec3 start = camObj.position();
    frames(1);
    const double t0 = e.clock().time();
    double releasedAt = -1, followingAt = -1;
    input.touchBegin(1, {500, 400});
    for (int i = 0; i < 20 && followingAt < 0; ++i) {
        input.touchMove(1, {500.0f + 10 * i, 400});
        frames(1);
        if (releasedAt < 0 && !cam.startView) releasedAt = e.clock().time() - t0;
        if (followingAt < 0 && cam.ShownFull) followingAt = e.clock().time() - t0;
        if (!cam.ShownFull) {
            EXPECT_EQ(camObj.position(), start);
            EXPECT_FALSE(cam.isSingleTouch);
            EXPECT_FLOAT_EQ(cam.xOffset, 0);
        }
    }
    EXPECT_NEAR(releasedAt, 0.1, 0.021);
    EXPECT_NEAR(followingAt, 0.3, 0.021);
    EXPECT_TRUE(log.contains(LogLevel::Info, "can move now....."));
    // The touch began while the camera held still; its drag never starts.
    frames(5);
    EXPECT_FALSE(cam.isSingleTouch);
    EXPECT_NE(camObj.position(), start);  // following now
}

TEST_F(FollowCameraTest, OnlyATouchBegunStrictlyInsideTheSwipeZoneOrbits) {
    // Zone on 1000 x 800: x in (100, 888.9), y in (100, 720).
    struct Case {
        const char* what;
        Vec2 begin;
        bool orbits;
    };
    const std::vector<Case> cases{
        {"middle", {500, 400}, true},
        {"left tenth", {99, 400}, false},
        {"on the left limit", {100, 400}, false},
        {"right ninth", {890, 400}, false},
        {"bottom eighth", {500, 99}, false},
        {"top tenth", {500, 721}, false},
        {"just inside the corner", {101, 101}, true},
    };
    startFollowing();
    int id = 1;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        cam.xOffset = cam.yOffset = 0;
        input.touchBegin(id, tc.begin);
        frames(1);
        input.touchMove(id, {520, 430});  // into the middle
        frames(1);
        EXPECT_EQ(cam.isSingleTouch, tc.orbits);
        EXPECT_EQ(cam.xOffset != 0 || cam.yOffset != 0, tc.orbits);
        input.touchEnd(id, {520, 430});
        frames(1);
        EXPECT_FALSE(cam.isSingleTouch);
        ++id;
    }
}

TEST_F(FollowCameraTest, ATouchBegunOnAControlOrUnderAPanelNeverOrbits) {
    // Inside the zone on 1000 x 800: the joystick (centre 222, 222, radius 133 at this size), a
    // button in the middle of the screen, and a panel that is up for one case.
    GameObject& layer = e.createObject("Controls");
    layer.setActive(false);
    layer.addComponent<TouchControls>();
    layer.addChild("Stick").addComponent<Joystick>();
    layer.setActive(true);
    UiSystem::install(e).setScreenSize(1000, 800);
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    GameObject& button = e.createObject("Button", &canvas);
    button.addComponent<RectTransform>().sizeDelta = {200, 80};
    button.addComponent<Image>();
    button.addComponent<Button>();
    GameObject& panel = e.createObject("Panel");
    panel.setActive(false);
    input.addModal(panel);

    struct Case {
        const char* what;
        Vec2 begin;
        bool panelUp;
        bool orbits;
    };
    const Case cases[] = {
        {"on the joystick", {222, 222}, false, false},
        {"on the button", {500, 400}, false, false},
        {"with a panel up", {700, 600}, true, false},
        {"beside them", {700, 600}, false, true},
    };
    startFollowing();
    int id = 1;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        panel.setActive(tc.panelUp);
        const float height = cam.height, heading = cam.rotationOffSet.y;
        input.touchBegin(id, tc.begin);
        frames(1);
        input.touchMove(id, tc.begin + Vec2{60, 100});  // up and right: lowers and turns
        frames(3);
        EXPECT_EQ(cam.isSingleTouch, tc.orbits);
        EXPECT_EQ(cam.height != height || cam.rotationOffSet.y != heading, tc.orbits);
        input.touchEnd(id, tc.begin);
        frames(1);
        ++id;
    }

    // A panel coming up ends a drag at once.
    panel.setActive(false);
    input.touchBegin(id, {700, 600});
    frames(1);
    ASSERT_TRUE(cam.isSingleTouch);
    panel.setActive(true);
    input.touchMove(id, {700, 700});
    frames(1);
    EXPECT_FALSE(cam.isSingleTouch);
    EXPECT_FLOAT_EQ(cam.yDiff, 0);
}

TEST_F(FollowCameraTest, SwipeMomentumDecaysByNineTenthsPerStepAfterTheFingerLifts) {
    startFollowing();
    input.touchBegin(1, {400, 400});
    frames(1);
    const float heading0 = cam.rotationOffSet.y;
    input.touchMove(1, {500, 400});  // 100 px right: momentum 100 x 0.1 = 10
    frames(1);
    EXPECT_FLOAT_EQ(cam.xDiff, 100);
    EXPECT_FLOAT_EQ(cam.xOffset, 9);  // decayed once in the same step
    EXPECT_FLOAT_EQ(cam.rotationOffSet.y, heading0 - 9);
    input.touchEnd(1, {500, 400});
    frames(1);
    EXPECT_FALSE(cam.isSingleTouch);

    // From then on each step shrinks the heading change by 0.9.
    float offset = cam.xOffset;
    float heading = cam.rotationOffSet.y;
    for (int step = 0; step < 10; ++step) {
        frames(1);
        EXPECT_NEAR(cam.xOffset, offset * 0.9f, 1e-5f);
        EXPECT_NEAR(cam.rotationOffSet.y, heading - offset * 0.9f, 1e-4f);
        offset = cam.xOffset;
        heading = cam.rotationOffSet.y;
    }
    // A stationary finger (movement 0) keeps the momentum decaying rather than stopping it.
    input.touchBegin(2, {500, 400});
    frames(1);
    EXPECT_NEAR(cam.xOffset, offset * 0.9f, 1e-5f);
}

TEST_F(FollowCameraTest, DraggingKeepsTheCameraHeightWithinTenAboveTheTarget) {
    startFollowing();
    input.touchBegin(1, {500, 300});
    frames(1);
    input.touchMove(1, {500, 700});  // up: lowers the camera
    frames(1);
    for (int i = 0; i < 20; ++i) frames(1);
    EXPECT_FLOAT_EQ(cam.height, 0);
    input.touchMove(1, {500, 150});  // down: raises it
    frames(1);
    for (int i = 0; i < 20; ++i) frames(1);
    EXPECT_FLOAT_EQ(cam.height, 10);
    for (int i = 0; i < 400; ++i) frames(1);
    EXPECT_NEAR(camObj.position().y, anchor.position().y + 10, 1e-2f);
}

TEST_F(FollowCameraTest, ASecondFingerEndsTheDragAndLiftingItDoesNotResume) {
    startFollowing();
    input.touchBegin(1, {500, 400});
    frames(1);
    ASSERT_TRUE(cam.isSingleTouch);
    input.touchBegin(2, {600, 400});
    frames(1);
    EXPECT_FALSE(cam.isSingleTouch);
    input.touchEnd(2, {600, 400});
    frames(2);
    cam.xOffset = 0;
    input.touchMove(1, {700, 400});
    frames(1);
    EXPECT_FALSE(cam.isSingleTouch);
    EXPECT_FLOAT_EQ(cam.xOffset, 0);
}

TEST_F(FollowCameraTest, ADragBegunInAFrameWithoutAPhysicsStepStillStarts) {
    startFollowing();
    // Frames of 0.01 s: a physics step every other frame. Find a frame that runs none.
    std::int64_t steps = e.clock().physicsStepCount();
    frames(1, 0.01f);
    if (e.clock().physicsStepCount() == steps) frames(1, 0.01f);  // that one ran a step
    steps = e.clock().physicsStepCount();
    input.touchBegin(1, {500, 400});
    frames(1, 0.01f);
    ASSERT_EQ(e.clock().physicsStepCount(), steps);  // the touch began in a frame without one
    EXPECT_TRUE(cam.isSingleTouch);
    input.touchMove(1, {550, 400});
    frames(2, 0.01f);
    EXPECT_GT(cam.xOffset, 0);
}

TEST_F(FollowCameraTest, FollowStepSettlesBehindAndAboveTheTargetLookingAtIt) {
    anchor.setPosition({5, 1, 5});
    anchor.setEulerAngles({0, 90, 0});  // target faces +x
    startFollowing();
    frames(600);
    // Heading 90 - 10 = 80 degrees; 15 units back along it, pulled 1% toward the point above.
    const float yaw = glm::radians(80.0f);
    const Vec3 back = Vec3(-std::sin(yaw), 0, -std::cos(yaw)) * 15.0f * (1 - 0.01f);
    const Vec3 want = anchor.position() + Vec3(back.x, 0, back.z);
    EXPECT_NEAR(camObj.position().x, want.x, 1e-2f);
    EXPECT_NEAR(camObj.position().z, want.z, 1e-2f);
    EXPECT_NEAR(camObj.position().y, 1 + 5.5f, 1e-2f);
    const Vec3 toTarget = glm::normalize(anchor.position() - camObj.position());
    EXPECT_NEAR(glm::dot(camObj.forward(), toTarget), 1.0f, 1e-4f);
    // The heading crosses the 0/360 seam the short way: turn the target to 5 degrees.
    anchor.setEulerAngles({0, 5, 0});
    frames(600);
    EXPECT_NEAR(camObj.eulerAngles().y, 355, 0.5f);
}

TEST_F(FollowCameraTest, AnInactiveAnchorGivesWayToTheRunningCreaturesCameraTarget) {
    anchor.setActive(false);  // the scene's anchor belongs to a creature not in this run
    GameObject& croc = e.createObject("Crocodile");
    croc.setPosition({40, 0, 40});
    GameObject& target = croc.addChild("CameraTarget");
    target.setLocalPosition({0, 1, 0});
    croc.addComponent<RunningCreature>();
    startFollowing();
    EXPECT_EQ(cam.target.get(), &target);
    frames(600);
    EXPECT_NEAR(glm::length(Vec3(camObj.position().x - 40, 0, camObj.position().z - 40)),
                15 * 0.99f, 0.1f);
}

TEST_F(FollowCameraTest, NoAnchorMeansNoMovementAndSpriteFadeSetsOnlyAlpha) {
    cam._tFreeHandView = Ref<GameObject>();
    GameObject& ui = e.createObject("PlayUi");
    auto& img = ui.addComponent<Image>();
    img.color = Color{0.2f, 0.4f, 0.6f, 1};
    cam.playui = ui.ref();
    const Vec3 start = camObj.position();
    frames(40);
    EXPECT_EQ(camObj.position(), start);
    cam.SpriteFade(0.25f);
    EXPECT_EQ(img.color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
    cam.OnSpriteFadeComplete();
    EXPECT_EQ(img.color, (Color{0.2f, 0.4f, 0.6f, 0}));
}

// A wall between the target and where the camera would be: the camera stands on the target's
// side of it, looking at the target, and goes back out once the wall is gone. Walls on other
// layers, or a camera without an obstacle layer, change nothing.
TEST_F(FollowCameraTest, AWallInTheWayPullsTheCameraInUntilItClears) {
    anchor.setPosition({0, 2, 0});  // heading 0 - 10: the camera settles 15 back, at -z
    GameObject& wall = e.createObject("Wall");
    wall.setPosition({0, 5, -8});
    wall.setLayer(13);
    wall.addComponent<BoxCollider>().size = Vec3(30, 10, 1);
    cam.obstacleLayer = 12;  // not the wall's layer: no effect
    startFollowing();
    frames(300);
    const float free = glm::length(camObj.position() - anchor.position());
    EXPECT_GT(free, 15.5f);

    cam.obstacleLayer = 13;
    frames(1);
    const Vec3 p = camObj.position();
    EXPECT_GT(p.z, -8 + 0.5f) << "in front of the wall's near face (z -7.5)";
    EXPECT_LT(p.z, -7.5f + CameraSmoothFollowWithRotation::kClearRadius + 0.05f)
        << "as far back as the wall allows";
    EXPECT_GE(glm::length(p - anchor.position()),
              CameraSmoothFollowWithRotation::kMinPullIn - 1e-3f);
    const Vec3 toTarget = glm::normalize(anchor.position() - p);
    EXPECT_NEAR(glm::dot(camObj.forward(), toTarget), 1.0f, 1e-4f);
    frames(100);
    EXPECT_GT(camObj.position().z, -7.5f) << "held in while the wall stands";

    // Gone: it eases back out (not at once), to where it would have been.
    e.remove(wall);
    frames(2);
    const float easing = glm::length(camObj.position() - anchor.position());
    EXPECT_LT(easing, free - 1);
    frames(300);
    EXPECT_NEAR(glm::length(camObj.position() - anchor.position()), free, 0.05f);
}

// After a drag has flung the view round, the view comes back behind the target once the finger
// is up and the momentum has gone; while the finger is down it stays where it was dragged.
TEST_F(FollowCameraTest, AfterADragTheViewEasesBackBehindTheTarget) {
    startFollowing();
    input.touchBegin(1, {300, 400});
    frames(1);
    input.touchMove(1, {530, 300});  // 230 px right (207 degrees of orbit with momentum), down
    frames(1);
    for (int i = 0; i < 60; ++i) frames(1);  // finger still down: no easing back
    const float dragged = cam.rotationOffSet.y;
    EXPECT_LT(dragged, 10 - 150.0f);
    EXPECT_GT(cam.height, 5.5f);
    EXPECT_FLOAT_EQ(cam.rotationOffSet.y, dragged);
    input.touchEnd(1, {530, 300});
    frames(1);
    frames(static_cast<int>(CameraSmoothFollowWithRotation::kReturnDelay / 0.02f) - 5);
    EXPECT_NEAR(cam.rotationOffSet.y, dragged, 1.0f) << "not before the delay";
    frames(500);
    // Back to rest the short way round (-190 and 170 are the same heading).
    float rest = std::fmod(cam.rotationOffSet.y - 10, 360.0f);
    if (rest > 180) rest -= 360;
    if (rest < -180) rest += 360;
    EXPECT_NEAR(rest, 0, 0.5f);
    EXPECT_NEAR(cam.height, 5.5f, 0.05f);
    frames(300);
    EXPECT_NEAR(camObj.eulerAngles().y, 350, 1.0f) << "behind the target again";
}

}  // namespace
}  // namespace jb::game::test
