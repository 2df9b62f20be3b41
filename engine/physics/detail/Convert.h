#pragma once
// Internal to the physics module: conversions between engine and Bullet types, and the world
// frames of objects and collider shapes.

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/base/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace jb::physics_detail {

inline btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}

inline btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

inline Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

inline btTransform poseOf(const GameObject& o) {
    return btTransform(bt(o.rotation()), bt(o.position()));
}

inline bool nearlyEqual(const btTransform& a, const btTransform& b) {
    const float kEps = 1e-6f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

/// World frame of a collider's shape: its centre (scaled with the object) and the object's
/// rotation.
inline btTransform colliderFrame(const GameObject& o, const ColliderShape& s) {
    return btTransform(bt(o.rotation()), bt(o.transformPoint(s.center)));
}

inline int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

/// Grows a box to include another.
inline void unite(btVector3& min, btVector3& max, const btVector3& omin, const btVector3& omax) {
    min.setMin(omin);
    max.setMax(omax);
}

}  // namespace jb::physics_detail
