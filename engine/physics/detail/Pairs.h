#pragma once
// Internal to the physics module: which pairs report (the rule documented in PhysicsWorld.h),
// the layer matrix and the filter that applies both in the broad phase, and what is
// remembered of a reporting pair between steps.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <utility>

#include "engine/physics/detail/Records.h"

namespace jb::physics_detail {

// A manifold point counts as a touch only this close (m). Bullet keeps points up to its
// breaking threshold (0.02 m) apart, which would report near misses as contacts.
constexpr float kTouchDistance = 0.01f;

/// One side of a pair as the pair rule sees it.
struct Side {
    const ColliderRec* collider = nullptr;  // null for a body's compound
    const BodyRec* body = nullptr;
    const GameObject* obj = nullptr;
    bool trigger = false;
    bool valid = false;
};

inline Side sideOf(const btCollisionObject* o) {
    Side s;
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (owner == nullptr) return s;
    if (owner->kind == Owner::Kind::Body) {
        auto* b = static_cast<const BodyRec*>(owner);
        s.body = b;
        s.obj = b->obj;
        s.valid = b->comp != nullptr;
    } else {
        auto* c = static_cast<const ColliderRec*>(owner);
        s.collider = c;
        s.body = c->owner;
        s.obj = c->obj;
        s.trigger = c->builtTrigger;
        s.valid = c->comp != nullptr;
    }
    return s;
}

/// The pair rule (documented in PhysicsWorld.h).
inline bool pairReports(const Side& a, const Side& b) {
    if (!a.valid || !b.valid) return false;
    if (a.body != nullptr && a.body == b.body) return false;
    if (a.body == nullptr && b.body == nullptr && a.obj == b.obj) return false;
    // Scenery and zones without a body never move by simulation, and pairs among them (a
    // waypoint zone resting on the ground) would cost narrow-phase work every step for nothing.
    return a.body != nullptr || b.body != nullptr;
}

inline Side sideOf(const ColliderRec& c) {
    Side s;
    s.collider = &c;
    s.body = c.owner;
    s.obj = c.obj;
    s.trigger = c.builtTrigger;
    s.valid = c.comp != nullptr;
    return s;
}

/// The collider a Bullet object (and compound child index) stands for.
inline ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) {
    auto* owner = static_cast<Owner*>(o->getUserPointer());
    if (owner == nullptr) return nullptr;
    if (owner->kind == Owner::Kind::Collider) return static_cast<ColliderRec*>(owner);
    auto* b = static_cast<BodyRec*>(owner);
    if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
        return b->children[static_cast<std::size_t>(childIndex)];
    if (b->children.size() == 1) return b->children[0];
    return nullptr;
}

// The filter word kept in every Bullet object's user index, so that the broad phase and the
// dispatcher apply the pair rule and the layer matrix without following pointers: the layer
// the side counts with, whether it has a body, and whether it is a body's own-object collider
// (a trigger), which may belong to the same body as the other side. Words are set when an
// object enters the world and refreshed at every sync; colliders and bodies that stop taking
// part leave the world at the sync, before any step.
constexpr int kLayerBits = 31;
constexpr int kHasBody = 1 << 5;
constexpr int kBodyObject = 1 << 6;

inline int filterWord(int layer, bool hasBody, bool bodyObject) {
    return (layer & kLayerBits) | (hasBody ? kHasBody : 0) | (bodyObject ? kBodyObject : 0);
}

/// Which object layers meet (both directions kept in step); all of them by default.
struct LayerMatrix {
    std::uint32_t rows[32];
    LayerMatrix() {
        for (auto& r : rows) r = 0xffffffffu;
    }
    /// The pair rule and the matrix for two objects in the world.
    bool meet(const btCollisionObject* a, const btCollisionObject* b) const {
        const int wa = a->getUserIndex(), wb = b->getUserIndex();
        if (((wa | wb) & kHasBody) == 0) return false;
        if (((rows[wa & kLayerBits] >> (wb & kLayerBits)) & 1u) == 0) return false;
        // Two sides with bodies, one of them a body's own object: maybe the same body.
        if ((wa & wb & kHasBody) != 0 && ((wa | wb) & kBodyObject) != 0)
            return pairReports(sideOf(a), sideOf(b));
        return true;
    }
};

// The pair rule and the layer matrix are applied once, when the broad phase forms a pair; an
// object whose filter word changes (a layer change, the matrix changed) rejoins the broad phase
// so that its pairs are formed again. The dispatcher is Bullet's own: a pair of which neither
// side is active (sleeping bodies, static objects that did not move) is not evaluated again,
// so its manifold keeps the last contact points and it goes on reporting.
class PairFilter : public btOverlapFilterCallback {
public:
    const LayerMatrix* layers = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return layers->meet(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// What is remembered of a reporting pair between steps. Side a has the lower collider id.
struct PairState {
    bool trigger = false;
    Ref<Component> colA, colB;
    Ref<GameObject> objA, objB;
    Ref<Component> bodyA, bodyB;
    Ref<GameObject> bodyObjA, bodyObjB;
    Vec3 point{0};
    Vec3 normal{0};  // from b towards a
    Vec3 velA{0}, velB{0};
};

enum class Phase { Start, Lasting, End };

struct Event {
    Phase phase;
    PairState st;
};

}  // namespace jb::physics_detail
