/*
 * Brings the Bullet world into line with the scene's colliders and bodies. Records wait in queues;
 * sync drains them in a fixed order, and each check compares the component with the values stored
 * at the last build, so an unchanged record costs little. Small changes are applied to the Bullet
 * object in place, while structural ones mark the body dirty, so that many changes in one pass
 * cost a single rebuild at the end. A sync for a query brings shapes and poses up to date but
 * leaves body parameters and motion requests for the next full sync.
 */
#include "engine/physics/detail/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/Shapes.h"

namespace jb {

using namespace physics_detail;

void PhysicsWorld::Impl::sync(bool forQuery) {
    // A nested call returns at once, because the queues are being walked and must not be drained
    // from inside.
    if (syncing) return;
    syncing = true;
    if (!departedColliders.empty() || !departedBodies.empty()) purgeDeparted();
    // Bodies are stamped with this number, so one already reached through a collider is not
    // handled again in the body loop.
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
        // The check comes first because it may change the owner, or mark it dirty, and syncBody
        // has to see the result. The queued flag is cleared only afterwards, so the record still
        // counts as queued while the check writes to its component.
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
    // After a query the list stays, as do the queued flags syncBody left set, so the next full
    // sync still finds the parameters and forces that were skipped.
    if (!forQuery) changedBodies.clear();
    if (!dirtyBodies.empty()) {
        // Comes after both loops, when every collider has its final owner, shape and offset for
        // this pass.
        rebuildDirtyBodies();
        if (!forQuery)
            for (BodyRec* b : rebuilt) applyMotion(*b);
    }
    // Replaced shapes are released only here: until its rebuild, a body may still point at the old
    // one.
    retired.clear();
    sweepNodes();
    syncing = false;
}

// Handles one body at most once per pass. The filter word is refreshed first, then the parameters,
// then the pose, and motion comes last.
void PhysicsWorld::Impl::syncBody(BodyRec& b, std::uint32_t pass, bool forQuery) {
    b.syncPass = pass;
    if (!forQuery) b.queued = false;
    if (b.inWorld) refreshWord(b, *b.rb, filterWord(b.obj->layer(), true, false));
    if (!forQuery) checkBody(b);
    // A rebuild reads parameters, pose and velocities afresh, so pushing them now would be wasted.
    if (b.dirty) return;
    pushBodyPose(b);
    if (forQuery) return;
    RigidBody& c = *b.comp;
    // Called only when something is pending, since applyMotion wakes a dynamic body and would
    // otherwise keep it from sleeping.
    if (Access::velocityDirty(c) || Access::angularDirty(c) || Access::pendingForce(c) != Vec3{0})
        applyMotion(b);
}

// The flag keeps a body from entering the list twice; rebuildBody clears it.
void PhysicsWorld::Impl::markDirty(BodyRec& b) {
    if (b.dirty) return;
    b.dirty = true;
    dirtyBodies.push_back(&b);
}

// Leaving and re-entering the world discards the object's broad-phase pairs, so they are found and
// filtered anew. Bullet's own groups pass everything; the filter word travels in the user index.
void PhysicsWorld::Impl::rejoin(ColliderRec& c) {
    world.removeCollisionObject(c.object.get());
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter,
                             btBroadphaseProxy::AllFilter);
    stir(c);
}

void PhysicsWorld::Impl::rejoin(BodyRec& b) {
    world.removeRigidBody(b.rb.get());
    world.addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    if (b.kinematic)
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.rb->activate(true);
}

// Neighbours must be woken before the removal, because wakeAround reads the bounds from the
// broad-phase handle that the removal destroys. A trigger holds nothing up, so it wakes nobody.
// The object itself is kept for reuse.
void PhysicsWorld::Impl::removeOwnObject(ColliderRec& c) {
    if (c.inWorld) {
        if (!c.builtTrigger) wakeAround(*c.object);
        world.removeCollisionObject(c.object.get());
    }
    c.inWorld = false;
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (b.inWorld) {
        wakeAround(*b.rb);
        world.removeRigidBody(b.rb.get());
    }
    b.inWorld = false;
}

// Puts the last valid value back into the component, so a bad value is reported once and not on
// each later check.
void PhysicsWorld::Impl::refuse(RigidBody& rb, RigidBody::Field<float>& field, float last,
                                const char* name, bool ok) {
    if (ok) return;
    char kept[32];
    std::snprintf(kept, sizeof kept, "%g", static_cast<double>(last));
    log::error("RigidBody on " + rb.gameObject().path() + ": invalid " + name + " refused; kept " +
               kept);
    field = last;
}

// The comparisons are exact, so a NaN never matches and always reaches updateBody, where it is
// refused. A body not yet built goes there too and is marked dirty.
void PhysicsWorld::Impl::checkBody(BodyRec& b) {
    const RigidBody& c = *b.comp;
    if (b.rb && c.mass == b.mass && c.drag == b.drag && c.angularDrag == b.angularDrag &&
        c.isKinematic == b.kinematic && c.useGravity == b.gravity && c.freezeRotation == b.freeze)
        return;
    updateBody(b);
}

// Expects nothing of the fields: after the refusals they are valid, and the rest only compares and
// applies. Mass and the kinematic switch affect inertia and collision flags, so they go through a
// rebuild, which also stores the new values.
void PhysicsWorld::Impl::updateBody(BodyRec& b) {
    RigidBody& c = *b.comp;
    refuse(c, c.mass, b.mass, "mass", std::isfinite(float{c.mass}) && c.mass > 0);
    refuse(c, c.drag, b.drag, "drag", std::isfinite(float{c.drag}) && c.drag >= 0);
    refuse(c, c.angularDrag, b.angularDrag, "angularDrag",
           std::isfinite(float{c.angularDrag}) && c.angularDrag >= 0);
    if (!b.rb) {
        markDirty(b);
        return;
    }
    if (c.isKinematic != b.kinematic || c.mass != b.mass) {
        markDirty(b);
        return;
    }
    // A sleeping body would ignore the change; with gravity switched on, for instance, it would go
    // on hanging in the air.
    if (c.drag != b.drag || c.angularDrag != b.angularDrag || c.useGravity != b.gravity ||
        c.freezeRotation != b.freeze)
        b.rb->activate(true);
    if (c.drag != b.drag || c.angularDrag != b.angularDrag) {
        b.drag = c.drag;
        b.angularDrag = c.angularDrag;
        // Bullet scales velocity by (1 - damping)^dt, so this conversion yields exp(-drag * dt),
        // whatever the step length. Drag 1 becomes a damping of about 0.632 and leaves about 37%
        // of the speed after one second.
        b.rb->setDamping(1 - std::exp(-b.drag), 1 - std::exp(-b.angularDrag));
    }
    if (c.useGravity != b.gravity) {
        b.gravity = c.useGravity;
        applyGravityFlag(b);
    }
    if (c.freezeRotation != b.freeze) {
        b.freeze = c.freezeRotation;
        b.rb->setAngularFactor(b.freeze ? 0.0f : 1.0f);
        // The angular factor only blocks new spin, so the existing spin is cleared as well, in the
        // body and in the component.
        if (b.freeze) {
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
            Access::angularVelocity(c) = Vec3{0};
        }
    }
}

// Both parts are needed: the flag stops Bullet from handing the world's gravity to the body later,
// and setGravity changes the value in force now.
void PhysicsWorld::Impl::applyGravityFlag(BodyRec& b) {
    if (b.gravity) {
        b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(world.getGravity());
    } else {
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(btVector3(0, 0, 0));
    }
}

// The search starts at the object itself and the nearest body wins: with bodies on a root and on
// its grandchild, a collider on the grandchild belongs to the grandchild's body, and one on the
// child between them to the root's.
BodyRec* PhysicsWorld::Impl::findOwner(const GameObject& o) const {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        auto it = bodyByObject.find(p);
        if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
}

// The offset is measured from the body's object, not from its centre of mass; childTransform makes
// that second shift.
btTransform PhysicsWorld::Impl::relativeFrame(const ColliderRec& c, const BodyRec& b) const {
    return poseOf(*b.obj).inverse() * colliderFrame(*c.obj, c.built);
}

// The cheap path for a queued collider: if nothing differs from what was built, it only records
// the pose version and returns. Anything else goes to updateCollider.
void PhysicsWorld::Impl::checkCollider(ColliderRec& c) {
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
    // Recognises a pose that came from the body's own write-back, which must not be mistaken for a
    // move made by the scene.
    const bool movedWithBody = c.owner != nullptr && version == c.owner->writtenVersion;
    if (c.hasShape && !c.forceRebuild && !ownersMayChange && comp.isTrigger == c.builtTrigger &&
        (version == c.poseVersion || movedWithBody) && o.parent() == c.parent &&
        comp.matches(c.built)) {
        c.poseVersion = version;
        return;
    }
    updateCollider(c, ownersMayChange, version, movedWithBody);
}

// Validates the shape, works out what changed, then takes one of two routes. A new shape, scale,
// owner or trigger state takes the collider out and sets it up again; a mere move adjusts a
// transform in place.
void PhysicsWorld::Impl::updateCollider(ColliderRec& c, bool ownersMayChange, std::uint64_t version,
                                        bool movedWithBody) {
    Collider& comp = *c.comp;
    GameObject& o = *c.obj;
    ColliderShape s = comp.shape();
    const bool unchanged = c.hasShape && sameShape(s, c.built);
    if (!unchanged && !validShape(s)) {
        if (c.hasShape) {
            log::error(comp.type().name + " on " + o.path() +
                       ": invalid size, radius, height, direction or centre refused; kept "
                       "the last valid values");
            // Writing the values back to the component also stops the same error from being logged
            // on every later check.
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
    // The owner changes only with the parent chain (a reparented ancestor marks the colliders
    // below it) or when a body joins or leaves above.
    const bool reparented = o.parent() != c.parent;
    BodyRec* owner = (reparented || ownersMayChange || c.forceRebuild) ? findOwner(o) : c.owner;
    const Vec3 scale = moved || !c.hasShape ? o.lossyScale() : c.builtScale;
    const bool trigger = comp.isTrigger;

    // After a refused edit, unchanged is false although s holds the built values again; the second
    // comparison avoids a needless rebuild.
    const bool reshape = c.forceRebuild || !c.hasShape || !(unchanged || sameShape(s, c.built)) ||
                         scale != c.builtScale;
    const bool rekind = c.forceRebuild || owner != c.owner || trigger != c.builtTrigger;
    c.poseVersion = version;
    c.parent = o.parent();

    if (reshape || rekind) {
        // Uses the old state, so it must come before the owner and builtTrigger are replaced. The
        // old owner loses a child and the new one gains it, so both end up dirty.
        removeOwnObject(c);
        if (c.owner != nullptr && !c.builtTrigger) markDirty(*c.owner);
        setOwner(c, owner);
        c.builtTrigger = trigger;
        c.built = s;
        c.forceRebuild = false;
        if (reshape || !c.shape) {
            // The body may still use the old shape until it is rebuilt, so the shape is parked in
            // retired and not freed here.
            if (c.shape) retired.push_back(std::move(c.shape));
            c.shape = sharedShape(s, scale, c.volume);
            c.builtScale = scale;
            c.hasShape = true;
        }
        if (owner != nullptr && !trigger) {
            markDirty(*owner);
            c.object.reset();
            // Needs c.built to hold the new shape already, because the offset includes the
            // collider's centre.
            c.rel = relativeFrame(c, *owner);
        } else {
            addOwnObject(c);
        }
        return;
    }
    if (!moved) return;
    if (c.owner != nullptr && !c.builtTrigger) {
        // On the body's own object, at the same scale: it moves with the body.
        if (c.obj == c.owner->obj) return;
        // Tiny differences are ignored without being stored, so a slow drift still adds up against
        // the old offset until it counts.
        const btTransform rel = relativeFrame(c, *c.owner);
        if (nearlyEqual(rel, c.rel)) return;
        c.rel = rel;
        // A body that is already dirty needs nothing more, since its rebuild reads the new rel.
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
        // Both transforms are set alike, so that the jump does not look like motion to Bullet.
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        if (c.inWorld) {
            moveAndWake(*c.object, !c.builtTrigger);
            stir(c);
        }
    }
}

// Bullet puts a body's origin at its centre of mass, so children are shifted back by com: an
// offset of (2, 0, 0) with com at (1, 0, 0) places the child at (1, 0, 0).
btTransform PhysicsWorld::Impl::childTransform(const BodyRec& b, const ColliderRec& c) {
    return btTransform(btQuaternion::getIdentity(), -b.com) * c.rel;
}

// Serves static colliders and triggers; a solid collider of a body becomes a compound child
// instead. It expects shape, built, owner and builtTrigger to be up to date.
void PhysicsWorld::Impl::addOwnObject(ColliderRec& c) {
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *c.object;
    obj.setCollisionShape(c.shape.get());
    // The cast matters: the pointer is read back as an Owner, so exactly that base's address has
    // to be stored.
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
    // Has to follow addCollisionObject, which creates the bounds that wakeAround reads.
    if (!c.builtTrigger) wakeAround(obj);
    stir(c);
}

void PhysicsWorld::Impl::rebuildDirtyBodies() {
    // The swap reuses both vectors' storage, and clearing dirtyBodies then drops the previous
    // batch it received.
    rebuilt.swap(dirtyBodies);
    dirtyBodies.clear();
    auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
    std::sort(rebuilt.begin(), rebuilt.end(), byId);
    for (BodyRec* b : rebuilt) {
        // The solid colliders, in creation order.
        b->children.clear();
        for (ColliderRec* c : b->members)
            if (c->comp != nullptr && !c->builtTrigger) b->children.push_back(c);
        // members has no order, so sorting by id makes the compound's child order, and with it
        // each childIndex, repeatable.
        std::sort(b->children.begin(), b->children.end(), byId);
    }
    for (BodyRec* b : rebuilt) rebuildBody(*b);
}

// Builds the body anew from its component and its sorted children, reusing the btRigidBody if
// there is one. It leaves the world first, because mass and flags must not change while Bullet
// holds it.
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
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
    // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3. Without solid colliders it
    // stays at the object's origin.
    float total = 0;
    for (ColliderRec* c : b.children) {
        com += c->rel.getOrigin() * c->volume;
        total += c->volume;
    }
    b.com = total > 0 ? com / total : btVector3(0, 0, 0);
    b.centred = b.com.isZero();

    // The btRigidBody still points at the old compound until setCollisionShape below, so it has to
    // outlive this line.
    if (b.compound) retired.push_back(std::move(b.compound));
    for (std::size_t i = 0; i < b.children.size(); ++i)
        b.children[i]->childIndex = static_cast<int>(i);
    // A lone collider is itself the centre of mass, so even one placed off the object's origin
    // qualifies, provided it is not turned.
    b.direct = b.children.size() == 1 &&
               nearlyEqual(childTransform(b, *b.children[0]), btTransform::getIdentity());
    if (!b.direct) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        for (ColliderRec* c : b.children)
            b.compound->addChildShape(childTransform(b, *c), c->shape.get());
    }
    btCollisionShape* shape = b.direct ? b.children[0]->shape.get() : b.compound.get();

    btVector3 inertia(0, 0, 0);
    const float mass = b.kinematic ? 0.0f : b.mass;
    // An empty compound has no extent to derive an inertia from; it stays zero, which Bullet takes
    // as a body that torques cannot turn.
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

    // The reverse of writePose: the object's pose is shifted to the centre of mass. An unturned
    // object at (10, 0, 0) with com (0, 1, 0) gives a body at (10, 1, 0).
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
    // Follows addRigidBody because that call gives a dynamic body the world's gravity unless the
    // flag is already set.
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
    // The velocities were taken over above, so those requests are done. A pending force is left
    // for applyMotion.
    Access::velocityDirty(comp) = false;
    Access::angularDirty(comp) = false;
}

// The write-back stores the version it produced, so a body's own movement is not pushed back to it
// as a teleport.
void PhysicsWorld::Impl::pushBodyPose(BodyRec& b) {
    const std::uint64_t v = b.obj->poseVersion();
    if (v == b.poseVersion && b.obj->parent() == b.parent) return;
    teleport(b, v);
}

void PhysicsWorld::Impl::teleport(BodyRec& b, std::uint64_t v) {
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

// Hands velocity and force requests to Bullet and clears them. A kinematic body follows its
// transform, so its requests are dropped. The references alias the component's fields, which is
// why the resets at the end take effect there.
void PhysicsWorld::Impl::applyMotion(BodyRec& b) {
    RigidBody& c = *b.comp;
    Vec3& force = Access::pendingForce(c);
    bool& velocityDirty = Access::velocityDirty(c);
    bool& angularDirty = Access::angularDirty(c);
    if (!b.kinematic) {
        btRigidBody& rb = *b.rb;
        rb.activate(true);
        if (velocityDirty) rb.setLinearVelocity(bt(Access::velocity(c)));
        if (angularDirty)
            rb.setAngularVelocity(b.freeze ? btVector3(0, 0, 0) : bt(Access::angularVelocity(c)));
        if (force != Vec3{0}) rb.applyCentralForce(bt(force));
    }
    force = Vec3{0};
    velocityDirty = false;
    angularDirty = false;
}

}  // namespace jb
