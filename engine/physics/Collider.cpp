/*
 * Passes the enable, disable and destroy events of colliders on to the physics world, and
 * describes their fields under the names scene data uses. While the engine has no PhysicsWorld
 * extension the hooks do nothing; a world made later attaches the active colliders itself.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace {

template <class T>
void describeCommon(TypeBuilder<T>& t) {
    t.template field<Collider::Field<bool>>("isTrigger", &Collider::isTrigger)
        .template field<Collider::Field<Vec3>>("center", &Collider::center);
}

PhysicsWorld* worldOf(Component& c) {
    return c.engine().extension<PhysicsWorld>();
}

}  // namespace

void Collider::onEnable() {
    if (PhysicsWorld* w = worldOf(*this)) w->attach(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = worldOf(*this)) w->detach(*this);
}

void Collider::onDestroy() {
    // The world acts on this only when the whole object is being removed; pairs of a collider
    // removed alone end at the next step.
    if (PhysicsWorld* w = worldOf(*this)) w->destroyed(*this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.name("BoxCollider");
    describeCommon(t);
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.name("SphereCollider");
    describeCommon(t);
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.name("CapsuleCollider");
    describeCommon(t);
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

}  // namespace jb
