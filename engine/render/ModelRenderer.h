#pragma once
// ModelRenderer: draws a model from content/models/<model>.glb (ModelData.h) at its object,
// posed by the nearest Animator on the object or its ancestors: the clip named after the
// animator's current state, cross-faded into the next state's clip during a transition. When
// that animator stops or is removed (a body turned into a ragdoll), the model keeps the last
// pose it was drawn in instead of falling back to the rest pose; one never animated draws at rest.
//
// The model stands in for the primitive parts under the object: while the app has the model
// loaded, the ShapeRenderers of the object and its descendants are not drawn (hidesParts),
// though they stay in the scene, keep their colliders and still count for visibility queries,
// so the game behaves the same with or without the model. When the model cannot be loaded the
// parts are drawn as before. Only the app that draws reads the file: a headless run never
// loads model data.

#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class ModelRenderer : public Component {
public:
    // --- Scene fields -------------------------------------------------------------------------

    /// Model name: content/models/<model>.glb (letters, digits, '_', '-').
    std::string model;
    /// Hide the primitive parts under this object while the model draws.
    bool hidesParts = true;
    bool visible = true;
    bool castShadows = true;
    /// Multiplies the colour of the model's materials whose names end in "_tint" (clothes), so
    /// one model dresses people in the scene's colours; other materials keep theirs.
    Color tint{1, 1, 1, 1};
    /// Scales the model in its own space before the object's transform: a still model built in
    /// a unit box is drawn at the size of the collider it stands in for, one model at several
    /// sizes (the segments of a tapering body). A non-positive or non-finite axis draws at 1.
    Vec3 scale{1, 1, 1};

    /// True when it would draw: visible, running, with a model name.
    bool drawable() const;

    /// The scale as drawn: `scale` with each axis that is not positive and finite at 1.
    Vec3 drawnScale() const;

    /// Metres the object has rolled along its own forward axis while drawn: what turns a
    /// model's wheels. roll() advances it by the move from the position of the last drawn
    /// frame along `forward` (unit length) and returns it; a step longer than kMaxRollStep (a
    /// teleport, a respawn) restarts from the new place without rolling. Presentation only.
    static constexpr float kMaxRollStep = 10.0f;
    float roll(const Vec3& position, const Vec3& forward);
    float rolled() const { return rolled_; }

    /// The animator pose last drawn, kept for when no running animator drives the model
    /// (presentation only; set by the render list).
    const std::optional<AnimPose>& keptPose() const { return keptPose_; }
    void keepPose(const AnimPose& pose);

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<ModelRenderer>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
    Vec3 lastPosition_{0};
    bool rolling_ = false;
    float rolled_ = 0;
    std::optional<AnimPose> keptPose_;
};

}  // namespace jb
