#pragma once
// Camera: a view of the world drawn by the app. Every running camera (its object active and the
// component enabled) draws, in increasing `depth`; cameras of equal depth draw in hierarchy
// order. Game code switches views by activating and deactivating camera
// objects.
//
// The camera looks along its object's forward axis (+z) with its up axis (+y) up. Its vertical
// field of view is `fieldOfView` degrees; what lies nearer than nearClip or farther than
// farClip is not drawn.
//
// PER-LAYER CULLING. layerCullDistances holds one distance per scene layer (32 entries). An
// object on layer L is drawn only while its distance from the camera is at most
// cullDistance(L): the entry for L when it is above 0 and below farClip, else farClip. So 0
// (the default) means "use the far clip plane". Entries missing from a short array count as 0;
// entries that are negative or not finite count as 0 too (the setter refuses them).

#include <vector>

#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

/// What a camera does to the picture before drawing.
enum class CameraClear : int {
    /// Fills with clearColor and clears depth (the first camera of a frame, usually).
    SolidColor,
    /// Keeps the picture, clears depth: an overlay view drawn over lower-depth cameras.
    DepthOnly,
    /// Keeps both.
    Nothing,
};

class Camera : public Component {
public:
    static constexpr int kLayerCount = 32;

    // --- Scene fields -------------------------------------------------------------------------

    /// Vertical field of view in degrees (clamped to 1..179 when used).
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    /// Draw order: lower depths draw first.
    float depth = 0;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color clearColor{0.56f, 0.76f, 0.93f, 1};
    /// Bit L set: objects on layer L are drawn (all layers by default).
    int cullingMask = -1;
    /// One distance per layer; 0 means the far clip plane (see the header comment).
    std::vector<float> layerCullDistances = std::vector<float>(kLayerCount, 0.0f);
    /// Fog towards the clear colour over the last part of the draw distance.
    bool fog = true;

    // --- Queries --------------------------------------------------------------------------------

    /// The far clip plane, made usable: at least nearClip + a small margin, finite.
    float effectiveFar() const;
    /// The near clip plane, made usable (positive, finite).
    float effectiveNear() const;
    /// The vertical field of view clamped to 1..179 degrees.
    float effectiveFieldOfView() const;
    /// How far objects on a layer are drawn (see PER-LAYER CULLING); layers outside 0..31 use
    /// the far plane.
    float cullDistance(int layer) const;
    /// True when cullingMask includes the layer.
    bool drawsLayer(int layer) const;

    /// Replaces the per-layer distances. Refused with a logged error (nothing changes) when the
    /// array is longer than 32 entries or holds a negative or non-finite distance. A shorter
    /// array is padded with 0.
    bool setLayerCullDistances(const std::vector<float>& distances);

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Camera>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
};

}  // namespace jb
