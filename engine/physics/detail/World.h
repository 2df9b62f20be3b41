#pragma once
// Internal to the physics module: the world's state. The work is split by concern:
//   Tracking.cpp  records joining and leaving, and the queues of what changed;
//   Sync.cpp      bringing Bullet up to date with the queued changes before a step or query;
//   Step.cpp      waking and stirring, and writing simulated poses back after a step;
//   Contacts.cpp  touching pairs diffed into events and delivered;
//   Queries.cpp   sphere and ray queries;
//   Shapes.cpp    building and sharing Bullet shapes.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Pairs.h"
#include "engine/physics/detail/Records.h"
#include "engine/scene/Collision.h"

namespace jb {

using namespace physics_detail;

struct PhysicsWorld::Impl {
    Impl(Engine& e, const PhysicsWorldDesc& desc) : engine(e), config(constructionInfo(desc)) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        filter.layers = &layers;
    }
    ~Impl() {
        for (auto& c : colliders)
            if (c->inWorld) world.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->rb.get());
    }

    static btDefaultCollisionConstructionInfo constructionInfo(const PhysicsWorldDesc& desc) {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = std::max(1, desc.manifoldPoolSize);
        info.m_defaultMaxCollisionAlgorithmPoolSize = std::max(1, desc.algorithmPoolSize);
        return info;
    }

    Engine& engine;
    LayerMatrix layers;  // before the filter and dispatcher that point at it
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderRec>> colliders;           // sorted by id
    std::vector<std::unique_ptr<BodyRec>> bodies;                  // sorted by id
    std::unordered_map<const GameObject*, BodyRec*> bodyByObject;  // look-up only
    std::uint64_t nextColliderId = 1;
    std::uint64_t nextBodyId = 1;
    std::uint32_t syncPass = 0;
    bool aabbsStale = false;
    bool syncing = false;

    // What changed since the last sync: the sync looks at these and at nothing else.
    std::vector<ObjectNode*> movedNodes;  // objects that told of a change
    std::vector<ColliderRec*> changedColliders;
    std::vector<BodyRec*> changedBodies;
    std::vector<BodyRec*> dirtyBodies;  // to be rebuilt at the end of the sync
    std::vector<ColliderRec*> departedColliders;
    std::vector<BodyRec*> departedBodies;
    std::vector<std::unique_ptr<ObjectNode>> nodes;
    std::size_t nodesAtSweep = 0;
    /// Watched objects that had a contact or trigger receiver when last looked at; with none,
    /// no pair is tracked.
    int heardNodes = 0;
    std::vector<std::pair<PairKey, PairState>> pairs;  // sorted by key
    // Shapes replaced during a sync stay alive until it ends: compounds may still point at them.
    std::vector<std::shared_ptr<btCollisionShape>> retired;

    // Colliders with the same built shape (kind, dimensions, scale) share one Bullet shape, as
    // hand-written Bullet code does: thousands of identical crates then touch one shape's
    // memory instead of thousands.
    struct ShapeKey {
        int kind;
        std::uint32_t dims[4];
        auto operator<=>(const ShapeKey&) const = default;
    };
    std::map<ShapeKey, std::weak_ptr<btCollisionShape>> shapeCache;
    std::map<ShapeKey, float> shapeVolumes;

    std::shared_ptr<btCollisionShape> sharedShape(const ColliderShape& s, const Vec3& scale,
                                                  float& volume);
    // Static objects marked active until the end of the next step.
    std::vector<ColliderRec*> stirred;
    // Dynamic bodies in the world that were asleep or about to fall asleep after the last step.
    // Only a step puts a body to sleep, so until the next one these are the only bodies a sweep
    // can wake: with a handful of them, a moving object looks at them instead of querying the
    // broad phase, whose cost grows with the crowd around it.
    std::vector<BodyRec*> drowsy;
    // Buffers reused from step to step.
    std::vector<BodyRec*> written, rebuilt;

    // --- Sleep ----------------------------------------------------------------------------------

    /// Wakes the sleeping bodies whose bounds overlap the box (grown a little, so that a body
    /// resting against it counts).
    void wakeIn(const btVector3& min, const btVector3& max);

    /// Whether a sweep would wake the object: a dynamic body that is not fully awake.
    static bool wakeable(const btCollisionObject& o) {
        const int state = o.getActivationState();
        return !o.isStaticOrKinematicObject() && state != ACTIVE_TAG &&
               state != DISABLE_DEACTIVATION;
    }

    /// Wakes what an object in the world may be touching or supporting.
    void wakeAround(const btCollisionObject& o);

    /// Moves an object in the world and wakes the sleeping bodies in the box it swept.
    void moveAndWake(btCollisionObject& o, bool solid);

    /// A static object that was added or moved is active until the end of the next step, so
    /// that its pairs with sleeping bodies are evaluated again (finding new overlaps and ends).
    void stir(ColliderRec& c);

    void settleStirred();

    // --- Registration (called from component callbacks, possibly inside event dispatch) -----

    ColliderRec* findCollider(std::uint64_t id);

    void attachCollider(Collider& c);

    void detachCollider(Collider& c);

    // --- Change tracking ------------------------------------------------------------------------

    ObjectNode& nodeOf(GameObject& o);

    /// Watches the ancestors, so that moving any of them is heard. Every watched object's
    /// ancestors are watched, except right after a watched object was moved under an unwatched
    /// one; that move queued it, and the sync watches its new ancestors.
    void watchAncestors(GameObject& o);

    void refreshHeard(ObjectNode& n, const GameObject& o);

    void queue(ObjectNode& n);
    void queue(ColliderRec& c);
    void queue(BodyRec& b);

    /// Queues every record of a queued object and of its descendants. Unwatched objects have
    /// no records below them.
    void visit(GameObject& o, std::uint32_t pass, bool reparented = false);

    /// A body joined or left at o: the colliders at and below it look their owner up again.
    void ownersChangedBelow(GameObject& o);

    static void setOwner(ColliderRec& c, BodyRec* b);

    /// Forgets the nodes of objects that are gone (their records left before).
    void sweepNodes();

    void attachBody(RigidBody& b);

    void detachBody(RigidBody& b);

    // --- Sync: the only place (besides the step itself) that changes Bullet's state ----------

    /// Brings Bullet up to date with what changed since the last sync. A query needs the
    /// colliders and poses only: body parameters and motion set by game code wait for the step
    /// (those bodies stay queued).
    void sync(bool forQuery = false);

    /// A body's parameters, then (unless it is to be rebuilt, which takes both from its object
    /// and component) the pose moved by game code and the motion set by it.
    void syncBody(BodyRec& b, std::uint32_t pass, bool forQuery);

    /// Marks a body for rebuilding at the end of the sync.
    void markDirty(BodyRec& b);

    /// Takes an object in the world out of the broad phase and puts it back, so that its pairs
    /// are formed again under its current filter word and the current matrix.
    void rejoin(ColliderRec& c);
    void rejoin(BodyRec& b);

    /// The layer of an object in the world changed: it rejoins under the new word.
    template <class Rec>
    void refreshWord(Rec& r, btCollisionObject& o, int now) {
        if (r.word == now) return;
        r.word = now;
        o.setUserIndex(now);
        rejoin(r);
    }

    // What an object supported or held in place may have fallen asleep against it: wake it.
    void removeOwnObject(ColliderRec& c);

    void removeBodyFromWorld(BodyRec& b);

    template <class Rec>
    static void eraseById(std::vector<std::unique_ptr<Rec>>& v, const Rec* r,
                          std::vector<std::shared_ptr<btCollisionShape>>& retired) {
        auto it = std::lower_bound(v.begin(), v.end(), r->id,
                                   [](const auto& x, std::uint64_t id) { return x->id < id; });
        if (it == v.end() || it->get() != r) return;
        if constexpr (std::is_same_v<Rec, ColliderRec>) {
            if ((*it)->shape) retired.push_back(std::move((*it)->shape));
        } else {
            if ((*it)->compound) retired.push_back(std::move((*it)->compound));
        }
        v.erase(it);
    }

    void purgeDeparted();

    static void refuse(RigidBody& rb, RigidBody::Field<float>& field, float last, const char* name,
                       bool ok);

    /// Brings a body's parameters up to date; the common case (nothing changed: the kept
    /// values are valid ones) is decided here.
    void checkBody(BodyRec& b);

    [[gnu::noinline]] void updateBody(BodyRec& b);

    void applyGravityFlag(BodyRec& b);

    BodyRec* findOwner(const GameObject& o) const;

    btTransform relativeFrame(const ColliderRec& c, const BodyRec& b) const;

    /// Brings a collider up to date. The common case (same fields, same kind, not moved by game
    /// code) is decided here; everything else is left to updateCollider.
    void checkCollider(ColliderRec& c);

    [[gnu::noinline]] void updateCollider(ColliderRec& c, bool ownersMayChange,
                                          std::uint64_t version, bool movedWithBody);

    static btTransform childTransform(const BodyRec& b, const ColliderRec& c);

    void addOwnObject(ColliderRec& c);

    void rebuildDirtyBodies();

    void rebuildBody(BodyRec& b);

    /// Hands a pose set by game code to the body (a teleport for a dynamic body).
    void pushBodyPose(BodyRec& b);

    [[gnu::noinline]] void teleport(BodyRec& b, std::uint64_t v);

    /// Hands velocities and forces set by game code to the body.
    static void applyMotion(BodyRec& b);

    // --- After the simulation -----------------------------------------------------------------

    /// Writes a simulated body's pose to its object (velocities are read from the body). The
    /// body's own records need not hear of it: only an object with children is told.
    static void writePose(BodyRec& b);

    void writeBack();

    /// Compound children move with their body; trigger colliders of bodies are objects of
    /// their own and follow here.
    void moveCarried(BodyRec& b);

    // --- Contacts and triggers ------------------------------------------------------------

    struct Touch {
        PairKey key;
        ColliderRec* a;
        ColliderRec* b;
        float distance;
        btVector3 point;
        btVector3 normal;  // from b towards a
    };

    /// The touching pairs of this step, sorted by key, one (the deepest point) per pair.
    std::vector<Touch> touchBuf;
    std::vector<std::pair<PairKey, PairState>> nextPairs;
    std::vector<Event> endBuf, otherBuf;

    /// True when some component on the collider's object, or on its body's object, overrides
    /// a contact or trigger callback. A pair neither side can hear of is not tracked: a
    /// receiver added during a contact hears it start at the next step.
    static bool heard(const ColliderRec& c);

    /// Whether any collider behind a Bullet object can hear of its pairs (checked once per
    /// manifold, before its points are looked at).
    static bool heardAny(const btCollisionObject* o);

    std::vector<Touch>& gatherTouches();

    static Vec3 velocityOf(const ColliderRec& c);

    static PairState stateOf(const Touch& t);

    /// Diffs this step's touches against the remembered pairs (both sorted by key) and
    /// delivers the events: every end first, then starts and lastings, in key order.
    void reportContacts();

    /// Ends every pair of a collider at once (its object is being removed).
    void endPairsNow(std::uint64_t id);

    static bool receives(const GameObject* o);

    static void deliverTo(GameObject* o, const Event& e, const Collision& col, GameObject& other);

    /// Whether any component of the object would hear the event (the common case in a big
    /// scene is no: nothing is built for such a side).
    static bool hasReceiver(const GameObject* o, std::uint32_t bit);

    static void deliverSide(const Event& e, bool sideA);

    static void deliver(const Event& e);

    // --- Queries ------------------------------------------------------------------------

    // A query brings the world up to date only when something could have changed since the
    // last one: an object moved (the scene's pose stamp moved on), a collider or body joined or
    // left, or a step ran. Edits of shape fields alone are picked up by the next step.
    std::uint64_t queryPoseStamp = 0;
    bool queryDirty = true;

    void prepareQuery();
};

}  // namespace jb
