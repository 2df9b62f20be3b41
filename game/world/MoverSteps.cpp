/*
 * Stateless steps that work on what the calling mover passes in. Speed, target and the warning
 * flag are references written back here, so each mover keeps its own progress.
 */
#include "game/world/MoverSteps.h"

#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "game/core/Creature.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game::mover_detail {

GameObject* findCreature(Engine& engine) {
    return currentCreatureObject(engine);
}

void faceAndMove(GameObject& actor, const GameObject& target, float speed, float dt) {
    const Vec3 goal = target.position();
    actor.lookAt(goal);
    actor.setPosition(moveTowards(actor.position(), goal, speed * dt));
}

// The rule's speeds overwrite the mover's own, so a speed set in the scene lasts only until the
// first call with a creature.
void notice(const GameObject& actor, const GameObject* creature, const NoticeRule& rule,
            float& speed, AudioSource* audiosrc, Animator* anim, std::string_view screamVoice) {
    if (creature == nullptr) return;
    const float d = glm::distance(actor.position(), creature->position());
    if (d <= rule.distance) {
        if (rule.usesRunParameter && anim != nullptr) anim->setBool("isrun", true);
        speed = rule.nearSpeed;
        // A source that is still playing suppresses the scream; without this test a new one would
        // start every frame while the creature is near.
        if (audiosrc != nullptr && !audiosrc->isPlaying())
            audiosrc->playOneShot(screamVoice, rule.screamVolume);
    } else {
        if (rule.usesRunParameter && anim != nullptr) anim->setBool("isrun", false);
        speed = rule.farSpeed;
    }
}

bool takeNextPoint(GameObject& other, Ref<GameObject>& target, bool& warned) {
    if (!other.compareTag(kAiPointTag)) return false;
    auto* point = other.getComponent<NextAiPointAssign>();
    if (point == nullptr) {
        // The flag is never cleared here, so after one bad waypoint the mover stays silent about a
        // different one too.
        if (warned) return false;
        warned = true;
        log::warning("Waypoint '" + other.path() +
                     "' is tagged AiPoint but has no "
                     "NextAiPointAssign; the mover keeps its target");
        return false;
    }
    // An empty next point is written as well: the target becomes null and the result is still
    // true.
    target = point->NextPoint();
    return true;
}

}  // namespace jb::game::mover_detail
