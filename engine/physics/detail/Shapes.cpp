/*
 * Turns collider dimensions and object scale into Bullet shapes, and lets colliders with equal
 * built dimensions share one shape. sharedShape derives a key with the same formulas makeShape
 * uses, looks it up in a cache of weak references and builds only on a miss. The two sets of
 * formulas therefore have to change together, or colliders would receive shapes of the wrong size.
 * The centre takes no part in a shape or its key; it is applied through the collider's transform.
 */
#include "engine/physics/detail/Shapes.h"

#include <algorithm>
#include <cstring>

#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/World.h"

namespace jb {

namespace physics_detail {

// Compares exactly. A NaN field is unequal even to itself, so such a shape never counts as
// unchanged and goes on to validation.
bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

// Checks the centre and just the dimensions the kind uses. Zero is allowed, because makeShape
// raises it to kMinExtent.
bool validShape(const ColliderShape& s) {
    auto okLen = [](float f) { return std::isfinite(f) && f >= 0; };
    if (!isFinite(s.center)) return false;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return okLen(s.size.x) && okLen(s.size.y) && okLen(s.size.z);
        case ColliderShape::Kind::Sphere:
            return okLen(s.radius);
        case ColliderShape::Kind::Capsule:
            return okLen(s.radius) && okLen(s.height) && s.direction >= 0 && s.direction <= 2;
    }
    return false;
}

/// Builds a Bullet shape in world units (scale applied); returns its volume in `volume`.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, const Vec3& scale,
                                            float& volume) {
    // A mirrored (negative) scale builds the same size as its positive counterpart.
    const Vec3 sc = glm::abs(scale);
    constexpr float kPi = 3.14159265358979f;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Size 2 at scale 3 gives a half extent of 3; size 0 gives kMinExtent.
            const Vec3 half = glm::max(glm::abs(s.size) * sc * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(bt(half));
            const float minHalf = std::min({half.x, half.y, half.z});
            // The margin is part of the box, so it must stay below the thinnest half extent: at a
            // half extent of 0.01 it is held to 0.005 at most.
            box->setMargin(std::min(box->getMargin(), minHalf * 0.5f));
            volume = 8 * half.x * half.y * half.z;
            return box;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale
            // (1, 2, 3) becomes 1.5.
            const float r = std::max(s.radius * std::max({sc.x, sc.y, sc.z}), kMinExtent);
            volume = 4.0f / 3.0f * kPi * r * r * r;
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Kind::Capsule: {
            const int a = std::clamp(s.direction, 0, 2);
            const float axisScale = sc[a];
            const float sideScale = std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]);
            const float r = std::max(s.radius * sideScale, kMinExtent);
            // The height includes both caps, while Bullet wants the cylinder alone: height 2 with
            // radius 0.5 leaves 1. A height below the diameter leaves 0, which is a sphere.
            const float cyl = std::max(0.0f, s.height * axisScale - 2 * r);
            volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
            if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
    }
    volume = 0;
    return std::make_unique<btSphereShape>(kMinExtent);
}

}  // namespace physics_detail

using namespace physics_detail;

// The result may be in use by other colliders, so callers must not alter it. A different size
// means asking for a different shape.
std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::sharedShape(const ColliderShape& s,
                                                                  const Vec3& scale,
                                                                  float& volume) {
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    const Vec3 sc = glm::abs(scale);
    // Dimensions a kind does not use stay 0, so they cannot make equal shapes look different.
    ShapeKey key{static_cast<int>(s.kind), {0, 0, 0, 0}};
    // The key is made of the dimensions makeShape builds, so equal keys mean equal shapes.
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(s.size) * sc * 0.5f, Vec3(kMinExtent));
            key.dims[0] = bits(half.x);
            key.dims[1] = bits(half.y);
            key.dims[2] = bits(half.z);
            break;
        }
        case ColliderShape::Kind::Sphere:
            key.dims[0] = bits(std::max(s.radius * std::max({sc.x, sc.y, sc.z}), kMinExtent));
            break;
        case ColliderShape::Kind::Capsule: {
            const int a = std::clamp(s.direction, 0, 2);
            const float sideScale = std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]);
            const float r = std::max(s.radius * sideScale, kMinExtent);
            key.dims[0] = bits(r);
            key.dims[1] = bits(std::max(0.0f, s.height * sc[a] - 2 * r));
            // The axis belongs in the key: capsules of equal size along X and Z are different
            // Bullet shapes.
            key.dims[2] = static_cast<std::uint32_t>(a);
            break;
        }
    }
    auto it = shapeCache.find(key);
    if (it != shapeCache.end()) {
        // The lock fails once the last user has let the shape go; the code then builds a new one
        // and overwrites the expired entry.
        if (auto shape = it->second.lock()) {
            volume = shapeVolumes[key];
            return shape;
        }
    }
    std::shared_ptr<btCollisionShape> shape = makeShape(s, scale, volume);
    shapeCache[key] = shape;
    shapeVolumes[key] = volume;
    return shape;
}

}  // namespace jb
