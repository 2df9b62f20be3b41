/*
 * Walks the actor toward its target each frame, then reacts to the creature's distance, and
 * switches target when it enters a waypoint's trigger. The steps themselves are shared mover
 * helpers; this component supplies the handles, the rule and the speed they work on.
 */
#include "game/world/MoveAiPointsScript.h"

#include "engine/scene/Engine.h"
#include "game/world/MoverSteps.h"

namespace jb::game {

namespace {
constexpr mover_detail::NoticeRule kRule{
    MoveAiPointsScript::kNoticeDistance, MoveAiPointsScript::kNearSpeed,
    MoveAiPointsScript::kFarSpeed, MoveAiPointsScript::kScreamVolume, true};
}  // namespace

void MoveAiPointsScript::onStart() {
    audiosrc = gameObject().getComponent<AudioSource>();
    anim = gameObject().getComponentInChildren<Animator>();
    if (GameObject* creature = mover_detail::findCreature(engine())) Dinosaur = creature->ref();
}

void MoveAiPointsScript::onFrame() {
    GameObject* goal = target.get();
    // Without a target the actor neither moves nor notices the creature.
    if (goal == nullptr) return;
    // Moving comes first, so a speed changed by notice takes effect on the next frame.
    mover_detail::faceAndMove(gameObject(), *goal, speed, clock().deltaTime());
    mover_detail::notice(gameObject(), Dinosaur.get(), kRule, speed, audiosrc.get(), anim.get(),
                         ScreamVoice);
}

void MoveAiPointsScript::onTriggerEnter(GameObject& other) {
    mover_detail::takeNextPoint(other, target, warnedBadWaypoint_);
}

}  // namespace jb::game
