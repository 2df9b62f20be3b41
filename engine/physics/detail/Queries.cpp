/*
 * Answers overlap, ray and sphere-sweep queries from the Bullet world. Each query refuses bad
 * input, calls prepareQuery so that Bullet holds the current poses, runs one or two Bullet tests
 * with local callbacks, and turns the records kept by them into component pointers or a
 * RaycastHit. Filtering has two stages: queryAccepts judges a whole Bullet object before its
 * shapes are tested, and queryable judges the single collider that colliderOf found for a hit. The
 * flags and pose stamp kept in Impl let a run of queries share one preparation while nothing
 * changes.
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

// A body's compound is one Bullet object, so it passes or fails as a whole under the one layer in
// its filter word. sideOf leaves its trigger flag false, so QueryTriggers::Ignore drops only
// colliders that are Bullet objects of their own.
bool queryAccepts(const btCollisionObject* o, QueryTriggers triggers,
                  LayerMask layers = kAllLayers) {
    // The low five bits of the user index are the layer: a word of 35 (layer 3 plus kHasBody)
    // gives 35 & 31 = 3, so bit 3 of the mask decides.
    if (((layers >> (o->getUserIndex() & kLayerBits)) & 1u) == 0) return false;
    Side s = sideOf(o);
    if (!s.valid) return false;
    return !(s.trigger && triggers == QueryTriggers::Ignore);
}

/// Queries leave out colliders that are marked for removal (or whose object is).
bool queryable(const ColliderRec* rec) {
    // The order matters: colliderOf returns null for a child it cannot resolve, and comp must be
    // known to be set before it is followed.
    return rec != nullptr && rec->comp != nullptr && !rec->comp->isBeingRemoved() &&
           !rec->obj->isBeingRemoved();
}

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

// Must run before any Bullet test. It syncs only when something was marked dirty or a pose stamp
// was issued since the last query, so a second query straight after the first costs two
// comparisons and a flag test.
void PhysicsWorld::Impl::prepareQuery() {
    const std::uint64_t stamp = GameObject::latestPoseStamp();
    if (queryDirty || stamp != queryPoseStamp) {
        sync(true);
        // Read again rather than reusing stamp: a pose written during the sync would otherwise
        // look like a new change to the next query.
        queryPoseStamp = GameObject::latestPoseStamp();
        queryDirty = false;
    }
    // Comes after the sync because the boxes are computed from the poses it hands over. The broad
    // phase picks candidates by these boxes, so a stale one could hide a moved collider.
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

    // A radius of 0 is accepted and raised to kMinExtent, so a point query still has a shape with
    // some size.
    btSphereShape sphere(std::max(radius, kMinExtent));
    // The probe is never added to the world; contactTest takes it from outside, so it forms no
    // lasting pair and lives only for this call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        QueryTriggers triggers = QueryTriggers::Include;
        std::vector<ColliderRec*> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            // Closest-point queries also report shapes that are merely near.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the probe as either side, so the other side and its child index have
            // to be picked together.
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

    // Bullet reports a collider once per contact point. Sorting by id puts the repeats next to
    // each other, which unique needs, and also gives the promised order.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
    cb.hits.erase(std::unique(cb.hits.begin(), cb.hits.end()), cb.hits.end());
    std::vector<Collider*> out;
    out.reserve(cb.hits.size());
    for (ColliderRec* r : cb.hits) out.push_back(r->comp);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, QueryTriggers triggers,
                                                LayerMask layers) {
    if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance) || maxDistance < 0) {
        log::error("raycast: invalid origin, direction or distance");
        return std::nullopt;
    }
    const float len = glm::length(direction);
    // Too short to give a direction, and dividing by it would blow up; this counts as a miss and
    // is not logged.
    if (len < 1e-12f) return std::nullopt;
    Impl& m = *impl_;
    m.prepareQuery();
    // Bullet needs a finite end point. With direction (0, 0, -5) and maxDistance 10 the ray ends
    // 10 units away, not 50, because the direction is normalised below.
    const float reach = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = bt(origin);
    const btVector3 to = bt(origin + direction / len * reach);

    struct Callback : btCollisionWorld::RayResultCallback {
        QueryTriggers triggers = QueryTriggers::Include;
        LayerMask layers = kAllLayers;
        ColliderRec* hit = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers,
                                layers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound, Bullet passes the child's index in m_triangleIndex. With -1,
            // colliderOf can still name the collider of a body that has just one.
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = colliderOf(r.m_collisionObject, child);
            // Returning the fraction unchanged keeps the ray at its present length, so a refused
            // collider does not hide one behind it.
            if (!queryable(rec)) return m_closestHitFraction;
            // Hits arrive in no particular order, so only a nearer one replaces the last. The
            // fraction starts at 1, the full reach.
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
    cb.layers = layers;
    m.world.rayTest(from, to, cb);
    if (cb.hit == nullptr) return std::nullopt;
    RaycastHit out;
    out.collider = cb.hit->comp;
    out.rigidBody = cb.hit->owner != nullptr ? cb.hit->owner->comp : nullptr;
    // The fraction is relative to reach, not maxDistance: a reach of 50 and a fraction of 0.25
    // give 12.5.
    out.distance = reach * cb.m_closestHitFraction;
    out.point = origin + direction / len * out.distance;
    // A zero normal is passed on as it is, since normalising it would divide by zero.
    const btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
    out.normal = vec(n);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   QueryTriggers triggers, LayerMask layers) {
    // Unlike overlapSphere, a radius of 0 is refused here. An infinite maxDistance passes and is
    // cut to kMaxRayLength below.
    if (!isFinite(origin) || !isFinite(direction) || !std::isfinite(radius) || radius <= 0 ||
        std::isnan(maxDistance) || maxDistance < 0) {
        log::error("sphereCast: invalid origin, radius, direction or distance");
        return std::nullopt;
    }
    const float len = glm::length(direction);
    if (len < 1e-12f) return std::nullopt;
    Impl& m = *impl_;
    m.prepareQuery();
    const float reach = std::min(maxDistance, kMaxRayLength);
    const Vec3 dir = direction / len;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), bt(origin));
    const btTransform to(btQuaternion::getIdentity(), bt(origin + dir * reach));

    // What the sphere overlaps where it starts is left out, so that a sweep out of a shape
    // finds the next one rather than a hit at distance 0 (or none: Bullet's sweeps do either).
    std::vector<const btCollisionObject*> inside;
    {
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(from);
        struct Overlaps : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* probe = nullptr;
            QueryTriggers triggers = QueryTriggers::Include;
            LayerMask layers = kAllLayers;
            std::vector<const btCollisionObject*>* out = nullptr;
            // Uses the same filter as the sweep below: an object refused there cannot be hit, so
            // it need not be listed.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                    triggers, layers);
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                     int, const btCollisionObjectWrapper* w1, int, int) override {
                if (cp.getDistance() > 0) return 0;
                const btCollisionObject* other = w0->getCollisionObject() == probe
                                                     ? w1->getCollisionObject()
                                                     : w0->getCollisionObject();
                // An object with several contact points is listed several times, which does no
                // harm as the list is only searched.
                out->push_back(other);
                return 0;
            }
        } overlaps;
        overlaps.probe = &probe;
        overlaps.triggers = triggers;
        overlaps.layers = layers;
        overlaps.out = &inside;
        m.world.contactTest(&probe, overlaps);
    }

    struct Callback : btCollisionWorld::ConvexResultCallback {
        QueryTriggers triggers = QueryTriggers::Include;
        LayerMask layers = kAllLayers;
        const std::vector<const btCollisionObject*>* inside = nullptr;
        ColliderRec* hit = nullptr;
        btVector3 point{0, 0, 0};
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers,
                                layers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorld) override {
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            // Tested before the fraction is touched; otherwise a hit at the start would shorten
            // the sweep to nothing and hide what lies further on.
            if (std::find(inside->begin(), inside->end(), r.m_hitCollisionObject) != inside->end())
                return m_closestHitFraction;
            ColliderRec* rec = colliderOf(r.m_hitCollisionObject, child);
            if (!queryable(rec)) return m_closestHitFraction;
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                hit = rec;
                // Already in world space despite its name, unlike the normal, which may still need
                // turning by the object's rotation.
                point = r.m_hitPointLocal;
                normal = normalInWorld ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    } cb;
    cb.triggers = triggers;
    cb.layers = layers;
    cb.inside = &inside;
    m.world.convexSweepTest(&sphere, from, to, cb);
    if (cb.hit == nullptr) return std::nullopt;
    RaycastHit out;
    out.collider = cb.hit->comp;
    out.rigidBody = cb.hit->owner != nullptr ? cb.hit->owner->comp : nullptr;
    // This is how far the sphere's centre travels, so the touching point is not origin + dir *
    // distance as in raycast and is taken from Bullet instead.
    out.distance = reach * cb.m_closestHitFraction;
    out.point = vec(cb.point);
    const btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
    out.normal = vec(n);
    return out;
}

}  // namespace jb
