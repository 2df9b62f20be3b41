#pragma once
// Internal to the physics module: what the world keeps for each collider, body and watched
// object, and the private access to the components' physics state.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"

namespace jb::physics_detail {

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
    /// The object's parent when last looked at: a changed one means the owners below it may
    /// have changed.
    const GameObject* parent = nullptr;
    /// The object had a contact or trigger receiver when last looked at.
    bool heard = false;
    std::uint32_t visited = 0;  // the last sync pass that walked it
    void objectChanged(GameObject& o) override;
};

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

}  // namespace jb::physics_detail
