/*
 * Keeps a primitive renderer in the engine's RenderRegistry while it is enabled, tells whether it
 * has anything to draw, and leaves the question of visibility to the camera checks of RenderView.
 * Texture offsets live in two places, the public field for the main texture and a private map for
 * other names; setter and getter both choose by name. describe() lists the scene fields, and that
 * map is not among them.
 */
#include "engine/render/ShapeRenderer.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/RenderView.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace {
// The order must follow PrimitiveShape, since the value is the index.
const char* const kShapeNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"};
}

const char* primitiveShapeName(PrimitiveShape shape) {
    const int i = static_cast<int>(shape);
    // A value cast from outside the enum, such as 6, gives "?" instead of reading past the table.
    return i >= 0 && i < 6 ? kShapeNames[i] : "?";
}

void ShapeRenderer::setTextureOffset(std::string_view property, Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        log::warning("ShapeRenderer: refused a non-finite offset for texture property " +
                     std::string(property));
        return;
    }
    if (property == kMainTexture) {
        textureOffset = offset;
        return;
    }
    otherOffsets_[std::string(property)] = offset;
}

Vec2 ShapeRenderer::textureOffsetOf(std::string_view property) const {
    if (property == kMainTexture) return textureOffset;
    auto it = otherOffsets_.find(property);
    return it == otherOffsets_.end() ? Vec2{0, 0} : it->second;
}

bool ShapeRenderer::drawable() const {
    if (!visible || !isActiveAndEnabled()) return false;
    // size.y does not count for a Plane: size (2, 0, 2) is drawable as a Plane but not as a Box.
    const bool flat = shape == PrimitiveShape::Plane;
    auto ok = [](float v) { return std::isfinite(v) && v > 0; };
    return ok(size.x) && ok(size.z) && (flat || ok(size.y));
}

void ShapeRenderer::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void ShapeRenderer::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

bool ShapeRenderer::isVisible() const {
    return isVisibleToAnyCamera(*this);
}

void ShapeRenderer::describe(TypeBuilder<ShapeRenderer>& t) {
    t.name("ShapeRenderer")
        .enumField("shape", &ShapeRenderer::shape,
                   {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"})
        .field("size", &ShapeRenderer::size)
        .field("color", &ShapeRenderer::color)
        .field("texture", &ShapeRenderer::texture)
        .field("textureScale", &ShapeRenderer::textureScale)
        .field("textureProperty", &ShapeRenderer::textureProperty)
        .field("textureOffset", &ShapeRenderer::textureOffset)
        .field("castShadows", &ShapeRenderer::castShadows)
        .field("visible", &ShapeRenderer::visible)
        .field("unlit", &ShapeRenderer::unlit);
}

}  // namespace jb
