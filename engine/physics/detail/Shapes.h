#pragma once
// Internal to the physics module: collider shapes as Bullet builds them.

#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/physics/Collider.h"

namespace jb::physics_detail {

// Smallest half extent or radius a shape is built with, so zero sizes stay well defined.
constexpr float kMinExtent = 1e-4f;

bool sameShape(const ColliderShape& a, const ColliderShape& b);
bool validShape(const ColliderShape& s);
/// Builds a Bullet shape in world units (scale applied); returns its volume in `volume`.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, const Vec3& scale,
                                            float& volume);

}  // namespace jb::physics_detail
