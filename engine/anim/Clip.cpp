/*
 * Samples keyframed clips into node poses and mixes two poses. sampleClip limits the time to the
 * clip, then evaluates each usable channel between its two neighbouring keys and writes one
 * transform part of the channel's node. What no channel writes keeps the caller's value, so the
 * pose should hold sensible defaults, such as the rest pose, beforehand. blendPoses can then mix a
 * second sampled pose into the first. Nothing is kept between calls.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cmath>

namespace jb {

int clipValueWidth(ClipPath path) {
    return path == ClipPath::Rotation ? 4 : 3;
}

namespace {

Vec4 keyValue(const ClipChannel& c, std::size_t key, int width) {
    // Cubic keys store three entries each: in-tangent, value, out-tangent. With width 3, the value
    // of key 2 starts at (2 * 3 + 1) * 3 = 21.
    const bool cubic = c.interpolation == ClipInterpolation::CubicSpline;
    const std::size_t at = (cubic ? key * 3 + 1 : key) * static_cast<std::size_t>(width);
    Vec4 v{0};
    for (int i = 0; i < width; ++i) v[i] = c.values[at + static_cast<std::size_t>(i)];
    return v;
}

Vec4 tangent(const ClipChannel& c, std::size_t key, int width, bool out) {
    const std::size_t at = (key * 3 + (out ? 2 : 0)) * static_cast<std::size_t>(width);
    Vec4 v{0};
    for (int i = 0; i < width; ++i) v[i] = c.values[at + static_cast<std::size_t>(i)];
    return v;
}

Quat toQuat(const Vec4& v) {
    // Channel values are ordered x, y, z, w, while this constructor takes w first. A length near
    // zero or not finite gives the identity, which avoids dividing by it.
    Quat q{v.w, v.x, v.y, v.z};
    const float len = glm::length(q);
    return len > 1e-6f && std::isfinite(len) ? q / len : Quat{1, 0, 0, 0};
}

Vec4 sampleChannel(const ClipChannel& c, float t, int width) {
    const std::size_t n = c.times.size();
    if (n == 1 || t <= c.times.front()) return keyValue(c, 0, width);
    if (t >= c.times.back()) return keyValue(c, n - 1, width);
    // Key times must ascend. The early returns leave t strictly inside the range, so k1 is at
    // least 1 and k0 is valid. With keys 0, 1, 2 and t = 1, k0 is 1 and u is 0.
    const auto it = std::upper_bound(c.times.begin(), c.times.end(), t);
    const std::size_t k1 = static_cast<std::size_t>(it - c.times.begin());
    const std::size_t k0 = k1 - 1;
    const float t0 = c.times[k0], t1 = c.times[k1];
    const float span = t1 - t0;
    const float u = span > 0 ? (t - t0) / span : 0.0f;
    switch (c.interpolation) {
        case ClipInterpolation::Step:
            return keyValue(c, k0, width);
        case ClipInterpolation::CubicSpline: {
            const float u2 = u * u, u3 = u2 * u;
            const Vec4 p0 = keyValue(c, k0, width), p1 = keyValue(c, k1, width);
            // Tangents are slopes per second, so they are scaled by the segment's length to match
            // u, which runs from 0 to 1.
            const Vec4 m0 = tangent(c, k0, width, true) * span;
            const Vec4 m1 = tangent(c, k1, width, false) * span;
            return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 +
                   (u3 - u2) * m1;
        }
        case ClipInterpolation::Linear:
            break;
    }
    const Vec4 a = keyValue(c, k0, width), b = keyValue(c, k1, width);
    if (width == 4) {
        const Quat q = glm::slerp(toQuat(a), toQuat(b), u);
        return {q.x, q.y, q.z, q.w};
    }
    return a + (b - a) * u;
}

// Guards the unchecked indexing in keyValue and tangent: two cubic rotation keys need 2 * 3 * 4 =
// 24 values.
bool usable(const ClipChannel& c, int width) {
    const std::size_t per = c.interpolation == ClipInterpolation::CubicSpline ? 3 : 1;
    return !c.times.empty() &&
           c.values.size() >= c.times.size() * per * static_cast<std::size_t>(width);
}

}  // namespace

void sampleClip(const AnimClip& clip, float t, std::vector<NodeTransform>& pose) {
    if (!std::isfinite(t)) t = 0;
    // A negative duration counts as 0, since std::clamp needs its lower bound not above the upper.
    t = std::clamp(t, 0.0f, std::max(clip.duration, 0.0f));
    for (const ClipChannel& c : clip.channels) {
        if (c.node < 0 || static_cast<std::size_t>(c.node) >= pose.size()) continue;
        const int width = clipValueWidth(c.path);
        if (!usable(c, width)) continue;
        const Vec4 v = sampleChannel(c, t, width);
        NodeTransform& n = pose[static_cast<std::size_t>(c.node)];
        switch (c.path) {
            case ClipPath::Translation:
                n.translation = Vec3{v};
                break;
            case ClipPath::Rotation:
                n.rotation = toQuat(v);
                break;
            case ClipPath::Scale:
                n.scale = Vec3{v};
                break;
        }
    }
}

// Weight 0 keeps pose and 1 takes other; nodes beyond the shorter list stay unchanged.
void blendPoses(std::vector<NodeTransform>& pose, const std::vector<NodeTransform>& other,
                float weight) {
    if (!std::isfinite(weight)) return;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const std::size_t n = std::min(pose.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        NodeTransform& a = pose[i];
        const NodeTransform& b = other[i];
        a.translation = glm::mix(a.translation, b.translation, w);
        a.scale = glm::mix(a.scale, b.scale, w);
        a.rotation = glm::slerp(a.rotation, b.rotation, w);
    }
}

// Returns the first match when names repeat, or -1.
int findClip(const std::vector<AnimClip>& clips, std::string_view name) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace jb
