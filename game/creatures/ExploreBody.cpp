/*
 * Sets off one blast shortly after its object is created: onCreate only schedules addexplosion
 * through invoke, and addexplosion plays the effects and then pushes the bodies in range. The
 * operation can also be bound by name, and nothing here limits how often it runs. ExploreBody2
 * adds nothing but its own table.
 */
#include "game/creatures/ExploreBody.h"

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/EffectsDirector.h"
#include "game/core/Soundscape.h"

namespace jb::game {

void ExploreBody::onCreate() {
    invoke("addexplosion", kDelay);
}

void ExploreBody::addexplosion() {
    // The world is looked up before the effects, so without one there is neither sound nor flash,
    // just the log entry.
    PhysicsWorld* physics = engine().extension<PhysicsWorld>();
    if (!physics) {
        log::error("ExploreBody: no physics world; explosion at " + gameObject().path() +
                   " does nothing");
        return;
    }
    // Read when the blast runs, not at creation, so an object moved during the delay explodes
    // where it is now.
    const Vec3 centre = gameObject().position();
    playSfx(engine(), Sfx::Explosion, centre);
    playFx(engine(), Fx::Explosion, centre);
    // A wreck (a blast with a body to show) smokes while it lies there; a bare blast does not.
    if (gameObject().getComponentInChildren<ShapeRenderer>() != nullptr)
        smokeFrom(engine(), gameObject());
    for (Collider* c : physics->overlapSphere(centre, radius)) {
        GameObject& o = c->gameObject();
        if (o.compareTag("Player")) continue;
        if (RigidBody* body = o.getComponent<RigidBody>())
            body->addExplosionForce(power, centre, radius, upforce, ForceMode::Impulse);
    }
}

void ExploreBody::describe(TypeBuilder<ExploreBody>& t) {
    t.name("ExploreBody")
        .field("radius", &ExploreBody::radius)
        .field("power", &ExploreBody::power)
        .field("upforce", &ExploreBody::upforce)
        .op("addexplosion", &ExploreBody::addexplosion);
}

void ExploreBody2::describe(TypeBuilder<ExploreBody2>& t) {
    using Self = ExploreBody2;
    // The inherited members have type "member of ExploreBody"; the casts turn them into members of
    // ExploreBody2, the type this builder describes.
    t.name("ExploreBody2")
        .field("radius", static_cast<float Self::*>(&ExploreBody::radius))
        .field("power", static_cast<float Self::*>(&ExploreBody::power))
        .field("upforce", static_cast<float Self::*>(&ExploreBody::upforce))
        .op("addexplosion", static_cast<void (Self::*)()>(&ExploreBody::addexplosion));
}

}  // namespace jb::game
