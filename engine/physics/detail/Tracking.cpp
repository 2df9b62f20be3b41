/*
 * Keeps the records of colliders, bodies and the scene objects they sit on, and queues what
 * changed for a later sync. Attaching links a component to a record and to its object's node;
 * detaching cuts the component off and leaves the record in a departed list until purgeDeparted
 * unlinks and frees it. A null comp marks a record that has left. The queues hold raw pointers, so
 * they must drop a record before it is freed.
 */
#include "engine/physics/detail/World.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace jb {

using namespace physics_detail;

// Binary search, so colliders must stay sorted by id; null when the id is absent.
ColliderRec* PhysicsWorld::Impl::findCollider(std::uint64_t id) {
    auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                               [](const auto& r, std::uint64_t v) { return r->id < v; });
    return it != colliders.end() && (*it)->id == id ? it->get() : nullptr;
}

// The id is kept in the component and outlasts the record. A collider enabled again before the
// purge gets its old record back; after it, a fresh one under the old id, which may belong
// mid-list, hence the sorted insert.
void PhysicsWorld::Impl::attachCollider(Collider& c) {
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
    // A reused record is still in its node's list. Adding it twice would leave a dangling pointer,
    // as the purge erases one entry.
    if (rec->node == nullptr) {
        rec->node = &nodeOf(*rec->obj);
        rec->node->colliders.push_back(rec);
    }
    watchAncestors(*rec->obj);
    refreshHeard(*rec->node, *rec->obj);
    queue(*rec);
}

void PhysicsWorld::Impl::detachCollider(Collider& c) {
    ColliderRec* rec = Access::rec(c);
    if (rec == nullptr) return;
    rec->comp = nullptr;
    Access::rec(c) = nullptr;
    // Disabling, enabling and disabling again before the purge must list the record once, or it
    // would be unlinked twice.
    if (!rec->departing) {
        rec->departing = true;
        departedColliders.push_back(rec);
    }
    if (c.gameObject().isBeingRemoved()) endPairsNow(rec->id);
}

ObjectNode& PhysicsWorld::Impl::nodeOf(GameObject& o) {
    if (ObjectWatcher* w = o.watcher()) return *static_cast<ObjectNode*>(w);
    auto fresh = std::make_unique<ObjectNode>();
    fresh->world = this;
    fresh->ref = Ref<GameObject>(&o);
    fresh->parent = o.parent();
    ObjectNode& n = *fresh;
    nodes.push_back(std::move(fresh));
    o.setWatcher(&n);
    return n;
}

void PhysicsWorld::Impl::watchAncestors(GameObject& o) {
    for (GameObject* p = o.parent(); p != nullptr && p->watcher() == nullptr; p = p->parent())
        nodeOf(*p);
}

// heardNodes changes only when a node's flag flips, so it equals the number of nodes with the flag
// set; sweepNodes subtracts those it drops.
void PhysicsWorld::Impl::refreshHeard(ObjectNode& n, const GameObject& o) {
    const bool h = o.hasPhysicsReceivers();
    if (h == n.heard) return;
    n.heard = h;
    heardNodes += h ? 1 : -1;
}

void PhysicsWorld::Impl::queue(ObjectNode& n) {
    if (n.queued) return;
    n.queued = true;
    movedNodes.push_back(&n);
}

void PhysicsWorld::Impl::queue(ColliderRec& c) {
    if (c.queued) return;
    c.queued = true;
    changedColliders.push_back(&c);
}

void PhysicsWorld::Impl::queue(BodyRec& b) {
    if (b.queued) return;
    b.queued = true;
    changedBodies.push_back(&b);
}

void PhysicsWorld::Impl::visit(GameObject& o, std::uint32_t pass, bool reparented) {
    ObjectWatcher* w = o.watcher();
    if (w == nullptr) return;
    auto& n = *static_cast<ObjectNode*>(w);
    // A node walked already in this pass is walked again to mark a reparenting above it.
    if (n.visited == pass && !reparented) return;
    n.visited = pass;
    refreshHeard(n, o);
    // The node remembers the parent it last saw, so a difference means the object was moved in the
    // hierarchy, and the colliders walked from here down must look up their owner again.
    if (n.parent != o.parent()) {
        n.parent = o.parent();
        reparented = true;
    }
    for (ColliderRec* c : n.colliders) {
        c->ownerCheck = c->ownerCheck || reparented;
        queue(*c);
    }
    if (n.body != nullptr) queue(*n.body);
    for (const auto& child : o.children()) visit(*child, pass, reparented);
}

void PhysicsWorld::Impl::ownersChangedBelow(GameObject& o) {
    ObjectWatcher* w = o.watcher();
    if (w == nullptr) return;
    for (ColliderRec* c : static_cast<ObjectNode*>(w)->colliders) {
        c->ownerCheck = true;
        queue(*c);
    }
    for (const auto& child : o.children()) ownersChangedBelow(*child);
}

// The last member fills the gap: taking A out of A, B, C leaves C, B, so member order is not kept.
void PhysicsWorld::Impl::setOwner(ColliderRec& c, BodyRec* b) {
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

void PhysicsWorld::Impl::sweepNodes() {
    // The limit grows with the survivors: after a sweep that left 100 nodes, the next waits for
    // 456.
    if (nodes.size() < 2 * nodesAtSweep + 256) return;
    std::erase_if(nodes, [&](const std::unique_ptr<ObjectNode>& n) {
        // A queued node must stay even when its object is gone, because movedNodes still points at
        // it.
        if (n->ref.get() != nullptr || !n->colliders.empty() || n->body != nullptr || n->queued)
            return false;
        if (n->heard) --heardNodes;
        return true;
    });
    nodesAtSweep = nodes.size();
}

void PhysicsWorld::Impl::attachBody(RigidBody& b) {
    if (Access::rec(b) != nullptr) return;
    GameObject& o = b.gameObject();
    // One body per object: a refused one gets no record, so detachBody returns early for it.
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
    // Ids only grow and each body gets a new record, so appending keeps the list sorted for
    // eraseById.
    bodies.push_back(std::move(rec));
    ownersChangedBelow(o);
}

void PhysicsWorld::Impl::detachBody(RigidBody& b) {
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

void PhysicsWorld::Impl::purgeDeparted() {
    auto gone = [](const auto* r) { return r->comp == nullptr; };
    std::erase_if(stirred, gone);
    std::erase_if(changedColliders, gone);
    // In creation order, as Bullet is told of objects leaving (its arrays keep that order).
    auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
    std::sort(departedColliders.begin(), departedColliders.end(), byId);
    std::sort(departedBodies.begin(), departedBodies.end(), byId);
    for (ColliderRec* c : departedColliders) {
        c->departing = false;
        if (c->comp != nullptr) continue;  // enabled again before the sync
        removeOwnObject(*c);
        if (c->owner != nullptr && !c->builtTrigger) markDirty(*c->owner);
        // Without this, the body loop below would write through members already freed.
        setOwner(*c, nullptr);
        auto& own = c->node->colliders;
        own.erase(std::find(own.begin(), own.end(), c));
    }
    std::vector<ColliderRec*> leaving;
    leaving.swap(departedColliders);
    for (ColliderRec* c : leaving)
        if (c->comp == nullptr) eraseById(colliders, c, retired);
    if (departedBodies.empty()) return;
    std::erase_if(drowsy, gone);
    std::erase_if(changedBodies, gone);
    // Must follow the collider loop, which can mark a departed body dirty.
    std::erase_if(dirtyBodies, gone);
    for (BodyRec* b : departedBodies) {
        removeBodyFromWorld(*b);
        for (ColliderRec* c : b->members) {
            // Set directly, since setOwner would remove entries from members during this loop.
            c->owner = nullptr;
            c->forceRebuild = true;
            queue(*c);
        }
        b->members.clear();
    }
    for (BodyRec* b : departedBodies) eraseById(bodies, b, retired);
    departedBodies.clear();
}

}  // namespace jb
