// Ambient motion and light: gliding (speed limit, exact stop, a moving target), per-frame and
// per-second turns, the arrow textures (only while seen), the blinking flare, the map picture
// and the frame-time read-out.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/core/AppState.h"
#include "game/world/CarRotate.h"
#include "game/world/ChangeMapImg.h"
#include "game/world/Example.h"
#include "game/world/FPSDisplay.h"
#include "game/world/FlickeringLight.h"
#include "game/world/FollowsCreature.h"
#include "game/world/MoveStreture.h"
#include "game/world/RotateArround.h"
#include "game/world/ScrollArrow.h"
#include "game/world/coinrotate.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

using AmbientTest = WorldFixture;

// Both inputs must have length, since a zero vector can't be normalized. Rounding can push the dot
// product of unit vectors slightly past 1, where acos gives NaN, so it is clamped first. The
// result runs from 0 to 180 degrees without a sign, so a test that cares about the direction of a
// turn must check it separately.
float angleBetween(const Vec3& a, const Vec3& b) {
    return glm::degrees(
        std::acos(glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

TEST_F(AmbientTest, MoveStretureGlidesAtItsSpeedStopsOnTheTargetAndFollowsIt) {
    GameObject& goal = e.createObject("Goal");
    goal.setPosition({10, 0, 0});
    GameObject& prop = e.createObject("Prop");
    auto& m = prop.addComponent<MoveStreture>();
    m.target = goal.ref();
    m.speed = 4;
    seconds(1);
    EXPECT_NEAR(prop.position().x, 4, 1e-3f);
    // At 4 units per second the prop would be at x = 12 after three seconds, past the goal at 10.
    // The exact comparison therefore needs the last step to be cut to the remaining distance.
    seconds(2);
    EXPECT_EQ(prop.position(), goal.position());  // exactly on it, no overshoot
    // The prop is already resting on the goal, so moving the goal shows that the target is read
    // again while running. One second covers 4 of the 8 units along z and leaves x at 10.
    goal.setPosition({10, 0, 8});
    seconds(1);
    EXPECT_NEAR(prop.position().z, 4, 1e-3f);
    EXPECT_NEAR(prop.position().x, 10, 1e-4f);
}

// A set-piece vehicle follows the creature but stops a gap short of it, the creature's reach
// plus the vehicle's radius plus the margin, so the bodies never meet, for a long creature, a
// grown one and one the vehicle starts beside; it follows at that gap when the creature walks.
TEST_F(AmbientTest, AFollowingVehicleStopsShortOfTheCreatureAndNeverClosesIn) {
    struct Case {
        const char* name;
        Vec3 size, center;
        float scale;
        Vec3 vanStart;
        float reach;  // ground reach of the creature's box
    };
    const float r = 2.53f;  // the vehicle's body radius
    for (const Case c :
         {Case{
              "dinosaur", {2.4f, 4, 3.6f}, {0, 2.35f, 0.3f}, 1, {40, 0, 0}, std::hypot(1.2f, 2.1f)},
          Case{"grown crocodile",
               {2, 1.4f, 6},
               {0, 1, 0.5f},
               1.5f,
               {0, 0, 45},
               1.5f * std::hypot(1.0f, 3.5f)},
          Case{"vehicle beside it",
               {2.4f, 4, 3.6f},
               {0, 2.35f, 0.3f},
               1,
               {3, 0, 2},
               std::hypot(1.2f, 2.1f)}}) {
        SCOPED_TRACE(c.name);
        GameApp run(testOptions());
        Engine& w = run.engine();
        GameObject& gmObj = w.createObject("GameManager");
        gmObj.setTag("GameManager");
        auto& gm = gmObj.addComponent<GameManager>();
        GameObject& creature = w.createObject("Creature");
        creature.setTag("Player");
        creature.addComponent<StandInCreature>();
        auto& box = creature.addComponent<BoxCollider>();
        box.size = c.size;
        box.center = c.center;
        creature.addComponent<RigidBody>().isKinematic = true;
        creature.setLocalScale(Vec3(c.scale));
        GameObject& van = w.createObject("Van");
        van.setPosition(c.vanStart);
        auto& mover = van.addComponent<MoveStreture>();
        mover.speed = 9;
        auto& follows = van.addComponent<FollowsCreature>();
        follows.bodyRadius = r;
        auto ground = [&] {
            const Vec3 d = van.position() - creature.position();
            return std::hypot(d.x, d.z);
        };
        auto tick = [&](float s) {
            for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) w.tick(0.02f);
        };
        tick(0.1f);
        gm.CanDecrementHealth = true;  // the run is on
        EXPECT_NEAR(FollowsCreature::creatureReach(creature), c.reach, 1e-3f);
        const float gap = c.reach + r + 1;
        EXPECT_NEAR(follows.gap(creature), gap, 1e-3f);
        const float startDist = ground();
        tick(8);
        if (startDist <= gap) {
            EXPECT_EQ(van.position(), c.vanStart) << "it does not close in";
        } else {
            EXPECT_NEAR(ground(), gap, 1e-3f);
        }
        creature.setPosition({0, 0, -60});
        tick(12);
        EXPECT_NEAR(ground(), gap, 1e-3f);
        EXPECT_GT(ground(), c.reach + r);
    }
}

TEST_F(AmbientTest, TurnsPerFrameIgnoreTheFrameTimeAndTurnsPerSecondDoNot) {
    GameObject& turntable = e.createObject("Turntable");
    // No field is set here, so the expected 2 degrees after two frames come from the component's
    // defaults.
    turntable.addComponent<CarRotate>();
    GameObject& coin = e.createObject("Coin");
    auto& c = coin.addComponent<coinrotate>();
    c.Rotationxaxis = 0;
    c.Rotationyaxis = 5;
    c.Rotationzaxis = 0;
    GameObject& pivot = e.createObject("Pivot");
    pivot.setPosition({0, 0, 0});
    // The tilt separates the pivot's own axis from the world's: 3 degrees about the world's up
    // axis would move the moon to x of about 0.52, and the check for x = 0 would fail.
    pivot.setEulerAngles({0, 0, 90});  // its up axis points along -x
    GameObject& moon = e.createObject("Moon");
    moon.setPosition({0, 0, 10});
    moon.addComponent<RotateArround>().RotatingObj = pivot.ref();

    // The frames add up to 0.06 s. A per-frame turn of 5 degrees gives 10 whatever the lengths,
    // while 5 degrees per second would give just 0.3. The moon's rate of 50 per second gives 3.
    e.tick(0.01f);
    e.tick(0.05f);  // two frames of different lengths
    // +1 degree about up turns forward (+z) toward +x.
    EXPECT_NEAR(angleBetween(turntable.forward(), Vec3(0, 0, 1)), 2, 1e-3f);
    // The angle has no sign, so this tells a turn toward +x from one toward -x.
    EXPECT_GT(turntable.forward().x, 0);
    EXPECT_NEAR(angleBetween(coin.forward(), Vec3(0, 0, 1)), 10, 1e-3f);
    // 50 degrees per second for 0.06 s about the pivot's own up axis: the moon stays in the
    // plane across that axis, 10 units away.
    EXPECT_NEAR(glm::length(moon.position()), 10, 1e-3f);
    EXPECT_NEAR(moon.position().x, 0, 1e-3f);
    EXPECT_NEAR(angleBetween(moon.position(), Vec3(0, 0, 10)), 3, 1e-2f);
}

TEST_F(AmbientTest, ArrowTexturesScrollWithGameTimeTheFrontOneOnlyWhileSeen) {
    GameObject& cam = e.createObject("Camera");
    cam.setPosition({0, 0, -10});
    cam.addComponent<Camera>();
    GameObject& arrow = e.createObject("Arrow");
    auto& r = arrow.addComponent<ShapeRenderer>();
    r.texture = "arrow";
    auto& s = arrow.addComponent<ScrollArrow>();
    s.scrollSpeed = 0.5f;
    GameObject& side = e.createObject("SideArrow");
    side.setPosition({0, 0, -40});  // behind the camera: scrolls anyway
    auto& sr = side.addComponent<ShapeRenderer>();
    sr.texture = "arrow";
    side.addComponent<Example>().scrollSpeed = 2;

    seconds(1);
    // The offset is clock time multiplied by speed, not a sum of frame steps, so the expected
    // values use the clock's own reading.
    const float t1 = static_cast<float>(e.clock().time());
    EXPECT_NEAR(r.textureOffsetOf("_MainTex").y, t1 * 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(r.textureOffsetOf("_MainTex").x, 0);
    // This component scrolls x under its own texture name, while the front arrow scrolls y of
    // _MainTex.
    EXPECT_NEAR(sr.textureOffsetOf("SideArrowPng1").x, t1 * 2, 1e-4f);

    arrow.setPosition({0, 0, -40});  // out of view: the offset stays
    seconds(1);
    EXPECT_NEAR(r.textureOffsetOf("_MainTex").y, t1 * 0.5f, 1e-4f);
    // Half a second later the clock is about 1.5 s past t1. A scroll that resumed from the held
    // offset would lag by the second spent out of view, which is 0.5 at this speed.
    arrow.setPosition({0, 0, 0});  // back in view: the value for now, not a continuation
    seconds(0.5f);
    EXPECT_NEAR(r.textureOffsetOf("_MainTex").y, static_cast<float>(e.clock().time()) * 0.5f,
                1e-4f);
    EXPECT_FLOAT_EQ(s.ydirectionoffset, r.textureOffsetOf("_MainTex").y);
}

TEST_F(AmbientTest, TheFlareBlinksEveryThreeTenthsWhateverItsStateAtStart) {
    GameObject& lamp = e.createObject("Flare");
    auto& flare = lamp.addComponent<LensFlare>();
    flare.setEnabled(false);  // starts off
    lamp.addComponent<FlickeringLight>();
    // The first toggle comes 0.3 s after the start step, so the flare must still have its initial
    // state here.
    frames(1);  // the start step starts the routine
    EXPECT_FALSE(flare.enabled());
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        seconds(0.3f);
        seen.push_back(flare.enabled());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));

    LogCapture logs;
    // With no flare on the object, the component is expected to report the problem by name when it
    // starts.
    e.createObject("NoFlare").addComponent<FlickeringLight>();
    frames(1);
    EXPECT_TRUE(logs.contains("FlickeringLight on NoFlare: no lens flare"));
}

TEST_F(AmbientTest, TheMapPictureIsTheSelectedLevelsEntry) {
    struct Case {
        int level;
        const char* sprite;
    };
    // Three pictures make 0 to 2 the valid indices. Level 3 is the first one past the end: the
    // sprite must keep its old value and the error must be logged.
    for (const Case& c : std::vector<Case>{{0, "map_00"}, {2, "map_02"}, {3, "unset"}}) {
        SCOPED_TRACE(c.level);
        // The level has to be set before the frame below, in which the new component picks its
        // picture.
        appState(e).globalConstant.selectedlevel = c.level;
        GameObject& o = e.createObject("Map" + std::to_string(c.level));
        auto& img = o.addComponent<Image>();
        img.sprite = "unset";
        auto& m = o.addComponent<ChangeMapImg>();
        m.rend = o.ref();
        m.MapImgList = {"map_00", "map_01", "map_02"};
        LogCapture logs;
        frames(1);
        EXPECT_EQ(img.sprite, c.sprite);
        EXPECT_EQ(logs.contains(LogLevel::Error,
                                "ChangeMapImg: no map picture for level 3 (3 configured)"),
                  c.level == 3);
    }
}

TEST_F(AmbientTest, TheFrameTimeReadOutIgnoresTheTimeScale) {
    auto& fps = e.createObject("Fps").addComponent<FPSDisplay>();
    // With the scale at 0 game time stands still, so the read-out can reach 0.02 only from the
    // unscaled frame time.
    e.clock().setTimeScale(0);
    // The smoothing closes a tenth of the gap per frame, so after 200 frames about 7e-10 of the
    // starting gap is left (0.9 to the power 200). The next check can then start from 0.02: 0.02 +
    // 0.1 * (0.04 - 0.02) = 0.022.
    for (int i = 0; i < 200; ++i) e.tick(0.02f);
    EXPECT_NEAR(fps.deltaTime, 0.02f, 1e-5f);
    e.tick(0.04f);
    EXPECT_NEAR(fps.deltaTime, 0.022f, 1e-5f);  // a tenth of the way to the new frame time

    EXPECT_EQ(FPSDisplay::readout(0.02f), "20.0 ms (50 fps)");
    EXPECT_EQ(FPSDisplay::readout(0.0166f), "16.6 ms (60 fps)");
    // Both heights match two percent of the screen height with the fraction dropped: 21.6 becomes
    // 21 and 14.4 becomes 14.
    EXPECT_EQ(FPSDisplay::labelHeight(1080), 21);
    EXPECT_EQ(FPSDisplay::labelHeight(720), 14);

    UiSystem& ui = *e.extension<UiSystem>();
    ui.setScreenSize(1920, 1080);
    // The label is laid out during a frame, so one must run after the screen size changes.
    e.tick(0.02f);
    // Without this flag the loop would pass with no checks made if the label were missing.
    bool drawn = false;
    for (const LabelCommand& l : ui.labels()) {
        if (l.text.find(" ms (") == std::string::npos) continue;
        drawn = true;
        EXPECT_FLOAT_EQ(l.rect.width, 1920);
        EXPECT_FLOAT_EQ(l.rect.height, 21);
        EXPECT_FLOAT_EQ(l.style.fontSize, 21);
        EXPECT_EQ(l.style.color, (Color{0, 0, 0.5f, 1}));
        EXPECT_EQ(l.style.alignment, TextAnchor::UpperLeft);
    }
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace jb::game::test
