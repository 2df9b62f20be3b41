#pragma once
// PartMotion: procedural motion of one part of a creature or person (a leg, an arm, a jaw, a
// tail segment, the whole body) driven by the animation state of the nearest Animator on the
// part's object or its ancestors.
//
// The motion is an extra rotation about `axis` (the part's local axes) applied when the part is
// drawn, on top of its transform; it never changes the transform itself, so physics and game
// code do not see it. Children of the part move with it.
//
// The angle, in degrees, follows the animator layer's pose (AnimPose) while the layer's state
// is one of `states` (any state when the list is empty), with t = pose.normalizedTime:
//     Swing: amplitude x sin(2 pi (cycles x t + phase))    legs and arms while running
//     Open:  amplitude x sin(pi x frac(cycles x t + phase)) a jaw opening and closing per bite
//     Fall:  amplitude x smoothstep(clamp(cycles x t, 0, 1)) tipping over once (death)
// During a cross-fade the angle of each side is weighted: the current state's by 1 - blend,
// the destination's by blend, so motion eases in and out.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

enum class PartMotionKind : int { Swing, Open, Fall };

class PartMotion : public Component {
public:
    PartMotionKind motion = PartMotionKind::Swing;
    /// Animator states in which the part moves; empty: every state.
    std::vector<std::string> states;
    /// Local rotation axis (need not be normalised; zero means no motion).
    Vec3 axis{1, 0, 0};
    /// Degrees.
    float amplitude = 30;
    /// Swings or bites per clip loop; for Fall, how many falls fit in one clip length.
    float cycles = 1;
    /// Fraction of a cycle added to t (opposite legs use 0 and 0.5).
    float phase = 0;
    /// Animator layer to follow.
    int layer = 0;

    /// The angle in degrees for a pose (see the header comment).
    float angleFor(const AnimPose& pose) const;
    /// The extra local rotation for a pose.
    Quat rotationFor(const AnimPose& pose) const;
    /// The extra rotation now, from the nearest Animator (identity without one).
    Quat currentRotation() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<PartMotion>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
    bool moves(const std::string& state) const;
    float angleAt(float t) const;
};

}  // namespace jb
