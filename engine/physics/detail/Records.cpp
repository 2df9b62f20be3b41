#include "engine/physics/detail/Records.h"

#include "engine/physics/detail/World.h"

namespace jb::physics_detail {

// A body's velocities are read from Bullet: the step does not copy them to the component.
// A sleeping body reads 0.
Vec3 simulatedVelocity(const BodyRec& b, const Vec3& fallback) {
    if (!b.rb) return fallback;
    if (!b.rb->isActive()) return Vec3{0};
    const btVector3& v = b.rb->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
}

Vec3 simulatedAngularVelocity(const BodyRec& b, const Vec3& fallback) {
    if (!b.rb) return fallback;
    if (!b.rb->isActive()) return Vec3{0};
    const btVector3& v = b.rb->getAngularVelocity();
    return {v.x(), v.y(), v.z()};
}

void keepVelocities(RigidBody& b) {
    Access::velocity(b) = b.velocity();
    Access::angularVelocity(b) = b.angularVelocity();
}

void ObjectNode::objectChanged(GameObject&) {
    world->queue(*this);
}

void colliderChanged(ColliderRec& rec) {
    rec.world->queue(rec);
}

void bodyChanged(BodyRec& rec) {
    rec.world->queue(rec);
}

}  // namespace jb::physics_detail
