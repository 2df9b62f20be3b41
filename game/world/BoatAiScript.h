#pragma once
// BoatAiScript: a boat following a waypoint chain; it speeds up and sounds while the player's
// creature is within 10 units. Unlike the other movers it takes a waypoint's `nextPoint` in
// every physics step while it overlaps the waypoint's zone.
//
// SCENE CONTRACT (what the level content provides)
// - Actor object: tag "Boat"; a solid collider and a kinematic RigidBody on the same object; an
//   AudioSource (playOnStart false). No animator is used.
// - Fields: `target` = first waypoint; `ScreamVoice` = clip name. The creature is the scene's
//   running creature controller's object, found once at start.

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class BoatAiScript : public Behaviour {
public:
    static constexpr float kNoticeDistance = 10;
    static constexpr float kNearSpeed = 3;
    static constexpr float kFarSpeed = 2;
    static constexpr float kScreamVolume = 0.4f;

    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> target;
    float speed = 2;
    /// The player's creature; replaced once at start.
    Ref<GameObject> crocodile;
    std::string ScreamVoice;

    // --- Runtime state (found at start) ---------------------------------------------------------
    Ref<AudioSource> audiosrc;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(GameObject& other) override;
    void onTriggerStay(GameObject& other) override;

    static void describe(TypeBuilder<BoatAiScript>& t) {
        t.name("BoatAiScript")
            .field("target", &BoatAiScript::target)
            .field("speed", &BoatAiScript::speed)
            .field("crocodile", &BoatAiScript::crocodile)
            .field("ScreamVoice", &BoatAiScript::ScreamVoice)
            .field("audiosrc", &BoatAiScript::audiosrc);
    }

private:
    bool warnedBadWaypoint_ = false;
};

}  // namespace jb::game
