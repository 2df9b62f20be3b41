/*
 * Steers a swimmer with the shared mover steps: start finds the creature and the first waypoint,
 * each frame moves towards the target and then reacts to the creature, and entering a trigger may
 * replace the target.
 */
#include "game/world/SwimingManScript.h"

#include "engine/scene/Engine.h"
#include "game/world/MoverSteps.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game {

namespace {
constexpr mover_detail::NoticeRule kRule{SwimingManScript::kNoticeDistance,
                                         SwimingManScript::kNearSpeed, SwimingManScript::kFarSpeed,
                                         SwimingManScript::kScreamVolume, true};
}  // namespace

void SwimingManScript::onStart() {
    audiosrc = gameObject().getComponent<AudioSource>();
    anim = gameObject().getComponentInChildren<Animator>();
    GameObject* creature = mover_detail::findCreature(engine());
    if (creature == nullptr) return;  // keeps the scene's creature and target
    crocodile = creature->ref();
    // Reached only when a creature exists; if no waypoint is found, the scene's own target stays.
    if (auto* point = engine().findObjectOfType<NextAiPointAssign>())
        target = point->gameObject().ref();
}

void SwimingManScript::onFrame() {
    GameObject* goal = target.get();
    // Without a target the swimmer neither moves nor reacts to the creature.
    if (goal == nullptr) return;
    mover_detail::faceAndMove(gameObject(), *goal, speed, clock().deltaTime());
    mover_detail::notice(gameObject(), crocodile.get(), kRule, speed, audiosrc.get(), anim.get(),
                         ScreamVoice);
}

void SwimingManScript::onTriggerEnter(GameObject& other) {
    mover_detail::takeNextPoint(other, target, warnedBadWaypoint_);
}

}  // namespace jb::game
