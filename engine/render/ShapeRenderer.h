#pragma once
// ShapeRenderer: the drawable part of an object, a primitive mesh with a flat colour and an
// optional texture.
//
// The mesh is a unit primitive scaled by `size` (local units) and then by the object's
// transform. Primitives are centred on the object: a Box of size (1, 1, 1) spans -0.5..0.5 on
// each axis; Sphere, Capsule, Cylinder and Cone use size.x as diameter across x, size.y as full
// height along y and size.z as diameter across z; a Plane lies in the object's x-z plane (size.y
// is ignored) and faces +y.
//
// Textures are named; the app resolves a name to a picture (a PNG in the content's textures
// folder or one of its built-in patterns). A texture is sampled with `textureScale` repeats
// across each face and shifted by the offset of the texture property `textureProperty`
// (default "_MainTex"): game code scrolls a texture by setting that property's offset.

#include <map>
#include <string>
#include <string_view>

#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

enum class PrimitiveShape : int { Box, Sphere, Capsule, Cylinder, Cone, Plane };

/// Shape names as scene files write them, indexed by value.
const char* primitiveShapeName(PrimitiveShape shape);

class ShapeRenderer : public Component {
public:
    static constexpr const char* kMainTexture = "_MainTex";

    // --- Scene fields -------------------------------------------------------------------------

    PrimitiveShape shape = PrimitiveShape::Box;
    /// Extent of the primitive in local units (see the header comment); components <= 0 or
    /// non-finite draw nothing.
    Vec3 size{1, 1, 1};
    Color color{1, 1, 1, 1};
    /// Texture name; empty draws the flat colour.
    std::string texture;
    /// Repeats of the texture across a face.
    Vec2 textureScale{1, 1};
    /// Which texture property's offset shifts the drawn texture.
    std::string textureProperty = kMainTexture;
    /// Offset of the main texture (the value of "_MainTex"), in texture repeats.
    Vec2 textureOffset{0, 0};
    bool castShadows = true;
    /// A hidden renderer is not drawn and not visible to any camera (the object still runs).
    bool visible = true;
    /// Unlit renderers ignore the lights (water bands, glowing fire).
    bool unlit = false;

    ShapeRenderer() = default;
    /// Copies the fields (template instantiation), with every texture property's offset.
    ShapeRenderer(const ShapeRenderer&) = default;

    // --- Texture offsets ----------------------------------------------------------------------

    /// Sets the offset of a named texture property ("_MainTex" is `textureOffset`). Non-finite
    /// offsets are refused with a warning and change nothing.
    void setTextureOffset(std::string_view property, Vec2 offset);
    /// The offset of a named texture property ((0, 0) for one never set).
    Vec2 textureOffsetOf(std::string_view property) const;
    /// The offset applied when drawing: that of `textureProperty`.
    Vec2 drawnTextureOffset() const { return textureOffsetOf(textureProperty); }

    /// True when the renderer would draw something: visible, running, with a usable size.
    bool drawable() const;

    /// True when some active camera draws this renderer this frame (see RenderView.h).
    bool isVisible() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<ShapeRenderer>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
    std::map<std::string, Vec2, std::less<>> otherOffsets_;
};

/// The engine's name for the drawable component of an object.
using Renderer = ShapeRenderer;

}  // namespace jb
