/*
 * Answers sphere-overlap and ray queries against the Bullet world. Each query checks its
 * arguments, calls prepareQuery so that Bullet matches the scene, then runs a Bullet test with a
 * local callback. The callback filters twice: queryAccepts drops whole objects before the narrow
 * phase, and queryable drops single colliders once a hit has been traced to its record. Bullet
 * reports an object and a child index; colliderOf turns that pair into the record whose component
 * is returned.
 */
#include "engine/physics/detail/World.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/Shapes.h"

namespace jb {

namespace physics_detail {
namespace {

// Longest ray traced; an infinite maxDistance is cut to it.
constexpr float kMaxRayLength = 1e5f;

// Runs per broad-phase candidate, before any exact shape test. An object without a valid side is
// skipped under either trigger setting.
bool queryAccepts(const btCollisionObject* o, QueryTriggers triggers) {
    Side s = sideOf(o);
    if (!s.valid) return false;
    return !(s.trigger && triggers == QueryTriggers::Ignore);
}

/// Queries leave out colliders that are marked for removal (or whose object is).
bool queryable(const ColliderRec* rec) {
    // The order of the tests matters: comp is null for a collider that has left the world, and obj
    // is read only once comp has passed.
    return rec != nullptr && rec->comp != nullptr && !rec->comp->isBeingRemoved() &&
           !rec->obj->isBeingRemoved();
}

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

// Must run before Bullet is asked anything. It syncs in query mode, which leaves body parameters,
// velocities and forces pending for a full sync. The stamp is read again after the sync, so a
// stamp that advanced meanwhile does not force another sync on the next query.
void PhysicsWorld::Impl::prepareQuery() {
    const std::uint64_t stamp = GameObject::latestPoseStamp();
    if (queryDirty || stamp != queryPoseStamp) {
        sync(true);
        queryPoseStamp = GameObject::latestPoseStamp();
        queryDirty = false;
    }
    // The write-back after a step only marks the bounds as stale; the first query that follows
    // pays for the refresh, and later ones reuse it.
    if (aabbsStale) {
        world.updateAabbs();
        aabbsStale = false;
    }
}

// --- PhysicsWorld queries ---------------------------------------------------------------------

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius,
                                                   QueryTriggers triggers) {
    if (!isFinite(centre) || !std::isfinite(radius) || radius < 0) {
        log::error("overlapSphere: invalid centre or radius");
        return {};
    }
    Impl& m = *impl_;
    m.prepareQuery();

    // A radius of 0 is accepted and becomes kMinExtent, so the query then acts as a test at a
    // point.
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    // The probe is never added to the world, so it and its shape can live on the stack for the
    // length of the call.
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        QueryTriggers triggers = QueryTriggers::Include;
        std::vector<ColliderRec*> hits;
        // Replaces Bullet's group and mask test, which would let everything through because
        // objects are added with AllFilter on both sides.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            // Closest-point queries also report shapes that are merely near.
            if (cp.getDistance() > 0) return 0;
            // The pair can arrive in either order, so the probe is recognised by address and the
            // child index is taken from the opposite side.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
            ColliderRec* rec =
                colliderOf(other->getCollisionObject(), firstIsProbe ? index1 : index0);
            if (queryable(rec)) hits.push_back(rec);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.triggers = triggers;
    m.world.contactTest(&probe, cb);

    // One collider can give several contact points. Sorting by id puts its entries side by side,
    // as std::unique needs, and makes the result order independent of Bullet's.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
    cb.hits.erase(std::unique(cb.hits.begin(), cb.hits.end()), cb.hits.end());
    std::vector<Collider*> out;
    out.reserve(cb.hits.size());
    for (ColliderRec* r : cb.hits) out.push_back(r->comp);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, QueryTriggers triggers) {
    // Infinity passes this check on purpose: it is cut to kMaxRayLength below. NaN has to be
    // refused by name, since it would slip through the comparison with 0.
    if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance) || maxDistance < 0) {
        log::error("raycast: invalid origin, direction or distance");
        return std::nullopt;
    }
    const float len = glm::length(direction);
    // A direction this short cannot be normalised reliably, so it counts as a miss and logs
    // nothing.
    if (len < 1e-12f) return std::nullopt;
    Impl& m = *impl_;
    m.prepareQuery();
    const float reach = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = bt(origin);
    const btVector3 to = bt(origin + direction / len * reach);

    struct Callback : btCollisionWorld::RayResultCallback {
        QueryTriggers triggers = QueryTriggers::Include;
        ColliderRec* hit = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound, Bullet passes the child's index in m_triangleIndex; a plain shape
            // has no local info and gives -1.
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = colliderOf(r.m_collisionObject, child);
            // Returning the unchanged fraction leaves the ray unshortened, so a collider behind
            // the one being removed can still be hit.
            if (!queryable(rec)) return m_closestHitFraction;
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                hit = rec;
                normal = normalInWorld ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    } cb;
    cb.triggers = triggers;
    m.world.rayTest(from, to, cb);
    if (cb.hit == nullptr) return std::nullopt;
    RaycastHit out;
    out.collider = cb.hit->comp;
    out.rigidBody = cb.hit->owner != nullptr ? cb.hit->owner->comp : nullptr;
    // The fraction is relative to the traced segment, not to maxDistance: with an infinite
    // maxDistance, reach is 1e5 and a fraction of 0.0002 gives a distance of 20.
    out.distance = reach * cb.m_closestHitFraction;
    out.point = origin + direction / len * out.distance;
    // A zero normal is passed on as it is, because normalising it would divide by zero.
    const btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
    out.normal = vec(n);
    return out;
}

}  // namespace jb
