#pragma once
// The frame's render list: everything a graphics back end needs to draw one frame, built from
// the running render components without any graphics API. The desktop and web shells only
// consume it; tests read it headless.
//
// WHAT IS IN IT.
//   - items: one per drawable renderer (ShapeRenderer::drawable), with its drawn pose (the
//     object's transform composed with the part motion of it and its ancestors), the unit
//     primitive's model matrix, a bounding sphere, material and layer; items are bucketed per
//     layer (byLayer).
//   - passes: one per drawing camera, in draw order (drawingCameras). A pass holds the items
//     it draws after culling (see RenderView.h: cullingMask, per-layer distances times the
//     quality's draw distance, the view frustum), its clear, fog, the shadow map's view and
//     casters, and its particles. The first pass also carries the lens flares in view.
//   - detail: each drawn item comes with the segment count its round primitive is drawn with,
//     the quality's count when it covers much of the view and fewer as it gets smaller on
//     screen (detailSegments).
//   - lights: the first running directional and ambient light in hierarchy order, else the
//     defaults (Light.h); the strongest running motion blur on a drawing camera.
//   - models: one per drawable ModelRenderer (ModelRenderer.h), with its drawn pose, the
//     animator pose it shows, and a bounding sphere around the parts it stands in for; each
//     pass lists the models it sees (visibleModels) and the shadow view those that cast into
//     it. Items under a model that hides its parts name it (DrawItem::coveredBy): the back end
//     leaves them out when it can draw the model.
//   - effects: the world effects' particles and ground marks (WorldEffects.h), culled per
//     pass like the emitters' particles.
//   - ui: the UI's widgets and immediate-mode labels in draw order (UiSystem), when the engine
//     has a UI system.
//
// Items point at their renderers; the list is valid until the scene next changes (build it
// after the frame's tick, draw it, then drop or rebuild it).

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace jb {

class ParticleEmitter;
class ModelRenderer;

/// What a graphics quality level draws.
struct QualitySettings {
    /// Multiplies every camera's draw distance.
    float drawDistance = 1;
    /// Side of the shadow map in texels; 0 draws no shadows.
    int shadowMapSize = 0;
    /// How far from the camera shadows reach, metres.
    float shadowDistance = 0;
    /// Multiplies particle emission.
    float particleScale = 1;
    /// Segments around round primitives.
    int segments = 24;
};

/// Settings of quality level 0 (low), 1 (medium) or 2 (high); other values are clamped.
QualitySettings qualitySettings(int level);

/// Capsule meshes are made for height-to-width ratios rounded to this step, so that they can
/// be shared.
constexpr float kCapsuleRatioStep = 0.25f;
/// Rounds a height / width ratio to the shared step (at least 1; non-finite counts as 1).
float quantizeCapsuleRatio(float ratio);

/// One drawable renderer.
struct DrawItem {
    const ShapeRenderer* renderer = nullptr;
    /// Unit primitive to world: drawn pose x primitive size (a plane's y size is 1); capsules
    /// are also squeezed along y by 1 / capsuleRatio, since their mesh is capsuleRatio tall.
    glm::mat4 model{1};
    /// Bounding sphere in world space (centre: the drawn position of the object).
    Vec3 center{0};
    float radius = 0;
    PrimitiveShape shape = PrimitiveShape::Box;
    /// Quantised height-to-width ratio of a capsule's mesh; 1 for other shapes.
    float capsuleRatio = 1;
    int layer = 0;
    /// Colour clamped to 0..1.
    Color color{1, 1, 1, 1};
    /// Texture offset (x, y) and repeats (z, w).
    Vec4 uv{0, 0, 1, 1};
    bool unlit = false;
    bool castShadows = true;
    /// Alpha below 1: blended, not in the shadow map.
    bool transparent = false;
    /// Planes are seen from both sides.
    bool doubleSided = false;
    /// Index into RenderList::models of the model that stands in for this item, or -1.
    std::int32_t coveredBy = -1;
};

/// One drawable model renderer.
struct ModelItem {
    const ModelRenderer* renderer = nullptr;
    /// Model space to world: the object's drawn pose (part motion included) and the
    /// renderer's scale.
    glm::mat4 model{1};
    /// Metres rolled along the object's forward axis (ModelRenderer::roll): the wheels' turn.
    float rolled = 0;
    /// Bounding sphere in world space: around the parts it hides (with room for the clips'
    /// motion), else 2 m around the object.
    Vec3 center{0};
    float radius = 0;
    int layer = 0;
    Color tint{1, 1, 1, 1};
    bool castShadows = true;
    /// The nearest running Animator's layer 0 pose; animated is false without one (rest pose).
    AnimPose pose;
    bool animated = false;
};

/// An item as one pass draws it.
struct DrawRef {
    /// Index into RenderList::items.
    std::uint32_t item = 0;
    /// Segments around round primitives (spheres, capsules, cylinders, cones).
    std::uint16_t segments = 0;
    /// In a pass's visible list: some of the item may lie in shadow, so it is drawn with the
    /// shadow map. False when the pass has no shadow map, the item is unlit, or its bounding
    /// sphere lies wholly outside the shadow box (beside it or beyond its far side as seen
    /// from the sun), where the map says nothing. Drawing such items without the map gives
    /// the same picture for less work per pixel.
    bool receivesShadow = false;
};

/// The segment count for a round primitive of bounding radius `radius` at `distance` metres
/// from a camera whose tan(vertical field of view / 2) is tanHalfFovY, at a quality's full
/// count: the full count while the sphere spans at least a fifth of the half-height of the
/// view, half of it (at least 8) down to a twentieth, 8 below that; never more than full.
int detailSegments(float radius, float distance, float tanHalfFovY, int full);

/// One particle as a camera-facing sprite.
struct ParticleSprite {
    Vec3 position{0};
    float size = 0;
    Color color{1, 1, 1, 1};
    /// The outline (SpriteShape, WorldEffects.h): 0 a soft disc, as emitters draw.
    float shape = 0;
    /// Turn on screen, radians (a streak lies along it).
    float angle = 0;
};

/// A mark lying on the ground, drawn over what is there.
struct DecalSprite {
    Vec3 position{0};
    /// Side in metres.
    float size = 1;
    Color color{0, 0, 0, 1};
    /// DecalKind (WorldEffects.h).
    float kind = 0;
    /// Turn about the up axis, radians.
    float angle = 0;
};

/// A lens flare in view of the first pass (occlusion is the back end's test against depth).
struct FlareSprite {
    /// Normalised screen position, origin bottom-left.
    Vec2 screen{0};
    /// Depth in the 0..1 depth-buffer range of the pass's projection.
    float depth = 0;
    Color color{1, 1, 1, 1};
    /// 0..4.
    float brightness = 1;
};

/// The shadow map of a pass: an orthographic view from the sun around the part of the view
/// nearest the camera, snapped to texels.
struct ShadowView {
    bool enabled = false;
    int mapSize = 0;
    glm::mat4 lightViewProj{1};
    /// Opaque shadow-casting items on layers the camera draws, inside the shadow box; planes
    /// facing up under a sun from above are left out (what they would shade lies beneath them).
    std::vector<DrawRef> casters;
    /// Models that cast into the map (indices into RenderList::models).
    std::vector<std::uint32_t> modelCasters;
};

/// One camera's share of the frame.
struct CameraPass {
    const Camera* camera = nullptr;
    CameraView view;
    CameraClear clear = CameraClear::SolidColor;
    Color clearColor{0, 0, 0, 1};
    /// Fog towards fogColor from fogStart to fogEnd metres; fogEnd 0: no fog.
    Vec3 fogColor{0};
    float fogStart = 0, fogEnd = 0;
    /// Items drawn, in layer order then item order (receivesShadow set once the shadow view
    /// is planned).
    std::vector<DrawRef> visible;
    /// Models drawn (indices into RenderList::models), in model order.
    std::vector<std::uint32_t> visibleModels;
    ShadowView shadow;
    /// Particles in view, alpha-blended and additive: the emitters' and then the world
    /// effects' (WorldEffects.h), the latter only in passes that draw the default layer.
    std::vector<ParticleSprite> blended, additive;
    /// Ground marks in view, oldest first.
    std::vector<DecalSprite> decals;
    std::vector<FlareSprite> flares;
};

/// The UI part of the frame (pixels, top-left origin).
struct UiDrawData {
    int width = 0, height = 0;
    std::vector<VisibleWidget> widgets;
    std::vector<LabelCommand> labels;
};

struct RenderList {
    int width = 0, height = 0;
    QualitySettings quality;
    std::vector<DrawItem> items;
    std::vector<ModelItem> models;
    std::array<std::vector<std::uint32_t>, Camera::kLayerCount> byLayer;
    std::vector<CameraPass> passes;
    Vec3 sunDirection{0, -1, 0};
    Vec3 sun{0};
    Vec3 ambient{0};
    /// 0..0.95: how much of the previous picture each frame keeps.
    float motionBlur = 0;
    /// Game-clock seconds (wrapped every hour) for surface motion such as waves.
    float time = 0;
    UiDrawData ui;

    /// Items drawn by every pass together, and particles.
    int drawnItems() const;
    int particleCount() const;
};

/// What the list is built for.
struct RenderSettings {
    /// Screen size in pixels (sizes below 1 count as 1280 x 720).
    int width = 1280, height = 720;
    int quality = 2;
    /// Also collect the UI's widgets and labels (needs the engine's UiSystem).
    bool includeUi = true;
};

/// Builds the frame's list into out (reusing its storage). Also records the screen size and
/// the quality's draw distance in the engine's RenderContext, so that game-side visibility
/// queries agree with what is drawn.
void buildRenderList(Engine& engine, const RenderSettings& settings, RenderList& out);

/// Advances every running particle emitter, and the world effects when there are any, by dt
/// seconds of game time, with the emission scaled for the graphics quality.
void simulateParticles(Engine& engine, float dt, int quality);

}  // namespace jb
