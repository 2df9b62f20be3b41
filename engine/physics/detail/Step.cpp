#include "engine/physics/detail/World.h"

#include <algorithm>

#include "engine/physics/detail/Convert.h"

namespace jb {

namespace physics_detail {
namespace {

// Up to this many drowsy bodies are tested one by one; more take a broad-phase query.
constexpr std::size_t kFewDrowsy = 16;

/// Wakes every sleeping dynamic body whose bounds overlap a box.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (PhysicsWorld::Impl::wakeable(*o)) o->activate(true);
        return true;
    }
};

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

void PhysicsWorld::Impl::wakeIn(const btVector3& min, const btVector3& max) {
    if (drowsy.empty()) return;
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    if (drowsy.size() > kFewDrowsy) {
        WakeCallback cb;
        broadphase.aabbTest(min - pad, max + pad, cb);
        return;
    }
    // The same test as the broad phase's: the box against each body's leaf volume.
    const btDbvtVolume box = btDbvtVolume::FromMM(min - pad, max + pad);
    for (BodyRec* b : drowsy) {
        btRigidBody& rb = *b->rb;
        const auto* proxy = static_cast<const btDbvtProxy*>(rb.getBroadphaseHandle());
        if (proxy != nullptr && wakeable(rb) && Intersect(proxy->leaf->volume, box))
            rb.activate(true);
    }
}

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
    if (const btBroadphaseProxy* p = o.getBroadphaseHandle()) wakeIn(p->m_aabbMin, p->m_aabbMax);
}

void PhysicsWorld::Impl::moveAndWake(btCollisionObject& o, bool solid) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (p == nullptr) return;
    btVector3 min = p->m_aabbMin, max = p->m_aabbMax;
    world.updateSingleAabb(&o);
    if (!solid) return;
    unite(min, max, p->m_aabbMin, p->m_aabbMax);
    wakeIn(min, max);
}

void PhysicsWorld::Impl::stir(ColliderRec& c) {
    if (!c.object) return;
    c.object->setActivationState(ACTIVE_TAG);
    if (c.stirred) return;
    c.stirred = true;
    stirred.push_back(&c);
}

void PhysicsWorld::Impl::settleStirred() {
    for (ColliderRec* c : stirred) {
        c->stirred = false;
        if (c->object) c->object->forceActivationState(ISLAND_SLEEPING);
    }
    stirred.clear();
}

void PhysicsWorld::Impl::writePose(BodyRec& b) {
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

void PhysicsWorld::Impl::writeBack() {
    // Bodies asleep since before this step did not move: their objects are left alone. A
    // body that fell asleep in this step is written once more, at rest. Root bodies are
    // written at once; nested ones afterwards, parents before children.
    written.clear();
    drowsy.clear();
    const std::size_t count = bodies.size();
    for (std::size_t i = 0; i < count; ++i) {
        BodyRec& b = *bodies[i];
        if (b.kinematic) continue;
        if (b.inWorld && wakeable(*b.rb)) drowsy.push_back(&b);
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

void PhysicsWorld::Impl::moveCarried(BodyRec& b) {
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

}  // namespace jb
