/*
 * Turns Bullet's contact manifolds into start, lasting and end callbacks on game components.
 * gatherTouches() reduces the contact points to one touch per collider pair, sorted by key;
 * reportContacts() merges that list with the pairs remembered from the previous call and derives a
 * phase for each. The events are then delivered to both sides, to the collider's object and to its
 * body's object. endPairsNow() ends the pairs of one collider id outside that cycle. The
 * remembered pairs must stay sorted by key, as the merge relies on it.
 */
#include "engine/physics/detail/World.h"

#include <algorithm>

#include "engine/physics/detail/Convert.h"

namespace jb {

using namespace physics_detail;

// A collider is heard through its own object or through the object of the body it belongs to,
// because events are delivered to both.
bool PhysicsWorld::Impl::heard(const ColliderRec& c) {
    if (c.obj->hasPhysicsReceivers()) return true;
    return c.owner != nullptr && c.owner->obj != c.obj && c.owner->obj->hasPhysicsReceivers();
}

// Coarse test for a whole manifold, made before its points are looked at. A body's compound stands
// for several colliders, so one child with receivers is enough; empty child slots are skipped.
bool PhysicsWorld::Impl::heardAny(const btCollisionObject* o) {
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (owner == nullptr) return false;
    if (owner->kind == Owner::Kind::Collider) return heard(*static_cast<const ColliderRec*>(owner));
    auto* b = static_cast<const BodyRec*>(owner);
    if (b->obj != nullptr && b->obj->hasPhysicsReceivers()) return true;
    for (const ColliderRec* c : b->children)
        if (c != nullptr && c->obj->hasPhysicsReceivers()) return true;
    return false;
}

// Returns the shared touchBuf, so the result holds until the next call. The touches carry raw
// record pointers, which reportContacts() turns into references before any callback runs.
std::vector<PhysicsWorld::Impl::Touch>& PhysicsWorld::Impl::gatherTouches() {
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
            // For a compound body the point's index selects the child collider that was hit, so
            // one manifold can yield touches for several pairs.
            ColliderRec* c0 = colliderOf(o0, pt.m_index0);
            ColliderRec* c1 = colliderOf(o1, pt.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
            if (!heard(*c0) && !heard(*c1)) continue;
            if (!pairReports(sideOf(*c0), sideOf(*c1))) continue;
            btVector3 normal = pt.m_normalWorldOnB;  // points from o1 towards o0
            // The lower id goes first, so a pair has the same key whichever way round Bullet lists
            // it. The normal is flipped along with the swap and so still points from the second
            // collider to the first.
            if (c0->id > c1->id) {
                std::swap(c0, c1);
                normal = -normal;
            }
            const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            now.push_back(Touch{{c0->id, c1->id}, c0, c1, pt.getDistance(), point, normal});
        }
    }
    // Sorting by distance within a key makes unique() keep the closest point: of 0.004 and -0.002
    // for the same pair, -0.002 stays. The key order is also what the merge in reportContacts()
    // walks along.
    std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Touch& x, const Touch& y) { return x.key == y.key; }),
              now.end());
    return now;
}

// Colliders without a simulated body count as standing still.
Vec3 PhysicsWorld::Impl::velocityOf(const ColliderRec& c) {
    return c.owner != nullptr && c.owner->rb ? vec(c.owner->rb->getLinearVelocity()) : Vec3{0};
}

// Copies what callbacks will need into references and plain values, so that an end can still be
// reported in a later step, when the touch and its record pointers are no longer at hand.
PairState PhysicsWorld::Impl::stateOf(const Touch& t) {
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

// Merges two lists sorted by key. With (1,2) and (1,5) remembered and (1,5) and (2,3) touching
// now, (1,2) ends, (1,5) lasts and (2,3) starts.
void PhysicsWorld::Impl::reportContacts() {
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
        // The remembered key is smaller than the next current one, or no current ones are left, so
        // that pair no longer touches. Its event carries the last remembered state.
        if (k == now.size() || (i < pairs.size() && pairs[i].first < now[k].key)) {
            ends.push_back({Phase::End, pairs[i].second});
            ++i;
            continue;
        }
        PairState st = stateOf(now[k]);
        Phase phase = Phase::Start;
        if (i < pairs.size() && pairs[i].first == now[k].key) {
            // A pair that switched between trigger and contact ends as its old kind and starts as
            // the new one, because the two kinds go to different callbacks.
            if (pairs[i].second.trigger == st.trigger)
                phase = Phase::Lasting;
            else
                ends.push_back({Phase::End, pairs[i].second});
            ++i;
        }
        next.emplace_back(now[k].key, st);
        others.push_back({phase, st});
        ++k;
    }
    // The new pairs must be in place before the first callback, since a callback that ends pairs
    // edits this list. Ends are delivered ahead of starts and lasting events.
    pairs.swap(next);
    for (const Event& e : ends) deliver(e);
    for (const Event& e : others) deliver(e);
    endBuf = std::move(ends);
    otherBuf = std::move(others);
}

// The pairs are taken out before anything is delivered, so a nested call from a callback does not
// find them again. Erasing keeps the remaining pairs in key order.
void PhysicsWorld::Impl::endPairsNow(std::uint64_t id) {
    std::vector<Event> ends;
    std::erase_if(pairs, [&](std::pair<PairKey, PairState>& p) {
        if (p.first.first != id && p.first.second != id) return false;
        ends.push_back({Phase::End, p.second});
        return true;
    });
    for (const Event& e : ends) deliver(e);
}

bool PhysicsWorld::Impl::receives(const GameObject* o) {
    return o != nullptr && o->activeInHierarchy() && !o->isBeingRemoved();
}

void PhysicsWorld::Impl::deliverTo(GameObject* o, const Event& e, const Collision& col,
                                   GameObject& other) {
    if (!receives(o)) return;
    const std::uint32_t bit = e.st.trigger ? kCbTrigger : kCbContact;
    const auto& comps = o->components();
    // Callbacks may add components (delivered from the next event on) but never free any.
    const std::size_t count = comps.size();
    // The count is fixed up front so that components added by a callback wait, while the second
    // test guards against a list that has become shorter.
    for (std::size_t i = 0; i < count && i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (c.isBeingRemoved() || (c.type().callbacks & bit) == 0) continue;
        // Checked again for each component, because an earlier callback may have deactivated or
        // removed the object.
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

bool PhysicsWorld::Impl::hasReceiver(const GameObject* o, std::uint32_t bit) {
    // The object counts its contact and trigger receivers: most sides of most pairs have none.
    if (o == nullptr || !o->hasPhysicsReceivers()) return false;
    for (const auto& c : o->components())
        if ((c->type().callbacks & bit) != 0) return true;
    return false;
}

// Presents the event as one side sees it. References are resolved here, at delivery, and a side
// whose counterpart no longer resolves gets no callback.
void PhysicsWorld::Impl::deliverSide(const Event& e, bool sideA) {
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
    // The stored normal points towards side a, so it is negated for side b; each side sees it
    // pointing at itself. The relative velocity is own minus other: 3 against -1 along an axis
    // gives 4.
    col.normal = sideA ? st.normal : -st.normal;
    col.relativeVelocity = sideA ? st.velA - st.velB : st.velB - st.velA;
    deliverTo(self, e, col, *other);
    // The body's object hears of its descendants' colliders too. When both are the same object,
    // the call above has already served it.
    if (selfBody != nullptr && selfBody != self) deliverTo(selfBody, e, col, *other);
}

void PhysicsWorld::Impl::deliver(const Event& e) {
    deliverSide(e, true);
    deliverSide(e, false);
}

}  // namespace jb
