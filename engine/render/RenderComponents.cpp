/*
 * Lets lights and lens flares join the engine's render registry when enabled and leave it when
 * disabled, supplies the fallback sun and ambient light, and registers the render component types.
 * buildRenderList walks that registry, so membership decides which lights a frame considers.
 */
#include "engine/render/RenderComponents.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/DrawnOffset.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PartMotion.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ShapeRenderer.h"

namespace jb {

Vec3 Light::radiance() const {
    // Bad or non-positive intensity gives black, and a black sun makes buildRenderList plan no
    // shadow map.
    if (!std::isfinite(intensity) || intensity <= 0) return Vec3{0};
    return Vec3{color.r, color.g, color.b} * intensity;
}

void Light::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void Light::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

void LensFlare::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void LensFlare::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

Vec3 defaultSunDirection() {
    return glm::normalize(Vec3{-0.35f, -0.85f, 0.4f});
}
Vec3 defaultSunRadiance() {
    return Vec3{1.0f, 0.95f, 0.85f} * 0.85f;
}
Vec3 defaultAmbientRadiance() {
    return Vec3{0.55f, 0.6f, 0.7f} * 0.6f;
}

float MotionBlur::effectiveAmount() const {
    // std::clamp would let NaN through, hence the earlier test; the 0.95 cap leaves each frame
    // some of its new picture.
    if (!std::isfinite(amount)) return 0;
    return std::clamp(amount, 0.0f, 0.95f);
}

void registerRenderComponents() {
    registerComponent<ShapeRenderer>();
    registerComponent<Camera>();
    registerComponent<Light>();
    registerComponent<ParticleEmitter>();
    registerComponent<LensFlare>();
    registerComponent<MotionBlur>();
    registerComponent<PartMotion>();
    registerComponent<ModelRenderer>();
    registerComponent<DrawnOffset>();
}

}  // namespace jb
