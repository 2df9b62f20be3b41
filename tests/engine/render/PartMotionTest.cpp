// Procedural part motion from animation poses.

#include <gtest/gtest.h>

#include "engine/render/PartMotion.h"

namespace jb {
namespace {

// Feeds hand-made animation poses to part motions and checks the angle or rotation that comes out.
// A pose names a state and a normalized time, and a part answers only to the states it lists, or
// to any state if it lists none; the cross-fade test fills in the second state and the blend by
// hand.
AnimPose pose(std::string state, float t) {
    AnimPose p;
    p.state = std::move(state);
    p.normalizedTime = t;
    return p;
}

TEST(PartMotion, AnglesPerMotionKind) {
    PartMotion leg;
    leg.motion = PartMotionKind::Swing;
    leg.states = {"run"};
    leg.amplitude = 30;
    PartMotion other = leg;
    other.phase = 0.5f;
    PartMotion jaw;
    jaw.motion = PartMotionKind::Open;
    jaw.states = {"bite 0"};
    jaw.amplitude = 40;
    jaw.cycles = 2;
    PartMotion body;
    body.motion = PartMotionKind::Fall;
    body.states = {"death"};
    body.amplitude = 90;
    body.cycles = 2;

    struct Case {
        const PartMotion* part;
        AnimPose pose;
        float angle;
    } cases[] = {
        {&leg, pose("run", 0.25f), 30},    {&leg, pose("run", 0.75f), -30},
        {&other, pose("run", 0.25f), -30}, {&leg, pose("idle", 0.25f), 0},
        {&leg, pose("run", 3.25f), 30},    {&jaw, pose("bite 0", 0.25f), 40},
        {&jaw, pose("bite 0", 0.5f), 0},   {&body, pose("death", 0), 0},
        {&body, pose("death", 0.25f), 45}, {&body, pose("death", 0.5f), 90},
        {&body, pose("death", 7), 90},     {&leg, pose("", 0.25f), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.part->angleFor(c.pose), c.angle, 1e-3)
            << c.pose.state << " at " << c.pose.normalizedTime;

    PartMotion any = leg;
    any.states.clear();
    EXPECT_NEAR(any.angleFor(pose("walk", 0.25f)), 30, 1e-3) << "no states: moves in every state";
}

// The blend is the weight of the next state, and a state the part does not list counts as angle 0:
// 0.75 x 0 + 0.25 x 30 = 7.5, and the other way round 0.75 x 30 = 22.5.
TEST(PartMotion, CrossFadeWeightsBothSides) {
    PartMotion leg;
    leg.states = {"run"};
    leg.amplitude = 30;
    AnimPose p = pose("idle", 0.25f);
    p.nextState = "run";
    p.nextNormalizedTime = 0.25f;
    p.blend = 0.25f;
    EXPECT_NEAR(leg.angleFor(p), 7.5f, 1e-3) << "easing into the run";
    p.state = "run";
    p.nextState = "idle";
    p.normalizedTime = 0.25f;
    EXPECT_NEAR(leg.angleFor(p), 22.5f, 1e-3) << "easing out of it";
}

TEST(PartMotion, RotationIsAboutTheLocalAxisAndZeroAxisIsStill) {
    PartMotion jaw;
    jaw.motion = PartMotionKind::Open;
    jaw.amplitude = 90;
    jaw.axis = {1, 0, 0};
    const Quat q = jaw.rotationFor(pose("bite", 0.5f));
    const Vec3 f = q * kForward;
    EXPECT_NEAR(f.y, -1, 1e-4) << "a positive turn about x tips forward down";
    // A zero axis cannot be normalized, so the result must be the identity, with w 1; a NaN would
    // fail the comparison too.
    jaw.axis = {0, 0, 0};
    const Quat still = jaw.rotationFor(pose("bite", 0.5f));
    EXPECT_NEAR(still.w, 1, 1e-6);
}

}  // namespace
}  // namespace jb
