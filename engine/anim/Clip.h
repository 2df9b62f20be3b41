#pragma once
// Keyframed clips for node hierarchies (skeletons): translation, rotation and scale channels,
// sampled at a time, and the blend of two sampled poses for cross-fades.
//
// A pose holds one local transform per node. Sampling a clip overwrites only the nodes and
// fields its channels animate; the rest keep what the pose held (start from the rest pose).
// Times outside the channel's keys hold the first or last key. Rotations are unit quaternions;
// linear rotation keys are interpolated along the shorter arc (normalised lerp is not used:
// slerp keeps the speed even through the wide angles of a jaw or a tail).

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace jb {

/// One node's local transform.
struct NodeTransform {
    Vec3 translation{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

enum class ClipPath : int { Translation, Rotation, Scale };
enum class ClipInterpolation : int { Step, Linear, CubicSpline };

struct ClipChannel {
    /// Index of the animated node in the pose.
    int node = 0;
    ClipPath path = ClipPath::Translation;
    ClipInterpolation interpolation = ClipInterpolation::Linear;
    /// Key times in seconds, non-decreasing.
    std::vector<float> times;
    /// Per key 3 (translation, scale) or 4 (rotation x, y, z, w) numbers; cubic splines store
    /// in-tangent, value, out-tangent for each key.
    std::vector<float> values;
};

struct AnimClip {
    std::string name;
    /// Seconds: the last key time of any channel.
    float duration = 0;
    std::vector<ClipChannel> channels;
};

/// Numbers per key value for a path (3 or 4).
int clipValueWidth(ClipPath path);

/// Writes the clip's channels at time t (seconds, held inside 0..duration) into pose. Channels
/// naming nodes outside the pose are skipped.
void sampleClip(const AnimClip& clip, float t, std::vector<NodeTransform>& pose);

/// pose = pose x (1 - weight) + other x weight, per node (rotations along the shorter arc).
/// weight is clamped to 0..1; poses of different sizes blend their common nodes.
void blendPoses(std::vector<NodeTransform>& pose, const std::vector<NodeTransform>& other,
                float weight);

/// The index of the clip with this name in clips, or -1.
int findClip(const std::vector<AnimClip>& clips, std::string_view name);

}  // namespace jb
