/*
 * Deals the damage of one fire attack shortly after its object appears. One sphere query collects
 * the colliders, and the tag of each collider's object picks the outcome: a car is swapped for a
 * wreck, a person goes over to its ragdoll and counts as a kill, a prop gets a temporary body and
 * a push. People and props share one remembered name, which is how a repeated collider is
 * recognised.
 */
#include "game/creatures/OnAttactEffect.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/creatures/ActiveRagdoll.h"
#include "game/creatures/CreatureSteps.h"
#include "game/creatures/DinoSaurController.h"
#include "game/creatures/LevelLink.h"

namespace jb::game {

void OnAttactEffect::onCreate() {
    // Must match the operation name registered in describe.
    invoke("AttackForce", kDelay);
}

void OnAttactEffect::AttackForce() {
    Engine& e = engine();
    PhysicsWorld* physics = e.extension<PhysicsWorld>();
    if (!physics) {
        log::error("OnAttactEffect: no physics world; attack at " + gameObject().path() +
                   " does nothing");
        return;
    }
    const std::vector<Collider*> hits = physics->overlapSphere(gameObject().position(), radius);
    for (Collider* c : hits) {
        GameObject& o = c->gameObject();
        const std::string& tag = o.tag();
        if (tag == "Player") continue;
        if (tag == "TrafficCar") {
            // No name test: every collider of a car object yields its own wreck.
            const Vec3 p = o.position();
            // The pose is copied before the car is removed, because the wreck is created from it
            // afterwards.
            const Quat q = o.rotation();
            e.remove(o);
            if (GameObject* wreck = e.instantiate(BlastedCarRagdoll, p, q))
                e.remove(*wreck, kWreckSeconds);
        } else if (tag == "Human1") {
            if (_name == o.name()) continue;
            _name = o.name();
            creature_detail::stopWalker(o, "OnAttactEffect");
            // The walking setup is taken off before the ragdoll is enabled, so the person's own
            // collider, body and animator do not compete with it. Each part is optional; a missing
            // one is passed over.
            if (Collider* own = o.getComponent<Collider>()) e.remove(*own);
            if (RigidBody* b = o.getComponent<RigidBody>()) e.remove(*b);
            if (Animator* a = o.getComponent<Animator>()) e.remove(*a);
            if (ActiveRagdoll* r = o.getComponent<ActiveRagdoll>())
                r->setEnabled(true);
            else
                log::error("OnAttactEffect: " + o.path() + " has no ActiveRagdoll");
            // The kill is reported even when the ragdoll is missing and only an error was logged.
            level::targetMinus(e, "OnAttactEffect");
            e.remove(*c, kHitColliderSeconds);
        } else if (tag == "EnvProps") {
            if (_name == o.name()) continue;
            _name = o.name();
            // Clears the static flag first, since the prop is about to be moved by physics.
            o.setStatic(false);
            if (o.getComponent<RigidBody>()) continue;  // a body is added once; no push
            RigidBody& body = o.addComponent<RigidBody>();
            rgb = Ref<RigidBody>(&body);
            // A velocity change ignores mass, so light and heavy props start alike: (-0.5, 0.866,
            // 0) * 15 gives about (-7.5, 13, 0).
            body.addForce(pushDirection() * kPropPush, ForceMode::VelocityChange);
            // Only the body is removed after the delay; the prop object itself stays in the scene.
            e.remove(body, kPropBodySeconds);
        }
    }
}

void OnAttactEffect::describe(TypeBuilder<OnAttactEffect>& t) {
    // The remembered name and last body are left out of the registration because they are run
    // state.
    t.name("OnAttactEffect")
        .field("power", &OnAttactEffect::power)
        .field("radius", &OnAttactEffect::radius)
        .field("upforce", &OnAttactEffect::upforce)
        .field("BlastedCarRagdoll", &OnAttactEffect::BlastedCarRagdoll)
        .op("AttackForce", &OnAttactEffect::AttackForce);
}

}  // namespace jb::game
