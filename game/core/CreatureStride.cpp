/*
 * Derives a creature's ground movement, gait and water entry from two successive positions and its
 * animator flags, and times its footfalls. CreatureStride carries the last position and water
 * state between calls to follow, so its answers hold only if the caller feeds it frame after
 * frame; stepBeat keeps its state in the caller's phase.
 */
#include "game/core/CreatureStride.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppState.h"

namespace jb::game {

namespace {
/// Below this speed (units per second) a creature stands still, whatever its animator says.
constexpr float kMovingSpeed = 1.0f;
}  // namespace

// Matches the registered type name, so a controller under another name gets Dinosaur steps.
StepKind stepKindOf(const Component& creature) {
    const std::string& type = creature.type().name;
    if (type == "CrocodileController") return StepKind::Crocodile;
    if (type == "SnakeController") return StepKind::Snake;
    return StepKind::Dinosaur;
}

bool animatorFlag(Animator* anim, std::string_view name) {
    return anim != nullptr && anim->isActiveAndEnabled() && anim->hasParameter(name) &&
           anim->getBool(name);
}

Component* followedCreature(Engine& engine) {
    AppState* app = engine.extension<AppState>();
    Component* creature = app ? app->currentCreature.get() : nullptr;
    return creature != nullptr && creature->gameObject().activeInHierarchy() ? creature : nullptr;
}

std::optional<CreatureStride::Motion> CreatureStride::follow(GameObject& body, float dt) {
    const Vec3 pos = body.position();
    if (creature_.get() != &body) {  // a new creature (or a new run): start from rest
        creature_ = body.ref();
        lastPosition_ = pos;
        wasInWater_ = false;
        Motion m;
        m.fresh = true;
        return m;
    }
    // Returns before lastPosition_ changes, so movement in a zero-time frame counts in the next
    // one, and the division below never sees zero.
    if (dt <= 0) return std::nullopt;
    Motion m;
    m.moved = pos - lastPosition_;
    // Height is dropped so that falling or jumping does not count as striding.
    m.moved.y = 0;
    lastPosition_ = pos;
    const float speed = glm::length(m.moved) / dt;
    m.animator = body.getComponent<Animator>();
    const bool inWater = animatorFlag(m.animator, "inwater");
    m.enteredWater = inWater && !wasInWater_;
    wasInWater_ = inWater;
    if (speed >= kMovingSpeed && std::isfinite(speed))
        m.gait = inWater                                ? Gait::Swim
                 : animatorFlag(m.animator, "speedrun") ? Gait::Run
                                                        : Gait::Walk;
    return m;
}

bool stepBeat(float& phase, float dt, float interval) {
    if (interval <= 0) {
        phase = 0.7f;
        return false;
    }
    phase += dt / interval;
    if (phase < 1) return false;
    // Keeps the remainder so the rhythm does not drift: phase 0.9 plus 0.1 s at interval 0.5 gives
    // 1.1, a step, and 0.1 left over.
    phase -= std::floor(phase);
    return true;
}

}  // namespace jb::game
