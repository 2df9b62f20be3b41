/*
 * Turns an animator pose into an extra rotation for one part. currentRotation finds the Animator
 * and takes its layer's pose, angleFor weights the two sides of a cross-fade, angleAt evaluates
 * the motion curve for one side, and rotationFor makes the quaternion. A missing Animator, a layer
 * out of range or a non-finite amplitude gives the identity.
 */
#include "engine/render/PartMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace jb {

namespace {
constexpr float kPi = 3.14159265358979f;
}

bool PartMotion::moves(const std::string& state) const {
    // An empty name matches nothing, even when an empty list accepts every named state.
    if (state.empty()) return false;
    return states.empty() || std::find(states.begin(), states.end(), state) != states.end();
}

float PartMotion::angleAt(float t) const {
    if (!std::isfinite(t)) return 0;
    const float c = std::isfinite(cycles) ? cycles : 1.0f;
    const float p = std::isfinite(phase) ? phase : 0.0f;
    switch (motion) {
        case PartMotionKind::Swing:
            return amplitude * std::sin(2 * kPi * (c * t + p));
        case PartMotionKind::Open: {
            const float u = c * t + p;
            // Subtracting the floor leaves a fraction from 0 to 1 for negative u too, so the sine
            // does not change sign: amplitude 30 gives 30 at u = 2.5.
            return amplitude * std::sin(kPi * (u - std::floor(u)));
        }
        case PartMotionKind::Fall: {
            const float u = std::clamp(c * t, 0.0f, 1.0f);
            // Eases in and out, then holds the full amplitude once u reaches 1; u = 0.25 gives
            // 0.156 of it. The phase plays no part here.
            return amplitude * u * u * (3 - 2 * u);
        }
    }
    return 0;
}

float PartMotion::angleFor(const AnimPose& pose) const {
    if (!std::isfinite(amplitude)) return 0;
    const bool fading = !pose.nextState.empty();
    const float blend = fading ? std::clamp(pose.blend, 0.0f, 1.0f) : 0.0f;
    float angle = 0;
    // With blend 0.25, sides of 20 and 40 degrees give 15 + 10 = 25. A side whose state is not
    // listed adds nothing, so the part eases back to rest.
    if (moves(pose.state)) angle += (1 - blend) * angleAt(pose.normalizedTime);
    if (fading && moves(pose.nextState)) angle += blend * angleAt(pose.nextNormalizedTime);
    return angle;
}

Quat PartMotion::rotationFor(const AnimPose& pose) const {
    const float a = angleFor(pose);
    if (a == 0) return Quat{1, 0, 0, 0};
    return angleAxisDegrees(a, axis);
}

void PartMotion::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void PartMotion::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

Quat PartMotion::currentRotation() const {
    const Animator* anim = gameObject().getComponentInParent<Animator>();
    if (!anim || !anim->isActiveAndEnabled() || layer < 0 || layer >= anim->layerCount())
        return Quat{1, 0, 0, 0};
    return rotationFor(anim->pose(layer));
}

void PartMotion::describe(TypeBuilder<PartMotion>& t) {
    t.name("PartMotion")
        .enumField("motion", &PartMotion::motion, {"Swing", "Open", "Fall"})
        .field("states", &PartMotion::states)
        .field("axis", &PartMotion::axis)
        .field("amplitude", &PartMotion::amplitude)
        .field("cycles", &PartMotion::cycles)
        .field("phase", &PartMotion::phase)
        .field("layer", &PartMotion::layer);
}

}  // namespace jb
