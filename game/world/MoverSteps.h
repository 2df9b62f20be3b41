#pragma once
// Internal: the steps the waypoint movers share. Not part of the module's public API.

#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Handle.h"
#include "engine/scene/GameObject.h"

namespace jb::game::mover_detail {

/// Tag of the player's creature's body, which soldiers' zones react to.
inline constexpr std::string_view kPlayerTag = "Player";
/// Tag of a waypoint.
inline constexpr std::string_view kAiPointTag = "AiPoint";

/// The object of the scene's running creature controller, whichever creature it is (Creature.h);
/// null when no creature runs.
GameObject* findCreature(Engine& engine);

/// Turns the actor to face target (full look-at) and moves it toward target by at most
/// speed x dt without overshooting.
void faceAndMove(GameObject& actor, const GameObject& target, float speed, float dt);

/// What a mover does with the creature's distance this frame.
struct NoticeRule {
    float distance;
    float nearSpeed;
    float farSpeed;
    float screamVolume;
    /// Sets "isrun" on the animator (pedestrian, swimmer).
    bool usesRunParameter;
};

/// The noticing step: within rule.distance (inclusive) runs, speeds up and screams once while
/// the source is silent; beyond it walks at the far speed. A null creature changes nothing.
void notice(const GameObject& actor, const GameObject* creature, const NoticeRule& rule,
            float& speed, AudioSource* audiosrc, Animator* anim, std::string_view screamVoice);

/// The waypoint's next point when other is a waypoint ("AiPoint"); writes target and returns
/// true. Any other object is ignored (false). A waypoint without NextAiPointAssign leaves
/// target unchanged and logs a warning, once per mover (`warned` is the mover's flag).
bool takeNextPoint(GameObject& other, Ref<GameObject>& target, bool& warned);

}  // namespace jb::game::mover_detail
