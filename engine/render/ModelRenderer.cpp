/*
 * Decides whether and at what scale a model draws, and carries its rolled distance and last
 * animator pose from frame to frame. Enabling joins the engine's render registry and disabling
 * leaves it.
 */
#include "engine/render/ModelRenderer.h"

#include <cmath>

namespace jb {

bool ModelRenderer::drawable() const {
    return visible && !model.empty() && isActiveAndEnabled();
}

Vec3 ModelRenderer::drawnScale() const {
    auto axis = [](float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; };
    return {axis(scale.x), axis(scale.y), axis(scale.z)};
}

float ModelRenderer::roll(const Vec3& position, const Vec3& forward) {
    const Vec3 step = position - lastPosition_;
    const float along = glm::dot(step, forward);
    // The first call only records a position. After that, moving from z = 2 to 2.5 with forward +z
    // adds 0.5, reversing subtracts and sideways movement adds nothing.
    if (rolling_ && std::isfinite(along) && glm::length(step) <= kMaxRollStep) rolled_ += along;
    lastPosition_ = position;
    // A non-finite position stops rolling, so the next finite one only sets a new starting point.
    rolling_ = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    return rolled_;
}

void ModelRenderer::keepPose(const AnimPose& pose) {
    keptPose_ = pose;
    keptPose_->speed = 0;  // held still: nothing plays it on
}

void ModelRenderer::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void ModelRenderer::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

void ModelRenderer::describe(TypeBuilder<ModelRenderer>& t) {
    t.name("ModelRenderer")
        .presentationOnly()
        .field("model", &ModelRenderer::model)
        .field("hidesParts", &ModelRenderer::hidesParts)
        .field("visible", &ModelRenderer::visible)
        .field("castShadows", &ModelRenderer::castShadows)
        .field("tint", &ModelRenderer::tint)
        .field("scale", &ModelRenderer::scale);
}

}  // namespace jb
