/*
 * Turns a camera's raw scene fields into values fit for drawing, and keeps the camera in the
 * engine's render registry while it is enabled. The fields are public and may hold any number, so
 * they are checked at each query, and only the layer distances also have a checking setter. The
 * queries build on each other: the near plane bounds the far plane, which in turn bounds the cull
 * distance of a layer.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"

namespace jb {

namespace {
bool finitePositive(float v) {
    return std::isfinite(v) && v > 0;
}
}  // namespace

void Camera::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void Camera::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

float Camera::effectiveNear() const {
    return finitePositive(nearClip) ? nearClip : 0.3f;
}

float Camera::effectiveFar() const {
    const float n = effectiveNear();
    const float f = std::isfinite(farClip) ? farClip : 1000.0f;
    // Keeps the far plane beyond the near one: nearClip 5 with farClip 2 gives 5.01.
    return std::max(f, n + 0.01f);
}

float Camera::effectiveFieldOfView() const {
    if (!std::isfinite(fieldOfView)) return 60;
    return std::clamp(fieldOfView, 1.0f, 179.0f);
}

float Camera::cullDistance(int layer) const {
    const float far = effectiveFar();
    // The vector is a public field and may be shorter than 32 entries, so its real size is checked
    // too.
    if (layer < 0 || layer >= kLayerCount || layer >= static_cast<int>(layerCullDistances.size()))
        return far;
    const float d = layerCullDistances[static_cast<std::size_t>(layer)];
    if (!finitePositive(d) || d >= far) return far;
    return d;
}

bool Camera::drawsLayer(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return false;
    // Shifted as unsigned so that layer 31, the sign bit of the int, works like the others.
    return (static_cast<std::uint32_t>(cullingMask) >> layer) & 1u;
}

bool Camera::setLayerCullDistances(const std::vector<float>& distances) {
    if (distances.size() > static_cast<std::size_t>(kLayerCount)) {
        log::error("Camera: refused " + std::to_string(distances.size()) +
                   " layer culling distances (at most 32 layers)");
        return false;
    }
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (!std::isfinite(distances[i]) || distances[i] < 0) {
            log::error("Camera: refused layer culling distances: entry " + std::to_string(i) +
                       " is negative or not finite");
            return false;
        }
    }
    // Reached only after every entry has passed, so a refused array leaves the old distances
    // whole.
    layerCullDistances = distances;
    layerCullDistances.resize(kLayerCount, 0.0f);
    return true;
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.name("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .enumField("clearFlags", &Camera::clearFlags, {"SolidColor", "DepthOnly", "Nothing"})
        .field("clearColor", &Camera::clearColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("layerCullDistances", &Camera::layerCullDistances)
        .field("fog", &Camera::fog);
}

}  // namespace jb
