// The menu cameras in small scenes: the showcase orbit under drags and idle, the constant orbit,
// the point follower's geometric approach, the view counter; and the click sound's overlap.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "game/app/GameApp.h"
#include "game/camera/CamRotation.h"
#include "game/camera/CamScript.h"
#include "game/camera/CameraFollowPoints.h"
#include "game/camera/SelectionCamMovemoment.h"

namespace jb::game::testing {
namespace {

constexpr float kDt = 0.02f;

class MenuCameras : public ::testing::Test {
protected:
    GameApp app{AppOptions::throwaway()};
    Engine& e = app.engine();
    Input& input = *e.extension<Input>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.tick(kDt);
    }
    /// Heading of obj around the vertical axis through centre, degrees.
    static float heading(const GameObject& obj, Vec3 centre) {
        const Vec3 d = obj.position() - centre;
        return std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
    }
};

TEST_F(MenuCameras, ShowcaseDriftsIdleTurnsWithADragAndZoomsWhileDragging) {
    GameObject& model = e.createObject("Model");
    model.setPosition({5, 0, 5});
    GameObject& camObj = e.createObject("Cam");
    camObj.setTag("MainCamera");
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 60;
    camObj.setPosition({5, 2, -5});
    auto& sel = camObj.addComponent<SelectionCamMovemoment>();
    sel.vehicleRoot = model.ref();
    frames(400);
    EXPECT_NEAR(sel.x, 0.1f, 1e-3) << "idle drift: speed 5 x 0.02 degrees per frame";
    const float before = heading(camObj, model.position());
    frames(1);
    EXPECT_NEAR(std::remainder(heading(camObj, model.position()) - before, 360.0f), 0.1f, 1e-2);
    EXPECT_NEAR(glm::distance(camObj.position(), Vec3(5, 2, 5)), 10.0f, 1e-3) << "a circle";

    // A drag of 30 pixels a frame turns by at most 2 x speed once x has caught up.
    input.touchBegin(1, {100, 100});
    float px = 100;
    for (int i = 0; i < 400; ++i) {
        px += 30;
        input.touchMove(1, {px, 100});
        frames(1);
    }
    EXPECT_NEAR(sel.x, 10.0f, 1e-2);
    EXPECT_LT(cam.fieldOfView, 50.5f);
    EXPECT_GE(cam.fieldOfView, 50.0f);

    // A second finger acts like none: back toward the drift and zooming out.
    input.touchBegin(2, {500, 500});
    for (int i = 0; i < 300; ++i) {
        px += 30;
        input.touchMove(1, {px, 100});
        frames(1);
    }
    EXPECT_NEAR(sel.x, 0.1f, 1e-2);
    EXPECT_GT(cam.fieldOfView, 58.0f);
}

TEST_F(MenuCameras, ConstantOrbitTurnsFortyFiveDegreesASecond) {
    GameObject& target = e.createObject("Target");
    GameObject& camObj = e.createObject("Cam");
    camObj.setPosition({0, 3, -10});
    camObj.addComponent<CamRotation>().RotatingTarget = target.ref();
    frames(50);
    EXPECT_NEAR(std::remainder(heading(camObj, {0, 0, 0}) - (180.0f + 45.0f), 360.0f), 0, 0.05f)
        << "a positive turn takes +z toward +x";
}

TEST_F(MenuCameras, FollowerCoversATenthOfTheWayEachFrame) {
    GameObject& point = e.createObject("Point");
    point.setPosition({10, 0, 0});
    point.setEulerAngles({0, 90, 0});
    GameObject& camObj = e.createObject("Cam");
    camObj.addComponent<CameraFollowPoints>().target = point.ref();
    frames(1);
    EXPECT_NEAR(camObj.position().x, 1.0f, 1e-5);
    frames(1);
    EXPECT_NEAR(camObj.position().x, 1.9f, 1e-5);
    EXPECT_NEAR(camObj.eulerAngles().y, 90.0f, 1e-3) << "the point's rotation outright";

    // Sitting exactly on the point, its rotation is left alone.
    camObj.setPosition({10, 0, 0});
    camObj.setEulerAngles({0, 10, 0});
    frames(1);
    EXPECT_NEAR(camObj.eulerAngles().y, 10.0f, 1e-3);
}

TEST_F(MenuCameras, ViewCounterLogsThenAdvancesAndWrapsToOne) {
    LogCapture logs;
    GameObject& o = e.createObject("Cams");
    auto& cs = o.addComponent<CamScript>();
    frames(1);
    for (int i = 0; i < 5; ++i) cs.BtnClick();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(logs.contains("cam click " + std::to_string(i)));
    EXPECT_EQ(cs.CamCount, 1);
}

}  // namespace
}  // namespace jb::game::testing
