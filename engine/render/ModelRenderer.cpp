#include "engine/render/ModelRenderer.h"

namespace jb {

bool ModelRenderer::drawable() const {
    return visible && !model.empty() && isActiveAndEnabled();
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
