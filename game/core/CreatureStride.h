#pragma once
// The followed creature's stride as the scene shows it: how it moves over the ground from frame
// to frame, in which gait, and when it enters water. The footsteps (Soundscape) and the dust
// under its feet (EffectsDirector) both read it; it only reads the scene.

#include <optional>
#include <string_view>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb {
class Animator;
}  // namespace jb

namespace jb::game {

/// How a creature moves over the ground, for its footsteps.
enum class Gait { Still, Walk, Run, Swim };
/// Which footstep sound a creature makes.
enum class StepKind { Dinosaur, Crocodile, Snake };
/// The footstep kind of a creature's controller.
StepKind stepKindOf(const Component& creature);

/// Reads an animator flag without a warning when the controller has no such parameter.
bool animatorFlag(Animator* anim, std::string_view name);

/// The creature the game follows (AppState::currentCreature) while its object is active, else
/// null.
Component* followedCreature(Engine& engine);

class CreatureStride {
public:
    struct Motion {
        /// A new creature (or a new run): following starts from rest, and nothing else is set.
        bool fresh = false;
        /// Ground movement since the last frame.
        Vec3 moved{0};
        Gait gait = Gait::Still;
        bool enteredWater = false;
        Animator* animator = nullptr;
    };

    /// Follows `body` one frame on: nothing when no time passed.
    std::optional<Motion> follow(GameObject& body, float dt);
    /// Forgets the creature (it is gone or inactive).
    void forget() { creature_ = {}; }
    /// The creature's object being followed, or null.
    GameObject* followed() const { return creature_.get(); }

private:
    Ref<GameObject> creature_;
    Vec3 lastPosition_{0};
    bool wasInWater_ = false;
};

/// A footfall beat over a phase that runs 0 to 1 each `interval` seconds: true when a foot falls
/// this frame. With no interval (standing, or a gait without steps) the phase waits near its end,
/// so the next step comes soon after moving off again rather than a whole interval later.
bool stepBeat(float& phase, float dt, float interval);

}  // namespace jb::game
