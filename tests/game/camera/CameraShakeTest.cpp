// The camera shake: its length for duration and decrease factor, the jitter staying within its
// radius, overlapping requests making one shake, and the object ending exactly at rest.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "engine/scene/Engine.h"
#include "game/app/GameApp.h"
#include "game/camera/CameraShakeScript.h"

namespace jb::game::test {
namespace {

constexpr float kFrame = 0.02f;
constexpr Vec3 kRest{1.5f, 2.25f, -3.0f};

class CameraShakeTest : public ::testing::Test {
protected:
    GameApp app{AppOptions::throwaway()};
    Engine& e = app.engine();
    GameObject& rig = e.createObject("Rig");
    GameObject& cam = rig.addChild("Camera");

    CameraShakeScript& shake(float duration, float decrease = 1) {
        rig.setPosition({100, 0, 0});  // the rest is a local position
        cam.setLocalPosition(kRest);
        auto& s = rig.addComponent<CameraShakeScript>();
        s.camTransform = cam.ref();
        s.shakeDuration = duration;
        s.decreaseFactor = decrease;
        s.setEnabled(false);
        s.setEnabled(true);  // enable step: the rest and the length as set now
        return s;
    }
    /// Frames until the shake ends; the largest distance from rest seen on the way.
    int runShake(CameraShakeScript& s, float& widest) {
        widest = 0;
        int n = 0;
        while (s.shaketrue && n < 1000) {
            e.tick(kFrame);
            ++n;
            widest = std::max(widest, glm::distance(cam.localPosition(), kRest));
        }
        return n;
    }
};

TEST_F(CameraShakeTest, LengthIsDurationOverDecreaseFactorAndEndsExactlyAtRest) {
    struct Case {
        float duration, decrease;
        int frames;  // frames with shaketrue, the last one snapping back
    };
    for (const Case& c : std::vector<Case>{{1, 1, 51}, {1, 2, 26}, {0, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " / " << c.decrease);
        auto& s = shake(c.duration, c.decrease);
        for (int round = 0; round < 2; ++round) {  // the next shake is as long
            s.shakecamera();
            float widest = 0;
            EXPECT_NEAR(runShake(s, widest), c.frames, 1);
            EXPECT_EQ(cam.localPosition(), kRest);  // exactly, not nearly
            EXPECT_FLOAT_EQ(s.shakeDuration, c.duration);
            EXPECT_LT(widest, s.shakeAmount);
            if (c.duration > 0) {
                EXPECT_GT(widest, 0.0f);
            }
        }
        e.remove(s);
        e.tick(kFrame);
    }
}

TEST_F(CameraShakeTest, OverlappingRequestsMakeOneShakeThatEndsAtRest) {
    auto& s = shake(0.6f);
    s.shakeAmount = 2;
    s.shakecamera();
    for (int i = 0; i < 10; ++i) e.tick(kFrame);
    const float left = s.shakeDuration;
    s.shakecamera();  // during the shake: no restart, no new rest position
    s.shakecamera();
    float widest = 0;
    const int rest = runShake(s, widest);
    EXPECT_NEAR(rest * kFrame, left + kFrame, kFrame + 1e-4f);
    EXPECT_EQ(cam.localPosition(), kRest);
    EXPECT_FLOAT_EQ(s.shakeDuration, 0.6f);

    // Nothing moves between shakes.
    for (int i = 0; i < 5; ++i) e.tick(kFrame);
    EXPECT_EQ(cam.localPosition(), kRest);
}

TEST_F(CameraShakeTest, WithoutATargetTheScriptsOwnObjectShakes) {
    rig.setLocalPosition(kRest);
    auto& s = rig.addComponent<CameraShakeScript>();
    s.shakeDuration = 0.2f;
    e.tick(kFrame);
    s.setEnabled(false);
    s.setEnabled(true);
    EXPECT_EQ(s.camTransform.get(), &rig);
    s.shakecamera();
    e.tick(kFrame);
    EXPECT_NE(rig.localPosition(), kRest);
    for (int i = 0; i < 20; ++i) e.tick(kFrame);
    EXPECT_EQ(rig.localPosition(), kRest);
}

}  // namespace
}  // namespace jb::game::test
