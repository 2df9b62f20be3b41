/*
 * Holds the component's side of a body's motion. Velocities set by game code and forces waiting
 * for a step are stored in the component, and the change is announced through fieldWritten(),
 * which queues the body's record if there is one. Reads come from the component while its value is
 * newer than the simulation's, otherwise from the record. Enabling and disabling attach the
 * component to the PhysicsWorld extension and detach it again.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace {

PhysicsWorld* worldOf(Component& c) {
    return c.engine().extension<PhysicsWorld>();
}

bool refuseNonFinite(const Component& c, const Vec3& v, const char* what) {
    if (isFinite(v)) return false;
    log::error("RigidBody on " + c.gameObject().path() + ": non-finite " + what + " ignored");
    return true;
}

}  // namespace

// Velocities, pending force, dirty flags and rec_ are left out of the list, so they take their
// in-class defaults and the copy is not tied to the original's record. The fields must be bound
// again because copying one leaves its owner null, and its writes would then go unreported.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      freezeRotation(other.freezeRotation) {
    bindFields();
}

void RigidBody::bindFields() {
    mass.bind(this);
    drag.bind(this);
    angularDrag.bind(this);
    useGravity.bind(this);
    isKinematic.bind(this);
    freezeRotation.bind(this);
}

Vec3 RigidBody::velocity() const {
    // A value set since the last sync wins, so a setter's result can be read back before any step
    // has run.
    if (rec_ == nullptr || velocityDirty_) return velocity_;
    return physics_detail::simulatedVelocity(*rec_, velocity_);
}

Vec3 RigidBody::angularVelocity() const {
    if (rec_ == nullptr || angularDirty_) return angularVelocity_;
    return physics_detail::simulatedAngularVelocity(*rec_, angularVelocity_);
}

void RigidBody::setVelocity(const Vec3& v) {
    if (refuseNonFinite(*this, v, "velocity")) return;
    velocity_ = v;
    velocityDirty_ = true;
    fieldWritten();
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (refuseNonFinite(*this, w, "angular velocity")) return;
    // The freeze is applied at the time of the write: while it is set, zero is stored whatever was
    // asked for.
    angularVelocity_ = freezeRotation ? Vec3{0} : w;
    angularDirty_ = true;
    fieldWritten();
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (refuseNonFinite(*this, force, "force")) return;
    if (isKinematic) return;
    // An invalid mass is refused (and reset) by the world at its next step; until then use 1.
    const float m = std::isfinite(mass.get()) && mass > 0 ? mass.get() : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Stored as a force so both modes share one sum: with mass 2, an acceleration of 3
            // adds 6 N.
            pendingForce_ += force * m;
            break;
        case ForceMode::Impulse:
            // Starts from velocity(), since velocity_ may lag behind the simulation. Calls also
            // add up: at mass 2, two impulses of 6 from rest give 3, then 6.
            velocity_ = velocity() + force / m;
            velocityDirty_ = true;
            break;
        case ForceMode::VelocityChange:
            velocity_ = velocity() + force;
            velocityDirty_ = true;
            break;
    }
    fieldWritten();
}

void RigidBody::addExplosionForce(float power, const Vec3& centre, float radius, float upforce,
                                  ForceMode mode) {
    if (!std::isfinite(power) || !isFinite(centre) || !std::isfinite(radius) ||
        !std::isfinite(upforce) || radius < 0) {
        log::error("RigidBody on " + gameObject().path() +
                   ": explosion with non-finite or negative arguments ignored");
        return;
    }
    const Vec3 pos = gameObject().position();
    const float dist = glm::length(pos - centre);
    float strength = power;
    // With power 50, radius 10 and distance 4 the strength is 50 * 0.6 = 30. Radius 0 skips this
    // block, and with it the division.
    if (radius > 0) {
        if (dist >= radius) return;
        strength = power * (1.0f - dist / radius);
    }
    Vec3 dir = pos - (centre - kUp * upforce);
    const float len = glm::length(dir);
    // A body practically on the lowered centre has no usable direction and is pushed straight up,
    // which avoids dividing by a length near zero.
    dir = len > 1e-6f ? dir / len : kUp;
    addForce(dir * strength, mode);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* w = worldOf(*this)) w->attach(*this);
}

void RigidBody::onDisable() {
    if (PhysicsWorld* w = worldOf(*this)) w->detach(*this);
}

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.name("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation);
}

}  // namespace jb
