#include "game/world/BoatAiScript.h"

#include "engine/scene/Engine.h"
#include "game/world/MoverSteps.h"

namespace jb::game {

namespace {
constexpr mover_detail::NoticeRule kRule{BoatAiScript::kNoticeDistance, BoatAiScript::kNearSpeed,
                                         BoatAiScript::kFarSpeed, BoatAiScript::kScreamVolume,
                                         false};
}  // namespace

void BoatAiScript::onStart() {
    audiosrc = gameObject().getComponent<AudioSource>();
    if (GameObject* creature = mover_detail::findCreature(engine())) crocodile = creature->ref();
}

void BoatAiScript::onFrame() {
    GameObject* goal = target.get();
    if (goal == nullptr) return;
    mover_detail::faceAndMove(gameObject(), *goal, speed, clock().deltaTime());
    mover_detail::notice(gameObject(), crocodile.get(), kRule, speed, audiosrc.get(), nullptr,
                         ScreamVoice);
}

// The physics layer reports the first step of an overlap as an enter and the later ones as
// stays; the boat re-takes the waypoint's next point in every one of them.
void BoatAiScript::onTriggerEnter(GameObject& other) {
    mover_detail::takeNextPoint(other, target, warnedBadWaypoint_);
}

void BoatAiScript::onTriggerStay(GameObject& other) {
    mover_detail::takeNextPoint(other, target, warnedBadWaypoint_);
}

}  // namespace jb::game
