/*
 * Keeps a physics simulation in step with the engine's colliders and rigid bodies. Components
 * enter and leave through attach and detach, which hand them to the shared Impl; each physicsStep
 * then applies pending changes, advances the simulation once and reports contacts. Layer rules and
 * gravity can be changed between steps, and both setters also update objects already simulated.
 * Components hold pointers back to Impl's records, so the destructor must clear those before the
 * records go.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/World.h"

namespace jb {

using namespace physics_detail;

// --- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine, const PhysicsWorldDesc& desc)
    : impl_(std::make_unique<Impl>(engine, desc)) {
    engine.addSystem(this);
    // Objects that existed before this world are picked up here. Inactive or disabled components
    // are skipped.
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
    // A node is unhooked only if it is still its object's watcher, so a watcher set by someone
    // else stays.
    for (auto& n : impl_->nodes)
        if (GameObject* o = n->ref.get(); o != nullptr && o->watcher() == n.get())
            o->setWatcher(nullptr);
    // Without this, a later write to a collider field would follow its record pointer into freed
    // memory; with null, fieldWritten does nothing.
    for (auto& c : impl_->colliders)
        if (c->comp != nullptr) Access::rec(*c->comp) = nullptr;
    for (auto& b : impl_->bodies)
        if (b->comp != nullptr) {
            keepVelocities(*b->comp);
            Access::rec(*b->comp) = nullptr;
        }
}

PhysicsWorld& PhysicsWorld::install(Engine& engine, const PhysicsWorldDesc& desc) {
    // An existing world is returned unchanged, and desc is then ignored.
    if (PhysicsWorld* w = engine.extension<PhysicsWorld>()) return *w;
    return engine.emplaceExtension<PhysicsWorld>(engine, desc);
}

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        log::error("PhysicsWorld: layer out of range 0..31 in setLayerCollision");
        return;
    }
    LayerMatrix& m = impl_->layers;
    // Both rows are always written together, so comparing row A alone shows whether anything
    // changed. For layers 2 and 5, row 2 gains or loses bit 5 and row 5 bit 2.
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
    // Out-of-range layers collide with nothing, and unlike in the setter nothing is logged.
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
    // Bullet keeps gravity per body, so each body that uses gravity gets the new value.
    // Non-kinematic ones are also woken, since a sleeping body would stay put despite the change.
    for (auto& b : impl_->bodies)
        if (b->rb && b->gravity) {
            b->rb->setGravity(bt(g));
            if (!b->kinematic) b->rb->activate(true);
        }
}

void PhysicsWorld::physicsStep(float dt) {
    Impl& m = *impl_;
    m.queryDirty = true;
    // Must precede the step, so that field writes queued since the last one take part in it.
    m.sync();
    // maxSubSteps 0: exactly one step of dt (the default would run fixed 1/60 s sub-steps).
    m.world.stepSimulation(dt, 0);
    m.settleStirred();
    m.writeBack();
    m.reportContacts();
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    // Records without a component are skipped, so the count can be below the container's size.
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
    // The cast is needed because Access::rec takes a mutable body; the record is only read. A body
    // without a record counts as not sleeping.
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
    // An id of 0 means the collider never took part, so it has no pairs to end. Pairs are ended at
    // once only when the whole object is being removed.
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
        // Comparing back with the float rejects fractions: (3, 7.5) truncates to 7, which differs
        // from 7.5. A bad pair is logged and skipped while the rest still apply.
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
