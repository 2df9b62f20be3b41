#include "engine/audio/Spatial.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace jb {

namespace {
constexpr float kMaxPan = 0.75f;
}

SoundPlace placeSound(const AudioListener& listener, const Vec3& source, float near, float far) {
    SoundPlace p;
    near = std::max(near, 0.01f);
    far = std::max(far, near * 1.01f);
    const Vec3 d = source - listener.position;
    const float dist = glm::length(d);
    if (!std::isfinite(dist) || dist >= far) return {0, 0};
    // Inverse distance, multiplied by a fade that reaches 0 at far so that the cut-off is silent.
    const float inverse = dist <= near ? 1.0f : near / dist;
    const float edge = std::clamp((far - dist) / (far - near), 0.0f, 1.0f);
    p.gain = inverse * std::sqrt(edge);
    if (dist > 1e-3f) {
        const float side = glm::dot(d / dist, listener.right);
        p.pan = std::isfinite(side) ? std::clamp(side, -1.0f, 1.0f) * kMaxPan : 0.0f;
    }
    return p;
}

}  // namespace jb
