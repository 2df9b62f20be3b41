/*
 * Holds stateless helpers that act on the object or handle they are given. Missing parts never
 * stop the caller: the animation, removal and joystick helpers skip them silently, while
 * stopWalker() and setInPain() log them, because a target without a mover or animator is a content
 * mistake.
 */
#include "game/creatures/CreatureSteps.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/Creature.h"
#include "game/core/EffectsDirector.h"

namespace jb::game::creature_detail {

void setAnim(const Ref<Animator>& anim, const char* param, bool value) {
    if (Animator* a = anim.get()) a->setBool(param, value);
}

void stopWalker(GameObject& t, std::string_view who) {
    if (Walker* w = seamOf<Walker>(t))
        w->stopWalking();
    else
        log::error(std::string(who) + ": " + t.path() + " has no waypoint mover");
}

void setInPain(GameObject& t, std::string_view who) {
    // A seized person or animal bleeds (nothing to see outside a window).
    if (Engine* e = t.engine()) playFx(*e, Fx::Blood, t.position());
    if (Animator* a = t.getComponent<Animator>())
        a->setBool("inpain", true);
    else
        log::error(std::string(who) + ": " + t.path() + " has no Animator");
}

void removeCollider(Engine& engine, GameObject& t) {
    if (Collider* c = t.getComponent<Collider>()) engine.remove(*c);
}

void removeBody(Engine& engine, GameObject& t) {
    if (RigidBody* b = t.getComponent<RigidBody>()) engine.remove(*b);
}

bool inState(const Ref<Animator>& anim, const char* state) {
    // An empty handle counts as being in no state, so callers fall through to their default
    // branch.
    const Animator* a = anim.get();
    return a != nullptr && a->isInState(0, state);
}

void readJoystick(const Engine& engine, float& horizontal, float& vertical) {
    const Input* input = engine.extension<Input>();
    // Both outputs are written in either case, so a caller's values from the last frame do not
    // linger.
    horizontal = input ? input->axis("Horizontal") : 0.0f;
    vertical = input ? input->axis("Vertical") : 0.0f;
}

void joystickStep(GameObject& self, float horizontal, float vertical, float speed, float turnSpeed,
                  float dt) {
    // Moves along the facing the object had before this frame's turn. With vertical 0.5, speed 10
    // and dt 0.02 the step is 0.1 along local z.
    self.translate(Vec3(0, 0, vertical * dt * speed), /*localAxes=*/true);
    self.rotate(Vec3(0, horizontal * dt * turnSpeed, 0));
}

void reportUnsetFields(std::string_view who,
                       std::initializer_list<std::pair<const char*, bool>> fields) {
    // Only reports; the caller goes on with the fields unset and has to check them at each use.
    for (const auto& [field, set] : fields)
        if (!set) log::error(std::string(who) + ": editor field " + field + " is not set");
}

}  // namespace jb::game::creature_detail
