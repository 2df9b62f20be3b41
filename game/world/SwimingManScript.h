#pragma once
// SwimingManScript: a swimmer following a waypoint chain; it swims faster and screams while the
// player's creature is within 8 units.
//
// SCENE CONTRACT (what the level content provides)
// - Actor object: tag "SwimingMan"; a solid collider and a kinematic RigidBody on the same
//   object; an AudioSource (playOnStart false); an Animator with the boolean parameter "isrun",
//   on the object or a child.
// - Fields: `ScreamVoice` = clip name. `target` is replaced at start by the first object carrying
//   NextAiPointAssign that the engine finds (set it anyway: it is kept when no creature is
//   found). The creature is the scene's running creature controller's object, found once at start.
// - The creature controllers disable this component when they seize the swimmer.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/core/Creature.h"

namespace jb::game {

class SwimingManScript : public Behaviour, public Walker {
public:
    static constexpr float kNoticeDistance = 8;
    static constexpr float kNearSpeed = 3;
    static constexpr float kFarSpeed = 1;
    static constexpr float kScreamVolume = 0.4f;

    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> target;
    float speed = 1;
    /// The player's creature; replaced once at start.
    Ref<GameObject> crocodile;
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

    static void describe(TypeBuilder<SwimingManScript>& t) {
        t.name("SwimingManScript")
            .field("target", &SwimingManScript::target)
            .field("speed", &SwimingManScript::speed)
            .field("crocodile", &SwimingManScript::crocodile)
            .field("ScreamVoice", &SwimingManScript::ScreamVoice)
            .field("audiosrc", &SwimingManScript::audiosrc)
            .field("anim", &SwimingManScript::anim);
    }

private:
    bool warnedBadWaypoint_ = false;
};

}  // namespace jb::game
