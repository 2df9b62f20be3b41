#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace physics_detail {

// A manifold point counts as a touch only this close (m). Bullet keeps points up to its
// breaking threshold (0.02 m) apart, which would report near misses as contacts.
constexpr float kTouchDistance = 0.01f;
// Smallest half extent or radius a shape is built with, so zero sizes stay well defined.
constexpr float kMinExtent = 1e-4f;
// Longest ray traced; an infinite maxDistance is cut to it.
constexpr float kMaxRayLength = 1e5f;

struct BodyRec;

/// What a Bullet collision object's user pointer points at.
struct Owner {
    enum class Kind { Collider, Body };
    explicit Owner(Kind k) : kind(k) {}
    Kind kind;
};

// The records are cache-line aligned, with what every sync reads in the first line (the
// collider's shape in the second), and come from pools of contiguous blocks: with thousands of
// bodies the per-step passes are bound by memory traffic, not by arithmetic, and records made
// one after another then lie one after another.

/// Fixed-size blocks for one record type, carved from 256-record chunks; freed blocks are
/// reused first. Used through the records' own operator new and delete.
template <std::size_t Size, std::size_t Align>
class RecordPool {
public:
    static void* allocate() {
        RecordPool& p = instance();
        std::lock_guard<std::mutex> lock(p.mutex_);
        if (p.free_ != nullptr) {
            Free* f = p.free_;
            p.free_ = f->next;
            return f;
        }
        if (p.used_ == kChunk) {
            p.chunks_.emplace_back(new (std::align_val_t{Align}) Block[kChunk]);
            p.used_ = 0;
        }
        return &p.chunks_.back()[p.used_++];
    }
    static void release(void* block) {
        RecordPool& p = instance();
        std::lock_guard<std::mutex> lock(p.mutex_);
        auto* f = static_cast<Free*>(block);
        f->next = p.free_;
        p.free_ = f;
    }

private:
    static constexpr std::size_t kChunk = 256;
    struct alignas(Align) Block {
        unsigned char bytes[Size];
    };
    struct Free {
        Free* next;
    };
    struct ChunkDelete {
        void operator()(Block* b) const { ::operator delete[](b, std::align_val_t{Align}); }
    };
    // Never destroyed: records may be freed by worlds that outlive static destruction.
    static RecordPool& instance() {
        static RecordPool* pool = new RecordPool;
        return *pool;
    }
    std::mutex mutex_;
    std::vector<std::unique_ptr<Block[], ChunkDelete>> chunks_;
    std::size_t used_ = kChunk;
    Free* free_ = nullptr;
};

/// Gives a record type pooled storage.
template <class T>
struct Pooled {
    static void* operator new(std::size_t size) {
        static_assert(sizeof(T) % alignof(T) == 0);
        (void)size;
        return RecordPool<sizeof(T), alignof(T)>::allocate();
    }
    static void operator delete(void* p) { RecordPool<sizeof(T), alignof(T)>::release(p); }
};

struct ObjectNode;

/// A collider taking part in the world (or just left it: comp is null until the next sync).
struct alignas(64) ColliderRec : Owner, Pooled<ColliderRec> {
    ColliderRec() : Owner(Kind::Collider) {}
    /// Waiting in the world's queue of changed colliders, or of departed ones.
    bool queued = false;
    bool departing = false;
    /// A body may have joined or left above it: its owner is looked up again.
    bool ownerCheck = false;
    bool hasShape = false;
    bool forceRebuild = false;
    bool builtTrigger = false;
    /// The own object is in the world (static and trigger colliders).
    bool inWorld = false;
    /// The own object is marked active until the end of the next step (it was added or moved),
    /// so that its pairs with sleeping bodies are evaluated again.
    bool stirred = false;
    int word = -1;  // the own object's filter word
    Collider* comp = nullptr;
    GameObject* obj = nullptr;
    BodyRec* owner = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    ObjectNode* node = nullptr;
    const GameObject* parent = nullptr;
    std::uint64_t poseVersion = ~0ull;
    std::uint64_t id = 0;
    /// The shape as built; also the last valid values, put back when a field goes bad.
    ColliderShape built;

    Vec3 builtScale{1};
    float volume = 0;
    Ref<GameObject> objRef;
    std::shared_ptr<btCollisionShape> shape;  // shared by colliders of the same built shape
    /// Static and trigger colliders are objects of their own; a solid collider of a body is a
    /// child (childIndex) of the body's compound, at `rel` from the body's object.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;
    btTransform rel = btTransform::getIdentity();
};

struct alignas(64) BodyRec : Owner, Pooled<BodyRec> {
    BodyRec() : Owner(Kind::Body) {}
    /// Waiting in the world's queue of changed bodies.
    bool queued = false;
    bool inWorld = false;
    bool dirty = false;
    /// The body uses its only collider's shape directly instead of the compound (the child
    /// sits at the centre of mass, unturned): one less level of dispatch per pair.
    bool direct = false;
    /// The body was awake after the last step (its pose and velocity were written back).
    bool awake = true;
    // Parameters as built (validated).
    bool kinematic = false, gravity = true, freeze = false;
    /// The centre of mass is the object's origin.
    bool centred = true;
    int word = -1;  // the body's filter word
    RigidBody* comp = nullptr;
    GameObject* obj = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    ObjectNode* node = nullptr;
    std::unique_ptr<btRigidBody> rb;
    const GameObject* parent = nullptr;
    /// The object's pose version as the body last saw it, and as the write-back left it.
    std::uint64_t poseVersion = ~0ull;
    std::uint64_t writtenVersion = ~0ull;

    float mass = 1, drag = 0, angularDrag = 0.05f;
    std::uint32_t syncPass = 0;  // the last sync that looked at the body
    int depth = 0;
    btVector3 com{0, 0, 0};  // centre of mass in the object's frame (world units)
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRec*> children;  // in compound order
    /// Every collider the body owns (solid ones and its triggers), in no order.
    std::vector<ColliderRec*> members;
};

/// What the world knows of an object that carries colliders or a body, or is an ancestor of
/// one: the object tells it of every change (see ObjectWatcher), and a queued node has its
/// records and those of its descendants looked at in the next sync.
struct ObjectNode final : ObjectWatcher {
    PhysicsWorld::Impl* world = nullptr;
    Ref<GameObject> ref;
    std::vector<ColliderRec*> colliders;  // the object's own
    BodyRec* body = nullptr;
    bool queued = false;
    /// The object had a contact or trigger receiver when last looked at.
    bool heard = false;
    std::uint32_t visited = 0;  // the last sync pass that walked it
    void objectChanged(GameObject& o) override;
};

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

/// Keeps a body's current velocities in its component when it leaves the world.
void keepVelocities(RigidBody& b);

/// Private access to the components' physics state.
struct Access {
    static std::uint64_t& id(Collider& c) { return c.physicsId_; }
    static ColliderRec*& rec(Collider& c) { return c.rec_; }
    static BodyRec*& rec(RigidBody& b) { return b.rec_; }
    static Vec3& velocity(RigidBody& b) { return b.velocity_; }
    static Vec3& angularVelocity(RigidBody& b) { return b.angularVelocity_; }
    static Vec3& pendingForce(RigidBody& b) { return b.pendingForce_; }
    static bool& velocityDirty(RigidBody& b) { return b.velocityDirty_; }
    static bool& angularDirty(RigidBody& b) { return b.angularDirty_; }
};

void keepVelocities(RigidBody& b) {
    Access::velocity(b) = b.velocity();
    Access::angularVelocity(b) = b.angularVelocity();
}

namespace {

btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

btTransform poseOf(const GameObject& o) {
    return btTransform(bt(o.rotation()), bt(o.position()));
}

bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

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

bool nearlyEqual(const btTransform& a, const btTransform& b) {
    const float kEps = 1e-6f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

/// Builds a Bullet shape in world units (scale applied); returns its volume in `volume`.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, const Vec3& scale,
                                            float& volume) {
    const Vec3 sc = glm::abs(scale);
    constexpr float kPi = 3.14159265358979f;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(s.size) * sc * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(bt(half));
            const float minHalf = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(box->getMargin(), minHalf * 0.5f));
            volume = 8 * half.x * half.y * half.z;
            return box;
        }
        case ColliderShape::Kind::Sphere: {
            const float r = std::max(s.radius * std::max({sc.x, sc.y, sc.z}), kMinExtent);
            volume = 4.0f / 3.0f * kPi * r * r * r;
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Kind::Capsule: {
            const int a = std::clamp(s.direction, 0, 2);
            const float axisScale = sc[a];
            const float sideScale = std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]);
            const float r = std::max(s.radius * sideScale, kMinExtent);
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

/// World frame of a collider's shape: its centre (scaled with the object) and the object's
/// rotation.
btTransform colliderFrame(const GameObject& o, const ColliderShape& s) {
    return btTransform(bt(o.rotation()), bt(o.transformPoint(s.center)));
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

/// One side of a pair as the pair rule sees it.
struct Side {
    const ColliderRec* collider = nullptr;  // null for a body's compound
    const BodyRec* body = nullptr;
    const GameObject* obj = nullptr;
    bool trigger = false;
    bool valid = false;
};

Side sideOf(const btCollisionObject* o) {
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
bool pairReports(const Side& a, const Side& b) {
    if (!a.valid || !b.valid) return false;
    if (a.body != nullptr && a.body == b.body) return false;
    if (a.body == nullptr && b.body == nullptr && a.obj == b.obj) return false;
    // Scenery and zones without a body never move by simulation, and pairs among them (a
    // waypoint zone resting on the ground) would cost narrow-phase work every step for nothing.
    return a.body != nullptr || b.body != nullptr;
}

Side sideOf(const ColliderRec& c) {
    Side s;
    s.collider = &c;
    s.body = c.owner;
    s.obj = c.obj;
    s.trigger = c.builtTrigger;
    s.valid = c.comp != nullptr;
    return s;
}

/// The collider a Bullet object (and compound child index) stands for.
ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) {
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

int filterWord(int layer, bool hasBody, bool bodyObject) {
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

/// Wakes every sleeping dynamic body whose bounds overlap a box.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!o->isStaticOrKinematicObject() && o->getActivationState() != ACTIVE_TAG &&
            o->getActivationState() != DISABLE_DEACTIVATION)
            o->activate(true);
        return true;
    }
};

/// Grows a box to include another.
void unite(btVector3& min, btVector3& max, const btVector3& omin, const btVector3& omax) {
    min.setMin(omin);
    max.setMax(omax);
}

bool queryAccepts(const btCollisionObject* o, QueryTriggers triggers) {
    Side s = sideOf(o);
    if (!s.valid) return false;
    return !(s.trigger && triggers == QueryTriggers::Ignore);
}

/// Queries leave out colliders that are marked for removal (or whose object is).
bool queryable(const ColliderRec* rec) {
    return rec != nullptr && rec->comp != nullptr && !rec->comp->isBeingRemoved() &&
           !rec->obj->isBeingRemoved();
}

}  // namespace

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

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e) : engine(e) {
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
                                                  float& volume) {
        auto bits = [](float f) {
            std::uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        const Vec3 sc = glm::abs(scale);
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
                key.dims[2] = static_cast<std::uint32_t>(a);
                break;
            }
        }
        auto it = shapeCache.find(key);
        if (it != shapeCache.end()) {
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
    // Static objects marked active until the end of the next step.
    std::vector<ColliderRec*> stirred;
    // Buffers reused from step to step.
    std::vector<BodyRec*> written, rebuilt;

    // --- Sleep ----------------------------------------------------------------------------------

    /// Wakes the sleeping bodies whose bounds overlap the box (grown a little, so that a body
    /// resting against it counts).
    void wakeIn(const btVector3& min, const btVector3& max) {
        const btVector3 pad(0.01f, 0.01f, 0.01f);
        WakeCallback cb;
        broadphase.aabbTest(min - pad, max + pad, cb);
    }

    /// Wakes what an object in the world may be touching or supporting.
    void wakeAround(const btCollisionObject& o) {
        if (const btBroadphaseProxy* p = o.getBroadphaseHandle())
            wakeIn(p->m_aabbMin, p->m_aabbMax);
    }

    /// Moves an object in the world and wakes the sleeping bodies in the box it swept.
    void moveAndWake(btCollisionObject& o, bool solid) {
        const btBroadphaseProxy* p = o.getBroadphaseHandle();
        if (p == nullptr) return;
        btVector3 min = p->m_aabbMin, max = p->m_aabbMax;
        world.updateSingleAabb(&o);
        if (!solid) return;
        unite(min, max, p->m_aabbMin, p->m_aabbMax);
        wakeIn(min, max);
    }

    /// A static object that was added or moved is active until the end of the next step, so
    /// that its pairs with sleeping bodies are evaluated again (finding new overlaps and ends).
    void stir(ColliderRec& c) {
        if (!c.object) return;
        c.object->setActivationState(ACTIVE_TAG);
        if (c.stirred) return;
        c.stirred = true;
        stirred.push_back(&c);
    }

    void settleStirred() {
        for (ColliderRec* c : stirred) {
            c->stirred = false;
            if (c->object) c->object->forceActivationState(ISLAND_SLEEPING);
        }
        stirred.clear();
    }

    // --- Registration (called from component callbacks, possibly inside event dispatch) -----

    ColliderRec* findCollider(std::uint64_t id) {
        auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                                   [](const auto& r, std::uint64_t v) { return r->id < v; });
        return it != colliders.end() && (*it)->id == id ? it->get() : nullptr;
    }

    void attachCollider(Collider& c) {
        if (Access::rec(c) != nullptr) return;
        std::uint64_t& id = Access::id(c);
        if (id == 0) id = nextColliderId++;
        ColliderRec* rec = findCollider(id);
        if (rec == nullptr) {
            auto fresh = std::make_unique<ColliderRec>();
            fresh->id = id;
            rec = fresh.get();
            auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                                       [](const auto& r, std::uint64_t v) { return r->id < v; });
            colliders.insert(it, std::move(fresh));
        }
        rec->comp = &c;
        rec->obj = &c.gameObject();
        rec->world = this;
        rec->objRef = Ref<GameObject>(rec->obj);
        rec->poseVersion = ~0ull;  // re-check everything
        rec->ownerCheck = true;
        Access::rec(c) = rec;
        if (rec->node == nullptr) {
            rec->node = &nodeOf(*rec->obj);
            rec->node->colliders.push_back(rec);
        }
        watchAncestors(*rec->obj);
        refreshHeard(*rec->node, *rec->obj);
        queue(*rec);
    }

    void detachCollider(Collider& c) {
        ColliderRec* rec = Access::rec(c);
        if (rec == nullptr) return;
        rec->comp = nullptr;
        Access::rec(c) = nullptr;
        if (!rec->departing) {
            rec->departing = true;
            departedColliders.push_back(rec);
        }
        if (c.gameObject().isBeingRemoved()) endPairsNow(rec->id);
    }

    // --- Change tracking ------------------------------------------------------------------------

    ObjectNode& nodeOf(GameObject& o) {
        if (ObjectWatcher* w = o.watcher()) return *static_cast<ObjectNode*>(w);
        auto fresh = std::make_unique<ObjectNode>();
        fresh->world = this;
        fresh->ref = Ref<GameObject>(&o);
        ObjectNode& n = *fresh;
        nodes.push_back(std::move(fresh));
        o.setWatcher(&n);
        return n;
    }

    /// Watches the ancestors, so that moving any of them is heard. Every watched object's
    /// ancestors are watched, except right after a watched object was moved under an unwatched
    /// one; that move queued it, and the sync watches its new ancestors.
    void watchAncestors(GameObject& o) {
        for (GameObject* p = o.parent(); p != nullptr && p->watcher() == nullptr; p = p->parent())
            nodeOf(*p);
    }

    void refreshHeard(ObjectNode& n, const GameObject& o) {
        const bool h = o.hasPhysicsReceivers();
        if (h == n.heard) return;
        n.heard = h;
        heardNodes += h ? 1 : -1;
    }

    void queue(ObjectNode& n) {
        if (n.queued) return;
        n.queued = true;
        movedNodes.push_back(&n);
    }
    void queue(ColliderRec& c) {
        if (c.queued) return;
        c.queued = true;
        changedColliders.push_back(&c);
    }
    void queue(BodyRec& b) {
        if (b.queued) return;
        b.queued = true;
        changedBodies.push_back(&b);
    }

    /// Queues every record of a queued object and of its descendants. Unwatched objects have
    /// no records below them.
    void visit(GameObject& o, std::uint32_t pass) {
        ObjectWatcher* w = o.watcher();
        if (w == nullptr) return;
        auto& n = *static_cast<ObjectNode*>(w);
        if (n.visited == pass) return;
        n.visited = pass;
        refreshHeard(n, o);
        for (ColliderRec* c : n.colliders) queue(*c);
        if (n.body != nullptr) queue(*n.body);
        for (const auto& child : o.children()) visit(*child, pass);
    }

    /// A body joined or left at o: the colliders at and below it look their owner up again.
    void ownersChangedBelow(GameObject& o) {
        ObjectWatcher* w = o.watcher();
        if (w == nullptr) return;
        for (ColliderRec* c : static_cast<ObjectNode*>(w)->colliders) {
            c->ownerCheck = true;
            queue(*c);
        }
        for (const auto& child : o.children()) ownersChangedBelow(*child);
    }

    static void setOwner(ColliderRec& c, BodyRec* b) {
        if (c.owner == b) return;
        if (c.owner != nullptr) {
            auto& m = c.owner->members;
            auto it = std::find(m.begin(), m.end(), &c);
            if (it != m.end()) {
                *it = m.back();
                m.pop_back();
            }
        }
        c.owner = b;
        if (b != nullptr) b->members.push_back(&c);
    }

    /// Forgets the nodes of objects that are gone (their records left before).
    void sweepNodes() {
        if (nodes.size() < 2 * nodesAtSweep + 256) return;
        std::erase_if(nodes, [&](const std::unique_ptr<ObjectNode>& n) {
            if (n->ref.get() != nullptr || !n->colliders.empty() || n->body != nullptr || n->queued)
                return false;
            if (n->heard) --heardNodes;
            return true;
        });
        nodesAtSweep = nodes.size();
    }

    void attachBody(RigidBody& b) {
        if (Access::rec(b) != nullptr) return;
        GameObject& o = b.gameObject();
        if (bodyByObject.count(&o) != 0) {
            log::warning("A second RigidBody on " + o.path() + " is ignored");
            return;
        }
        auto rec = std::make_unique<BodyRec>();
        rec->id = nextBodyId++;
        rec->comp = &b;
        rec->obj = &o;
        rec->world = this;
        rec->node = &nodeOf(o);
        rec->node->body = rec.get();
        Access::rec(b) = rec.get();
        bodyByObject[&o] = rec.get();
        markDirty(*rec);
        watchAncestors(o);
        refreshHeard(*rec->node, o);
        bodies.push_back(std::move(rec));
        ownersChangedBelow(o);
    }

    void detachBody(RigidBody& b) {
        BodyRec* rec = Access::rec(b);
        if (rec == nullptr) return;
        keepVelocities(b);
        rec->comp = nullptr;
        departedBodies.push_back(rec);
        if (rec->node->body == rec) rec->node->body = nullptr;
        bodyByObject.erase(rec->obj);
        Access::rec(b) = nullptr;
        ownersChangedBelow(*rec->obj);
    }

    // --- Sync: the only place (besides the step itself) that changes Bullet's state ----------

    /// Brings Bullet up to date with what changed since the last sync. A query needs the
    /// colliders and poses only: body parameters and motion set by game code wait for the step
    /// (those bodies stay queued).
    void sync(bool forQuery = false) {
        if (syncing) return;
        syncing = true;
        if (!departedColliders.empty() || !departedBodies.empty()) purgeDeparted();
        const std::uint32_t pass = ++syncPass;
        // Nothing adds to the moved nodes while they are walked.
        for (ObjectNode* n : movedNodes) {
            n->queued = false;
            GameObject* o = n->ref.get();
            if (o == nullptr) continue;
            watchAncestors(*o);
            visit(*o, pass);
        }
        movedNodes.clear();
        // In creation order, as Bullet is told of new and changed objects; a body right after
        // its first changed collider.
        auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
        std::sort(changedColliders.begin(), changedColliders.end(), byId);
        for (std::size_t i = 0; i < changedColliders.size(); ++i) {
            ColliderRec& c = *changedColliders[i];
            checkCollider(c);
            c.queued = false;
            if (c.owner != nullptr && c.owner->queued && c.owner->syncPass != pass)
                syncBody(*c.owner, pass, forQuery);
        }
        changedColliders.clear();
        std::sort(changedBodies.begin(), changedBodies.end(), byId);
        for (std::size_t i = 0; i < changedBodies.size(); ++i)
            if (changedBodies[i]->syncPass != pass) syncBody(*changedBodies[i], pass, forQuery);
        if (!forQuery) changedBodies.clear();
        if (!dirtyBodies.empty()) {
            rebuildDirtyBodies();
            if (!forQuery)
                for (BodyRec* b : rebuilt) applyMotion(*b);
        }
        retired.clear();
        sweepNodes();
        syncing = false;
    }

    /// A body's parameters, then (unless it is to be rebuilt, which takes both from its object
    /// and component) the pose moved by game code and the motion set by it.
    void syncBody(BodyRec& b, std::uint32_t pass, bool forQuery) {
        b.syncPass = pass;
        if (!forQuery) b.queued = false;
        if (b.inWorld) refreshWord(b, *b.rb, filterWord(b.obj->layer(), true, false));
        if (!forQuery) checkBody(b);
        if (b.dirty) return;
        pushBodyPose(b);
        if (forQuery) return;
        RigidBody& c = *b.comp;
        if (Access::velocityDirty(c) || Access::angularDirty(c) ||
            Access::pendingForce(c) != Vec3{0})
            applyMotion(b);
    }

    /// Marks a body for rebuilding at the end of the sync.
    void markDirty(BodyRec& b) {
        if (b.dirty) return;
        b.dirty = true;
        dirtyBodies.push_back(&b);
    }

    /// Takes an object in the world out of the broad phase and puts it back, so that its pairs
    /// are formed again under its current filter word and the current matrix.
    void rejoin(ColliderRec& c) {
        world.removeCollisionObject(c.object.get());
        world.addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
        stir(c);
    }
    void rejoin(BodyRec& b) {
        world.removeRigidBody(b.rb.get());
        world.addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        if (b.kinematic)
            b.rb->forceActivationState(DISABLE_DEACTIVATION);
        else
            b.rb->activate(true);
    }

    /// The layer of an object in the world changed: it rejoins under the new word.
    template <class Rec>
    void refreshWord(Rec& r, btCollisionObject& o, int now) {
        if (r.word == now) return;
        r.word = now;
        o.setUserIndex(now);
        rejoin(r);
    }

    // What an object supported or held in place may have fallen asleep against it: wake it.
    void removeOwnObject(ColliderRec& c) {
        if (c.inWorld) {
            if (!c.builtTrigger) wakeAround(*c.object);
            world.removeCollisionObject(c.object.get());
        }
        c.inWorld = false;
    }

    void removeBodyFromWorld(BodyRec& b) {
        if (b.inWorld) {
            wakeAround(*b.rb);
            world.removeRigidBody(b.rb.get());
        }
        b.inWorld = false;
    }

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

    void purgeDeparted() {
        auto gone = [](const auto* r) { return r->comp == nullptr; };
        std::erase_if(stirred, gone);
        std::erase_if(changedColliders, gone);
        for (ColliderRec* c : departedColliders) {
            c->departing = false;
            if (c->comp != nullptr) continue;  // enabled again before the sync
            removeOwnObject(*c);
            if (c->owner != nullptr && !c->builtTrigger) markDirty(*c->owner);
            setOwner(*c, nullptr);
            auto& own = c->node->colliders;
            own.erase(std::find(own.begin(), own.end(), c));
        }
        std::vector<ColliderRec*> leaving;
        leaving.swap(departedColliders);
        for (ColliderRec* c : leaving)
            if (c->comp == nullptr) eraseById(colliders, c, retired);
        if (departedBodies.empty()) return;
        std::erase_if(changedBodies, gone);
        std::erase_if(dirtyBodies, gone);
        for (BodyRec* b : departedBodies) {
            removeBodyFromWorld(*b);
            for (ColliderRec* c : b->members) {
                c->owner = nullptr;
                c->forceRebuild = true;
                queue(*c);
            }
            b->members.clear();
        }
        for (BodyRec* b : departedBodies) eraseById(bodies, b, retired);
        departedBodies.clear();
    }

    static void refuse(RigidBody& rb, RigidBody::Field<float>& field, float last, const char* name,
                       bool ok) {
        if (ok) return;
        char kept[32];
        std::snprintf(kept, sizeof kept, "%g", static_cast<double>(last));
        log::error("RigidBody on " + rb.gameObject().path() + ": invalid " + name +
                   " refused; kept " + kept);
        field = last;
    }

    /// Brings a body's parameters up to date; the common case (nothing changed: the kept
    /// values are valid ones) is decided here.
    void checkBody(BodyRec& b) {
        const RigidBody& c = *b.comp;
        if (b.rb && c.mass == b.mass && c.drag == b.drag && c.angularDrag == b.angularDrag &&
            c.isKinematic == b.kinematic && c.useGravity == b.gravity &&
            c.freezeRotation == b.freeze)
            return;
        updateBody(b);
    }

    [[gnu::noinline]] void updateBody(BodyRec& b) {
        RigidBody& c = *b.comp;
        refuse(c, c.mass, b.mass, "mass", std::isfinite(c.mass) && c.mass > 0);
        refuse(c, c.drag, b.drag, "drag", std::isfinite(c.drag) && c.drag >= 0);
        refuse(c, c.angularDrag, b.angularDrag, "angularDrag",
               std::isfinite(c.angularDrag) && c.angularDrag >= 0);
        if (!b.rb) {
            markDirty(b);
            return;
        }
        if (c.isKinematic != b.kinematic || c.mass != b.mass) {
            markDirty(b);
            return;
        }
        if (c.drag != b.drag || c.angularDrag != b.angularDrag || c.useGravity != b.gravity ||
            c.freezeRotation != b.freeze)
            b.rb->activate(true);
        if (c.drag != b.drag || c.angularDrag != b.angularDrag) {
            b.drag = c.drag;
            b.angularDrag = c.angularDrag;
            b.rb->setDamping(1 - std::exp(-b.drag), 1 - std::exp(-b.angularDrag));
        }
        if (c.useGravity != b.gravity) {
            b.gravity = c.useGravity;
            applyGravityFlag(b);
        }
        if (c.freezeRotation != b.freeze) {
            b.freeze = c.freezeRotation;
            b.rb->setAngularFactor(b.freeze ? 0.0f : 1.0f);
            if (b.freeze) {
                b.rb->setAngularVelocity(btVector3(0, 0, 0));
                Access::angularVelocity(c) = Vec3{0};
            }
        }
    }

    void applyGravityFlag(BodyRec& b) {
        if (b.gravity) {
            b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(world.getGravity());
        } else {
            b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }

    BodyRec* findOwner(const GameObject& o) const {
        for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
            auto it = bodyByObject.find(p);
            if (it != bodyByObject.end()) return it->second;
        }
        return nullptr;
    }

    btTransform relativeFrame(const ColliderRec& c, const BodyRec& b) const {
        return poseOf(*b.obj).inverse() * colliderFrame(*c.obj, c.built);
    }

    /// Brings a collider up to date. The common case (same fields, same kind, not moved by game
    /// code) is decided here; everything else is left to updateCollider.
    void checkCollider(ColliderRec& c) {
        if (c.comp == nullptr) return;
        const Collider& comp = *c.comp;
        const GameObject& o = *c.obj;
        const bool ownersMayChange = c.ownerCheck;
        c.ownerCheck = false;
        if (c.inWorld) {
            const bool ofBody = c.owner != nullptr;
            refreshWord(c, *c.object, filterWord(o.layer(), ofBody, ofBody));
        }
        const std::uint64_t version = o.poseVersion();
        const bool movedWithBody = c.owner != nullptr && version == c.owner->writtenVersion;
        if (c.hasShape && !c.forceRebuild && !ownersMayChange && comp.isTrigger == c.builtTrigger &&
            (version == c.poseVersion || movedWithBody) && o.parent() == c.parent &&
            comp.matches(c.built)) {
            c.poseVersion = version;
            return;
        }
        updateCollider(c, ownersMayChange, version, movedWithBody);
    }

    [[gnu::noinline]] void updateCollider(ColliderRec& c, bool ownersMayChange,
                                          std::uint64_t version, bool movedWithBody) {
        Collider& comp = *c.comp;
        GameObject& o = *c.obj;
        ColliderShape s = comp.shape();
        const bool unchanged = c.hasShape && sameShape(s, c.built);
        if (!unchanged && !validShape(s)) {
            if (c.hasShape) {
                log::error(comp.type().name + " on " + o.path() +
                           ": invalid size, radius, height, direction or centre refused; kept "
                           "the last valid values");
                comp.restoreShape(c.built);
                s = c.built;
            } else {
                log::error(comp.type().name + " on " + o.path() +
                           ": invalid size, radius, height, direction or centre refused; using "
                           "the defaults");
                ColliderShape d;
                d.kind = s.kind;
                comp.restoreShape(d);
                s = d;
            }
        }

        // A collider on a body whose object was last moved by the body (written back, or a
        // move handed to the body) has not moved relative to it.
        const bool moved = (version != c.poseVersion && !movedWithBody) || o.parent() != c.parent;
        BodyRec* owner = (moved || ownersMayChange || c.forceRebuild) ? findOwner(o) : c.owner;
        const Vec3 scale = moved || !c.hasShape ? o.lossyScale() : c.builtScale;
        const bool trigger = comp.isTrigger;

        const bool reshape = c.forceRebuild || !c.hasShape ||
                             !(unchanged || sameShape(s, c.built)) || scale != c.builtScale;
        const bool rekind = c.forceRebuild || owner != c.owner || trigger != c.builtTrigger;
        c.poseVersion = version;
        c.parent = o.parent();

        if (reshape || rekind) {
            removeOwnObject(c);
            if (c.owner != nullptr && !c.builtTrigger) markDirty(*c.owner);
            setOwner(c, owner);
            c.builtTrigger = trigger;
            c.built = s;
            c.forceRebuild = false;
            if (reshape || !c.shape) {
                if (c.shape) retired.push_back(std::move(c.shape));
                c.shape = sharedShape(s, scale, c.volume);
                c.builtScale = scale;
                c.hasShape = true;
            }
            if (owner != nullptr && !trigger) {
                markDirty(*owner);
                c.object.reset();
                c.rel = relativeFrame(c, *owner);
            } else {
                addOwnObject(c);
            }
            return;
        }
        if (!moved) return;
        if (c.owner != nullptr && !c.builtTrigger) {
            const btTransform rel = relativeFrame(c, *c.owner);
            if (nearlyEqual(rel, c.rel)) return;
            c.rel = rel;
            BodyRec& b = *c.owner;
            if (b.direct) {
                markDirty(b);  // no longer at the centre of mass: rebuilt as a compound
            } else if (!b.dirty && b.compound && c.childIndex >= 0) {
                b.compound->updateChildTransform(c.childIndex, childTransform(b, c));
                if (b.inWorld) {
                    b.rb->activate(true);
                    moveAndWake(*b.rb, true);
                }
            }
        } else {
            c.object->setWorldTransform(colliderFrame(o, c.built));
            c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
            if (c.inWorld) {
                moveAndWake(*c.object, !c.builtTrigger);
                stir(c);
            }
        }
    }

    static btTransform childTransform(const BodyRec& b, const ColliderRec& c) {
        return btTransform(btQuaternion::getIdentity(), -b.com) * c.rel;
    }

    void addOwnObject(ColliderRec& c) {
        if (!c.object) c.object = std::make_unique<btCollisionObject>();
        btCollisionObject& obj = *c.object;
        obj.setCollisionShape(c.shape.get());
        obj.setUserPointer(static_cast<Owner*>(&c));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj.setCollisionFlags(flags);
        obj.setWorldTransform(colliderFrame(*c.obj, c.built));
        obj.setInterpolationWorldTransform(obj.getWorldTransform());
        // Static objects are moved by us only; their bounds are refreshed when they move.
        obj.forceActivationState(ISLAND_SLEEPING);
        c.word = filterWord(c.obj->layer(), c.owner != nullptr, c.owner != nullptr);
        obj.setUserIndex(c.word);
        world.addCollisionObject(&obj, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        c.inWorld = true;
        c.childIndex = -1;
        if (!c.builtTrigger) wakeAround(obj);
        stir(c);
    }

    void rebuildDirtyBodies() {
        rebuilt.swap(dirtyBodies);
        dirtyBodies.clear();
        auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
        std::sort(rebuilt.begin(), rebuilt.end(), byId);
        for (BodyRec* b : rebuilt) {
            // The solid colliders, in creation order.
            b->children.clear();
            for (ColliderRec* c : b->members)
                if (c->comp != nullptr && !c->builtTrigger) b->children.push_back(c);
            std::sort(b->children.begin(), b->children.end(), byId);
        }
        for (BodyRec* b : rebuilt) rebuildBody(*b);
    }

    void rebuildBody(BodyRec& b) {
        RigidBody& comp = *b.comp;
        removeBodyFromWorld(b);
        b.mass = comp.mass;
        b.drag = comp.drag;
        b.angularDrag = comp.angularDrag;
        b.kinematic = comp.isKinematic;
        b.gravity = comp.useGravity;
        b.freeze = comp.freezeRotation;

        // Centre of mass: volume-weighted centre of the solid colliders.
        btVector3 com(0, 0, 0);
        float total = 0;
        for (ColliderRec* c : b.children) {
            com += c->rel.getOrigin() * c->volume;
            total += c->volume;
        }
        b.com = total > 0 ? com / total : btVector3(0, 0, 0);
        b.centred = b.com.isZero();

        if (b.compound) retired.push_back(std::move(b.compound));
        for (std::size_t i = 0; i < b.children.size(); ++i)
            b.children[i]->childIndex = static_cast<int>(i);
        b.direct = b.children.size() == 1 &&
                   nearlyEqual(childTransform(b, *b.children[0]), btTransform::getIdentity());
        if (!b.direct) {
            b.compound =
                std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
            for (ColliderRec* c : b.children)
                b.compound->addChildShape(childTransform(b, *c), c->shape.get());
        }
        btCollisionShape* shape = b.direct ? b.children[0]->shape.get() : b.compound.get();

        btVector3 inertia(0, 0, 0);
        const float mass = b.kinematic ? 0.0f : b.mass;
        if (mass > 0 && !b.children.empty()) shape->calculateLocalInertia(mass, inertia);
        if (!b.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setUserPointer(static_cast<Owner*>(&b));
        } else {
            b.rb->setCollisionShape(shape);
            b.rb->setMassProps(mass, inertia);
        }
        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        // setMassProps(0) also marks the body static; a kinematic body is kept kinematic only,
        // so Bullet treats it as a moving body (derived velocity, never put to sleep).
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.updateInertiaTensor();
        rb.setDamping(1 - std::exp(-b.drag), 1 - std::exp(-b.angularDrag));
        rb.setAngularFactor(b.freeze ? 0.0f : 1.0f);

        const btTransform pose = poseOf(*b.obj) * btTransform(btQuaternion::getIdentity(), b.com);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        if (b.kinematic) {
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            rb.setLinearVelocity(bt(comp.velocity()));
            rb.setAngularVelocity(b.freeze ? btVector3(0, 0, 0) : bt(comp.angularVelocity()));
        }
        rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
        rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
        b.word = filterWord(b.obj->layer(), true, false);
        rb.setUserIndex(b.word);
        world.addRigidBody(&rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        applyGravityFlag(b);
        // Kinematic bodies follow their transforms and never sleep; a dynamic body starts awake.
        if (b.kinematic) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
        }
        b.awake = true;
        b.inWorld = true;
        b.dirty = false;
        b.poseVersion = b.obj->poseVersion();
        b.parent = b.obj->parent();
        Access::velocityDirty(comp) = false;
        Access::angularDirty(comp) = false;
    }

    /// Hands a pose set by game code to the body (a teleport for a dynamic body).
    void pushBodyPose(BodyRec& b) {
        const std::uint64_t v = b.obj->poseVersion();
        if (v == b.poseVersion && b.obj->parent() == b.parent) return;
        teleport(b, v);
    }

    [[gnu::noinline]] void teleport(BodyRec& b, std::uint64_t v) {
        b.poseVersion = v;
        b.parent = b.obj->parent();
        const btTransform pose = poseOf(*b.obj) * btTransform(btQuaternion::getIdentity(), b.com);
        btRigidBody& rb = *b.rb;
        rb.setWorldTransform(pose);
        // A kinematic body keeps its previous interpolation pose: Bullet derives its
        // velocity from the move. A teleported dynamic body starts afresh from the new pose.
        if (!b.kinematic) {
            rb.setInterpolationWorldTransform(pose);
            rb.activate(true);
        }
        // Whatever it left or swept through wakes: what rested on it falls, what it
        // passes through is pushed.
        moveAndWake(rb, true);
    }

    /// Hands velocities and forces set by game code to the body.
    static void applyMotion(BodyRec& b) {
        RigidBody& c = *b.comp;
        Vec3& force = Access::pendingForce(c);
        bool& velocityDirty = Access::velocityDirty(c);
        bool& angularDirty = Access::angularDirty(c);
        if (!b.kinematic) {
            btRigidBody& rb = *b.rb;
            rb.activate(true);
            if (velocityDirty) rb.setLinearVelocity(bt(Access::velocity(c)));
            if (angularDirty)
                rb.setAngularVelocity(b.freeze ? btVector3(0, 0, 0)
                                               : bt(Access::angularVelocity(c)));
            if (force != Vec3{0}) rb.applyCentralForce(bt(force));
        }
        force = Vec3{0};
        velocityDirty = false;
        angularDirty = false;
    }

    // --- After the simulation -----------------------------------------------------------------

    /// Writes a simulated body's pose to its object (velocities are read from the body). The
    /// body's own records need not hear of it: only an object with children is told.
    static void writePose(BodyRec& b) {
        const btTransform& t = b.rb->getWorldTransform();
        btVector3 origin = t.getOrigin();
        if (!b.centred) origin -= t.getBasis() * b.com;
        GameObject& o = *b.obj;
        ObjectWatcher* w = o.childCount() == 0 ? o.watcher() : nullptr;
        if (w != nullptr) o.setWatcher(nullptr);
        o.setPositionAndRotation(vec(origin), quat(t.getRotation()));
        if (w != nullptr) o.setWatcher(w);
        b.poseVersion = b.writtenVersion = b.obj->poseVersion();
        b.parent = b.obj->parent();
    }

    void writeBack() {
        // Bodies asleep since before this step did not move: their objects are left alone. A
        // body that fell asleep in this step is written once more, at rest. Root bodies are
        // written at once; nested ones afterwards, parents before children.
        written.clear();
        const std::size_t count = bodies.size();
        for (std::size_t i = 0; i < count; ++i) {
            BodyRec& b = *bodies[i];
            if (b.kinematic) continue;
            const bool active = b.rb->isActive();
            if (!active && !b.awake) continue;
            b.awake = active;
            if (b.obj->parent() == nullptr) {
                writePose(b);
                moveCarried(b);
            } else {
                b.depth = depthOf(*b.obj);
                written.push_back(&b);
            }
        }
        // Bodies are kept in id order already.
        std::stable_sort(written.begin(), written.end(),
                         [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
        for (BodyRec* b : written) {
            writePose(*b);
            moveCarried(*b);
        }
        aabbsStale = true;
    }

    /// Compound children move with their body; trigger colliders of bodies are objects of
    /// their own and follow here.
    void moveCarried(BodyRec& b) {
        for (ColliderRec* c : b.members) {
            if (!c->inWorld) continue;
            const std::uint64_t v = c->obj->poseVersion();
            if (v == c->poseVersion) continue;
            c->poseVersion = v;
            c->object->setWorldTransform(colliderFrame(*c->obj, c->built));
            world.updateSingleAabb(c->object.get());
            stir(*c);
        }
    }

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
    static bool heard(const ColliderRec& c) {
        if (c.obj->hasPhysicsReceivers()) return true;
        return c.owner != nullptr && c.owner->obj != c.obj && c.owner->obj->hasPhysicsReceivers();
    }

    /// Whether any collider behind a Bullet object can hear of its pairs (checked once per
    /// manifold, before its points are looked at).
    static bool heardAny(const btCollisionObject* o) {
        auto* owner = static_cast<const Owner*>(o->getUserPointer());
        if (owner == nullptr) return false;
        if (owner->kind == Owner::Kind::Collider)
            return heard(*static_cast<const ColliderRec*>(owner));
        auto* b = static_cast<const BodyRec*>(owner);
        if (b->obj != nullptr && b->obj->hasPhysicsReceivers()) return true;
        for (const ColliderRec* c : b->children)
            if (c != nullptr && c->obj->hasPhysicsReceivers()) return true;
        return false;
    }

    std::vector<Touch>& gatherTouches() {
        std::vector<Touch>& now = touchBuf;
        now.clear();
        if (heardNodes == 0) return now;  // no pair is tracked: any remembered ones end
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (m->getNumContacts() == 0 || (!heardAny(o0) && !heardAny(o1))) continue;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > kTouchDistance) continue;
                ColliderRec* c0 = colliderOf(o0, pt.m_index0);
                ColliderRec* c1 = colliderOf(o1, pt.m_index1);
                if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
                if (!heard(*c0) && !heard(*c1)) continue;
                if (!pairReports(sideOf(*c0), sideOf(*c1))) continue;
                btVector3 normal = pt.m_normalWorldOnB;  // points from o1 towards o0
                if (c0->id > c1->id) {
                    std::swap(c0, c1);
                    normal = -normal;
                }
                const btVector3 point =
                    (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                now.push_back(Touch{{c0->id, c1->id}, c0, c1, pt.getDistance(), point, normal});
            }
        }
        std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        now.erase(std::unique(now.begin(), now.end(),
                              [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                  now.end());
        return now;
    }

    static Vec3 velocityOf(const ColliderRec& c) {
        return c.owner != nullptr && c.owner->rb ? vec(c.owner->rb->getLinearVelocity()) : Vec3{0};
    }

    static PairState stateOf(const Touch& t) {
        PairState st;
        st.trigger = t.a->builtTrigger || t.b->builtTrigger;
        st.colA = Ref<Component>(t.a->comp);
        st.colB = Ref<Component>(t.b->comp);
        st.objA = t.a->objRef;
        st.objB = t.b->objRef;
        if (t.a->owner != nullptr) {
            st.bodyA = Ref<Component>(t.a->owner->comp);
            st.bodyObjA = Ref<GameObject>(t.a->owner->obj);
        }
        if (t.b->owner != nullptr) {
            st.bodyB = Ref<Component>(t.b->owner->comp);
            st.bodyObjB = Ref<GameObject>(t.b->owner->obj);
        }
        st.point = vec(t.point);
        st.normal = vec(t.normal);
        st.velA = velocityOf(*t.a);
        st.velB = velocityOf(*t.b);
        return st;
    }

    /// Diffs this step's touches against the remembered pairs (both sorted by key) and
    /// delivers the events: every end first, then starts and lastings, in key order.
    void reportContacts() {
        const std::vector<Touch>& now = gatherTouches();
        std::vector<std::pair<PairKey, PairState>>& next = nextPairs;
        next.clear();
        next.reserve(now.size());
        // Callbacks may end pairs at once (removing objects) but never step: the buffers are
        // taken while delivering so a nested use starts from empty ones.
        std::vector<Event> ends = std::move(endBuf), others = std::move(otherBuf);
        ends.clear();
        others.clear();
        others.reserve(now.size());
        std::size_t i = 0, k = 0;
        while (i < pairs.size() || k < now.size()) {
            if (k == now.size() || (i < pairs.size() && pairs[i].first < now[k].key)) {
                ends.push_back({Phase::End, std::move(pairs[i].second)});
                ++i;
                continue;
            }
            PairState st = stateOf(now[k]);
            Phase phase = Phase::Start;
            if (i < pairs.size() && pairs[i].first == now[k].key) {
                if (pairs[i].second.trigger == st.trigger)
                    phase = Phase::Lasting;
                else
                    ends.push_back({Phase::End, std::move(pairs[i].second)});
                ++i;
            }
            next.emplace_back(now[k].key, st);
            others.push_back({phase, std::move(st)});
            ++k;
        }
        pairs.swap(next);
        for (const Event& e : ends) deliver(e);
        for (const Event& e : others) deliver(e);
        endBuf = std::move(ends);
        otherBuf = std::move(others);
    }

    /// Ends every pair of a collider at once (its object is being removed).
    void endPairsNow(std::uint64_t id) {
        std::vector<Event> ends;
        std::erase_if(pairs, [&](std::pair<PairKey, PairState>& p) {
            if (p.first.first != id && p.first.second != id) return false;
            ends.push_back({Phase::End, std::move(p.second)});
            return true;
        });
        for (const Event& e : ends) deliver(e);
    }

    static bool receives(const GameObject* o) {
        return o != nullptr && o->activeInHierarchy() && !o->isBeingRemoved();
    }

    static void deliverTo(GameObject* o, const Event& e, const Collision& col, GameObject& other) {
        if (!receives(o)) return;
        const std::uint32_t bit = e.st.trigger ? kCbTrigger : kCbContact;
        const auto& comps = o->components();
        // Callbacks may add components (delivered from the next event on) but never free any.
        const std::size_t count = comps.size();
        for (std::size_t i = 0; i < count && i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (c.isBeingRemoved() || (c.type().callbacks & bit) == 0) continue;
            if (!receives(o)) return;
            if (e.st.trigger) {
                switch (e.phase) {
                    case Phase::Start:
                        c.onTriggerEnter(other);
                        break;
                    case Phase::Lasting:
                        c.onTriggerStay(other);
                        break;
                    case Phase::End:
                        c.onTriggerLeave(other);
                        break;
                }
            } else {
                switch (e.phase) {
                    case Phase::Start:
                        c.onContactStart(col);
                        break;
                    case Phase::Lasting:
                        c.onContactLasting(col);
                        break;
                    case Phase::End:
                        c.onContactEnd(col);
                        break;
                }
            }
        }
    }

    /// Whether any component of the object would hear the event (the common case in a big
    /// scene is no: nothing is built for such a side).
    static bool hasReceiver(const GameObject* o, std::uint32_t bit) {
        if (o == nullptr) return false;
        for (const auto& c : o->components())
            if ((c->type().callbacks & bit) != 0) return true;
        return false;
    }

    static void deliverSide(const Event& e, bool sideA) {
        const PairState& st = e.st;
        GameObject* self = (sideA ? st.objA : st.objB).get();
        GameObject* selfBody = (sideA ? st.bodyObjA : st.bodyObjB).get();
        const std::uint32_t bit = st.trigger ? kCbTrigger : kCbContact;
        if (!hasReceiver(self, bit) && (selfBody == self || !hasReceiver(selfBody, bit))) return;
        GameObject* other = (sideA ? st.objB : st.objA).get();
        if (other == nullptr) return;
        Collision col;
        col.gameObject = other;
        col.collider = (sideA ? st.colB : st.colA).get();
        col.rigidBody = (sideA ? st.bodyB : st.bodyA).get();
        col.point = st.point;
        col.normal = sideA ? st.normal : -st.normal;
        col.relativeVelocity = sideA ? st.velA - st.velB : st.velB - st.velA;
        deliverTo(self, e, col, *other);
        if (selfBody != nullptr && selfBody != self) deliverTo(selfBody, e, col, *other);
    }

    static void deliver(const Event& e) {
        deliverSide(e, true);
        deliverSide(e, false);
    }

    // --- Queries ------------------------------------------------------------------------

    // A query brings the world up to date only when something could have changed since the
    // last one: an object moved (the scene's pose stamp moved on), a collider or body joined or
    // left, or a step ran. Edits of shape fields alone are picked up by the next step.
    std::uint64_t queryPoseStamp = 0;
    bool queryDirty = true;

    void prepareQuery() {
        const std::uint64_t stamp = GameObject::latestPoseStamp();
        if (queryDirty || stamp != queryPoseStamp) {
            sync(true);
            queryPoseStamp = GameObject::latestPoseStamp();
            queryDirty = false;
        }
        if (aabbsStale) {
            world.updateAabbs();
            aabbsStale = false;
        }
    }
};

namespace physics_detail {

void ObjectNode::objectChanged(GameObject&) {
    world->queue(*this);
}

void colliderChanged(ColliderRec& rec) {
    rec.world->queue(rec);
}

void bodyChanged(BodyRec& rec) {
    rec.world->queue(rec);
}

}  // namespace physics_detail

// --- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    engine.addSystem(this);
    engine.forEachObject([this](GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* col = dynamic_cast<Collider*>(c.get())) attach(*col);
            if (auto* body = dynamic_cast<RigidBody*>(c.get())) attach(*body);
        }
    });
}

PhysicsWorld::~PhysicsWorld() {
    impl_->engine.removeSystem(this);
    for (auto& n : impl_->nodes)
        if (GameObject* o = n->ref.get(); o != nullptr && o->watcher() == n.get())
            o->setWatcher(nullptr);
    for (auto& c : impl_->colliders)
        if (c->comp != nullptr) Access::rec(*c->comp) = nullptr;
    for (auto& b : impl_->bodies)
        if (b->comp != nullptr) {
            keepVelocities(*b->comp);
            Access::rec(*b->comp) = nullptr;
        }
}

PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    if (PhysicsWorld* w = engine.extension<PhysicsWorld>()) return *w;
    return engine.emplaceExtension<PhysicsWorld>(engine);
}

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        log::error("PhysicsWorld: layer out of range 0..31 in setLayerCollision");
        return;
    }
    LayerMatrix& m = impl_->layers;
    const std::uint32_t before = m.rows[layerA];
    if (collide) {
        m.rows[layerA] |= 1u << layerB;
        m.rows[layerB] |= 1u << layerA;
    } else {
        m.rows[layerA] &= ~(1u << layerB);
        m.rows[layerB] &= ~(1u << layerA);
    }
    if (m.rows[layerA] == before) return;
    // Pairs the broad phase already holds were admitted under the old matrix: every object
    // rejoins so that pairs are formed again. Pairs that now stop end at the next step like
    // any pair that stops touching.
    for (auto& c : impl_->colliders)
        if (c->inWorld && c->object) impl_->rejoin(*c);
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->rb) impl_->rejoin(*b);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (impl_->layers.rows[layerA] >> layerB) & 1u;
}

Vec3 PhysicsWorld::gravity() const {
    return vec(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!isFinite(g)) {
        log::error("PhysicsWorld: non-finite gravity refused");
        return;
    }
    impl_->world.setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->rb && b->gravity) {
            b->rb->setGravity(bt(g));
            if (!b->kinematic) b->rb->activate(true);
        }
}

void PhysicsWorld::physicsStep(float dt) {
    Impl& m = *impl_;
    m.queryDirty = true;
    m.sync();
    // maxSubSteps 0: exactly one step of dt (the default would run fixed 1/60 s sub-steps).
    m.world.stepSimulation(dt, 0);
    m.settleStirred();
    m.writeBack();
    m.reportContacts();
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius,
                                                   QueryTriggers triggers) {
    if (!isFinite(centre) || !std::isfinite(radius) || radius < 0) {
        log::error("overlapSphere: invalid centre or radius");
        return {};
    }
    Impl& m = *impl_;
    m.prepareQuery();

    btSphereShape sphere(std::max(radius, kMinExtent));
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
    if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance) || maxDistance < 0) {
        log::error("raycast: invalid origin, direction or distance");
        return std::nullopt;
    }
    const float len = glm::length(direction);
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
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = colliderOf(r.m_collisionObject, child);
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
    out.distance = reach * cb.m_closestHitFraction;
    out.point = origin + direction / len * out.distance;
    const btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
    out.normal = vec(n);
    return out;
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (auto& c : impl_->colliders)
        if (c->comp != nullptr) ++n;
    return n;
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->comp != nullptr) ++n;
    return n;
}

int PhysicsWorld::sleepingBodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->comp != nullptr && b->rb && b->inWorld && !b->rb->isActive()) ++n;
    return n;
}

bool PhysicsWorld::isSleeping(const RigidBody& body) const {
    const BodyRec* b = Access::rec(const_cast<RigidBody&>(body));
    return b != nullptr && b->rb && b->inWorld && !b->rb->isActive();
}

int PhysicsWorld::touchingPairCount() const {
    return static_cast<int>(impl_->pairs.size());
}

void PhysicsWorld::attach(Collider& c) {
    impl_->queryDirty = true;
    impl_->attachCollider(c);
}
void PhysicsWorld::detach(Collider& c) {
    impl_->queryDirty = true;
    impl_->detachCollider(c);
}
void PhysicsWorld::destroyed(Collider& c) {
    impl_->queryDirty = true;
    if (c.physicsId() != 0 && c.gameObject().isBeingRemoved()) impl_->endPairsNow(c.physicsId());
}
void PhysicsWorld::attach(RigidBody& b) {
    impl_->queryDirty = true;
    impl_->attachBody(b);
}
void PhysicsWorld::detach(RigidBody& b) {
    impl_->queryDirty = true;
    impl_->detachBody(b);
}

void PhysicsLayers::onCreate() {
    PhysicsWorld& world = PhysicsWorld::install(engine());
    for (const Vec2& pair : ignoredPairs) {
        const int a = static_cast<int>(pair.x), b = static_cast<int>(pair.y);
        if (pair.x != static_cast<float>(a) || pair.y != static_cast<float>(b) || a < 0 || a > 31 ||
            b < 0 || b > 31) {
            log::error("PhysicsLayers on " + gameObject().path() +
                       ": ignored pairs are two whole layer numbers 0..31");
            continue;
        }
        world.setLayerCollision(a, b, false);
    }
}

void PhysicsLayers::onDestroy() {
    // The matrix belongs to the scene that set it up: the next scene starts from "all meet".
    if (PhysicsWorld* world = engine().extension<PhysicsWorld>())
        for (const Vec2& pair : ignoredPairs) {
            const int a = static_cast<int>(pair.x), b = static_cast<int>(pair.y);
            if (a >= 0 && a <= 31 && b >= 0 && b <= 31) world->setLayerCollision(a, b, true);
        }
}

void registerPhysicsComponents() {
    registerComponent<PhysicsLayers>();
    registerComponent<BoxCollider>();
    registerComponent<SphereCollider>();
    registerComponent<CapsuleCollider>();
    registerComponent<RigidBody>();
}

}  // namespace jb
