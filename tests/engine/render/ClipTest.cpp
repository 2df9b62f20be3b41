// Keyframed clips: sampling per interpolation, held ends, rotations along the shorter arc,
// and cross-fade blending.

#include <gtest/gtest.h>

#include "engine/anim/Clip.h"

namespace jb {
namespace {

// Builds small animation clips by hand and checks the poses that come out of sampling and blending
// them. The channel helper packs key times and flat key values into one channel aimed at a node
// index; sampleClip then writes into a pose that the test has sized beforehand, one transform per
// node. The blending test needs no clip and mixes two poses directly, changing the first in place.
ClipChannel channel(ClipPath path, ClipInterpolation interp, std::vector<float> times,
                    std::vector<float> values, int node = 0) {
    ClipChannel c;
    c.node = node;
    c.path = path;
    c.interpolation = interp;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

TEST(Clip, SamplesEachInterpolationAndHoldsTheEnds) {
    AnimClip clip;
    clip.duration = 2;
    clip.channels.push_back(
        channel(ClipPath::Translation, ClipInterpolation::Linear, {0, 2}, {0, 0, 0, 4, 2, -2}));
    clip.channels.push_back(
        channel(ClipPath::Scale, ClipInterpolation::Step, {0, 1}, {1, 1, 1, 3, 3, 3}, 1));
    // Cubic with zero tangents: smoothstep between the values.
    clip.channels.push_back(channel(ClipPath::Translation, ClipInterpolation::CubicSpline, {0, 2},
                                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0}, 2));
    // At t = 0.5 the linear channel is a quarter of the way to (4, 2, -2), giving (1, 0.5, -0.5).
    // The cubic one gives 3 x 0.25² - 2 x 0.25³ = 0.15625 of 10. The step channel switches exactly
    // at its key, t = 1. Times -1 and 9 lie outside the keys and hold the end values.
    struct Case {
        float t;
        Vec3 move, scale, cubic;
    } cases[] = {
        {-1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {0.5f, {1, 0.5f, -0.5f}, {1, 1, 1}, {1.5625f, 0, 0}},
        {1, {2, 1, -1}, {3, 3, 3}, {5, 0, 0}},
        {2, {4, 2, -2}, {3, 3, 3}, {10, 0, 0}},
        {9, {4, 2, -2}, {3, 3, 3}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh pose per case, so that no value left by an earlier sample can satisfy a check.
        std::vector<NodeTransform> pose(3);
        sampleClip(clip, c.t, pose);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pose[0].translation[i], c.move[i], 1e-4) << "t " << c.t;
            EXPECT_NEAR(pose[1].scale[i], c.scale[i], 1e-4) << "t " << c.t;
            EXPECT_NEAR(pose[2].translation[i], c.cubic[i], 1e-3) << "t " << c.t;
        }
    }
}

TEST(Clip, RotationsTakeTheShorterArcAndBadChannelsAreSkipped) {
    AnimClip clip;
    clip.duration = 1;
    // Negating a quaternion keeps its rotation but makes its dot product with the first key
    // negative. Interpolating without flipping the sign would go the long way round instead of
    // through 20 degrees.
    const Quat a = angleAxisDegrees(10, kUp), b = -angleAxisDegrees(30, kUp);  // same as +30
    clip.channels.push_back(channel(ClipPath::Rotation, ClipInterpolation::Linear, {0, 1},
                                    {a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w}));
    clip.channels.push_back(channel(ClipPath::Translation, ClipInterpolation::Linear, {0, 1},
                                    {1, 1, 1, 2, 2, 2}, 7));  // no node 7
    clip.channels.push_back(
        channel(ClipPath::Translation, ClipInterpolation::Linear, {0, 1}, {5, 5, 5}));  // short
    std::vector<NodeTransform> pose(1);
    sampleClip(clip, 0.5f, pose);
    const Quat want = angleAxisDegrees(20, kUp);
    // The absolute value accepts either sign of the result, since both describe the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(pose[0].rotation, want)), 1, 1e-5);
    EXPECT_EQ(pose[0].translation, Vec3{0}) << "the short channel changes nothing";
}

TEST(Clip, BlendMixesPosesByWeight) {
    std::vector<NodeTransform> a(2), b(2);
    b[0].translation = {2, 0, 0};
    b[0].rotation = angleAxisDegrees(90, kRight);
    b[1].scale = {3, 3, 3};
    // Blending overwrites its first argument, so each check starts from its own copy of the
    // untouched pose.
    std::vector<NodeTransform> half = a;
    blendPoses(half, b, 0.5f);
    // Half way between the default pose and b: x from 0 to 2 gives 1, 0 to 90 degrees gives 45,
    // and scale 1 to 3 gives 2.
    EXPECT_NEAR(half[0].translation.x, 1, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(half[0].rotation, angleAxisDegrees(45, kRight))), 1, 1e-5);
    EXPECT_NEAR(half[1].scale.y, 2, 1e-5);
    std::vector<NodeTransform> over = a;
    // Unclamped, a weight of 7 would push x to 14.
    blendPoses(over, b, 7);
    EXPECT_NEAR(over[0].translation.x, 2, 1e-5) << "weights clamp to 1";
    std::vector<NodeTransform> nan = a;
    // Comparisons with NaN are false, so a plain range check can let it through and spoil the
    // whole pose.
    blendPoses(nan, b, std::nanf(""));
    EXPECT_EQ(nan[0].translation, Vec3{0}) << "a non-finite weight changes nothing";
}

}  // namespace
}  // namespace jb
