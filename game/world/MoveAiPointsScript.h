#pragma once
// MoveAiPointsScript: a pedestrian or an animal walking a waypoint chain; it runs and screams
// while the player's creature is within 20 units.
//
// SCENE CONTRACT (what the level content provides)
// - Actor object: tag "Human1" (person) or "Animal"; a solid collider and a RigidBody (kinematic:
//   the mover drives the transform) on the same object, so that it meets the waypoints' trigger
//   zones; an AudioSource (playOnStart false) and an Animator whose controller has the boolean
//   parameter "isrun" (and "inpain" for the creature's bite), on the object itself or a child.
//   People also carry a disabled ActiveRagdoll, animals a disabled AnimalDeath (creature module).
// - Fields: `target` = the first waypoint (an "AiPoint" object with NextAiPointAssign);
//   `ScreamVoice` = the scream clip's name in the audio clip library.
// - The creature is found once at start as the scene's running creature controller (any of the
//   creatures, Creature.h); `Dinosaur` may be left empty in the scene.
// - The creature controllers disable this component when they kill or seize the actor.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/core/Creature.h"

namespace jb::game {

class MoveAiPointsScript : public Behaviour, public Walker {
public:
    /// Distance (units) at or within which the creature is noticed.
    static constexpr float kNoticeDistance = 20;
    static constexpr float kNearSpeed = 8;
    static constexpr float kFarSpeed = 2;
    static constexpr float kScreamVolume = 0.6f;

    // --- Scene fields ---------------------------------------------------------------------------
    /// The waypoint currently headed for; set in the scene, then by the waypoints.
    Ref<GameObject> target;
    /// Current speed, units per second.
    float speed = 2;
    /// The player's creature; replaced once at start.
    Ref<GameObject> Dinosaur;
    /// Clip name played when the creature comes close.
    std::string ScreamVoice;

    // --- Runtime state (found at start) ---------------------------------------------------------
    Ref<AudioSource> audiosrc;
    Ref<Animator> anim;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onStart() override;
    /// Walker: disables this mover.
    void stopWalking() override { setEnabled(false); }
    void onFrame() override;
    void onTriggerEnter(GameObject& other) override;

    static void describe(TypeBuilder<MoveAiPointsScript>& t) {
        t.name("MoveAiPointsScript")
            .field("target", &MoveAiPointsScript::target)
            .field("speed", &MoveAiPointsScript::speed)
            .field("Dinosaur", &MoveAiPointsScript::Dinosaur)
            .field("ScreamVoice", &MoveAiPointsScript::ScreamVoice)
            .field("audiosrc", &MoveAiPointsScript::audiosrc)
            .field("anim", &MoveAiPointsScript::anim);
    }

private:
    bool warnedBadWaypoint_ = false;
};

}  // namespace jb::game
