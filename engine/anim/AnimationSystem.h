#pragma once
// The animation system: advances every running Animator at the end of each frame.
//
// installAnimation(engine) creates the controller library and the system as Engine extensions
// and adds the system to the frame loop; it is idempotent. Call it at start-up; an Animator that
// becomes active calls it itself as a fallback (inside a frame the system then joins the loop
// from the next frame, with a warning, because the loop is walking its system list).

#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Engine.h"

namespace jb {

class Animator;
class AnimControllerLibrary;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}

    /// Advances running animators, in the order they were enabled.
    void endFrame() override;

    /// Adds an animator to the update list (Animator::onEnable does this).
    void add(Animator& a);
    /// Takes an animator off the update list (Animator::onDisable does this).
    void remove(Animator& a);
    /// Animators on the update list, in update order.
    std::size_t animatorCount() const;

    /// Mixes every listed animator's states and times into a state hash.
    void hashState(std::uint64_t& h) const;

private:
    Engine& engine_;
    std::vector<Ref<Animator>> animators_;
};

/// Creates (once) the AnimControllerLibrary and AnimationSystem extensions and adds the system
/// to the frame loop; returns the system.
AnimationSystem& installAnimation(Engine& engine);

/// The engine's controller library (installs the animation module when needed).
AnimControllerLibrary& animControllerLibrary(Engine& engine);

/// Registers the module's component types (Animator) for scene files.
void registerAnimComponents();

}  // namespace jb
