#pragma once
// Collider components: the shapes that touch, overlap and are found by queries.
//
// A collider belongs to the RigidBody on its own object or, failing that, on its nearest
// ancestor: all solid colliders of one body form one compound shape that moves with the body.
// A collider with no RigidBody above it is a static collider; it still follows its object's
// transform when game code moves the object ("transform-driven"). See PhysicsWorld.h for which
// pairs report contacts and trigger overlaps.
//
// Fields may be changed at any time (assign a whole value: see TrackedField.h); a write tells
// the physics world, which applies it at its next step. A changed enabled flag, object scale or
// pose is noticed the same way. Sizes are in the object's local units and scale with the
// object's world scale. Invalid values (negative or non-finite) are refused with a logged error
// and the last valid value is put back.

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/physics/TrackedField.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

namespace physics_detail {
struct ColliderRec;
struct Access;
/// Queues a collider for the world's next sync.
void colliderChanged(ColliderRec& rec);
}  // namespace physics_detail

/// Plain description of a collider's shape in its object's local frame (no physics types).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 center{0};
    /// Box: full edge lengths.
    Vec3 size{1};
    /// Sphere and capsule radius.
    float radius = 0.5f;
    /// Capsule: total height including both caps.
    float height = 2;
    /// Capsule axis: 0 x, 1 y, 2 z.
    int direction = 1;
};

/// Base of every collider. Not added on its own: use BoxCollider, SphereCollider or
/// CapsuleCollider. `getComponent<Collider>()` finds any of them.
class Collider : public Component {
public:
    template <class T>
    using Field = TrackedField<T, Collider>;

    /// A trigger reports overlaps (onTriggerEnter/Stay/Leave) and never pushes anything.
    Field<bool> isTrigger{false};
    /// Centre of the shape in the object's local space.
    Field<Vec3> center{Vec3{0}};

    /// A copy (template instantiation) keeps the fields and starts outside any world.
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), center(other.center), kind_(other.kind_) {
        bindFields();
    }

    ColliderShape::Kind kind() const { return kind_; }
    /// The shape as currently set.
    inline ColliderShape shape() const;
    /// Whether the fields equal a shape of this collider's kind.
    inline bool matches(const ColliderShape& s) const;
    /// Puts back the last valid shape values after the world refused the current ones.
    inline void restoreShape(const ColliderShape& valid);

    /// Creation order of this collider within its world (0 until it first took part). Queries
    /// and event dispatch order by it.
    std::uint64_t physicsId() const { return physicsId_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Internal (called by the fields): a field was written.
    void fieldWritten() {
        if (rec_ != nullptr) physics_detail::colliderChanged(*rec_);
    }

protected:
    explicit Collider(ColliderShape::Kind kind) : kind_(kind) { bindFields(); }

private:
    void bindFields() {
        isTrigger.bind(this);
        center.bind(this);
    }

    friend struct physics_detail::Access;
    ColliderShape::Kind kind_;
    physics_detail::ColliderRec* rec_ = nullptr;
    std::uint64_t physicsId_ = 0;
};

/// An oriented box.
class BoxCollider : public Collider {
public:
    /// Full edge lengths in local units.
    Field<Vec3> size{Vec3{1}};

    BoxCollider() : Collider(ColliderShape::Kind::Box) { size.bind(this); }
    BoxCollider(const BoxCollider& other) : Collider(other), size(other.size) { size.bind(this); }
    static void describe(TypeBuilder<BoxCollider>& t);
};

/// A sphere; its radius scales with the largest axis of the object's world scale.
class SphereCollider : public Collider {
public:
    Field<float> radius{0.5f};

    SphereCollider() : Collider(ColliderShape::Kind::Sphere) { radius.bind(this); }
    SphereCollider(const SphereCollider& other) : Collider(other), radius(other.radius) {
        radius.bind(this);
    }
    static void describe(TypeBuilder<SphereCollider>& t);
};

/// A capsule along one local axis. `height` counts both caps; a height below twice the radius
/// makes a sphere. The radius scales with the larger of the other two axes' scales.
class CapsuleCollider : public Collider {
public:
    Field<float> radius{0.5f};
    Field<float> height{2.0f};
    /// 0 along x, 1 along y, 2 along z.
    Field<int> direction{1};

    CapsuleCollider() : Collider(ColliderShape::Kind::Capsule) { bindOwn(); }
    CapsuleCollider(const CapsuleCollider& other)
        : Collider(other), radius(other.radius), height(other.height), direction(other.direction) {
        bindOwn();
    }
    static void describe(TypeBuilder<CapsuleCollider>& t);

private:
    void bindOwn() {
        radius.bind(this);
        height.bind(this);
        direction.bind(this);
    }
};

ColliderShape Collider::shape() const {
    ColliderShape s;
    s.kind = kind_;
    s.center = center;
    switch (kind_) {
        case ColliderShape::Kind::Box:
            s.size = static_cast<const BoxCollider*>(this)->size;
            break;
        case ColliderShape::Kind::Sphere:
            s.radius = static_cast<const SphereCollider*>(this)->radius;
            break;
        case ColliderShape::Kind::Capsule: {
            const auto* c = static_cast<const CapsuleCollider*>(this);
            s.radius = c->radius;
            s.height = c->height;
            s.direction = c->direction;
            break;
        }
    }
    return s;
}

bool Collider::matches(const ColliderShape& s) const {
    if (s.kind != kind_ || s.center != center.get()) return false;
    switch (kind_) {
        case ColliderShape::Kind::Box:
            return static_cast<const BoxCollider*>(this)->size.get() == s.size;
        case ColliderShape::Kind::Sphere:
            return static_cast<const SphereCollider*>(this)->radius == s.radius;
        case ColliderShape::Kind::Capsule: {
            const auto* c = static_cast<const CapsuleCollider*>(this);
            return c->radius == s.radius && c->height == s.height && c->direction == s.direction;
        }
    }
    return false;
}

void Collider::restoreShape(const ColliderShape& valid) {
    center = valid.center;
    switch (kind_) {
        case ColliderShape::Kind::Box:
            static_cast<BoxCollider*>(this)->size = valid.size;
            break;
        case ColliderShape::Kind::Sphere:
            static_cast<SphereCollider*>(this)->radius = valid.radius;
            break;
        case ColliderShape::Kind::Capsule: {
            auto* c = static_cast<CapsuleCollider*>(this);
            c->radius = valid.radius;
            c->height = valid.height;
            c->direction = valid.direction;
            break;
        }
    }
}

}  // namespace jb
