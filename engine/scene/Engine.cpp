/*
 * Runs the frame loop and owns the life of every scene object, from creation or copying through
 * activation and start to deferred removal. A component passes from activateComponent to the start
 * queue, then into the dispatch lists that tick walks, and leaves those lists as soon as it is
 * disabled or marked for removal. Removal has two stages: marking takes a subtree out of the lists
 * at once, and a later flush runs its last callbacks and frees it. Frames and walks are counted,
 * so flushes and scene loads asked for inside a callback wait until no list or object in use can
 * be freed under it.
 */
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/StateHash.h"
#include "engine/scene/Binding.h"

namespace jb {

Engine::Engine(std::uint32_t seed) : scheduler_(clock_), random_(seed) {}

Engine::~Engine() {
    // Objects are torn down with their callbacks while every extension still exists, then the
    // extensions go in reverse order of creation. The teardown counts as a walk that never
    // ends: a flush or scene load asked for by its callbacks is dropped, not carried out.
    ++walkDepth_;
    // Both root lists are marked before the first teardown callback runs, so a callback that looks
    // at another object already sees it as being removed and nothing can be activated again.
    for (auto& r : sceneRoots_) markRemoving(*r);
    for (auto& r : persistentRoots_) markRemoving(*r);
    for (auto& r : sceneRoots_) teardown(*r);
    for (auto& r : persistentRoots_) teardown(*r);
    sceneRoots_.clear();
    persistentRoots_.clear();
    templates_.clear();
    for (auto it = extensionOrder_.rbegin(); it != extensionOrder_.rend(); ++it)
        extensions_.erase(*it);
}

// --- Frame loop ---------------------------------------------------------------------------------

void Engine::tick(float unscaledDt) {
    if (inFrame_) {
        log::error("Engine::tick called from inside a frame; ignored");
        return;
    }
    // The walk count can be above zero outside a frame too, for example while a flush or a scene
    // load runs onDestroy or onCreate.
    if (walkDepth_ > 0) {
        log::error("Engine::tick called from inside a callback; ignored");
        return;
    }
    if (paused_) return;
    inFrame_ = true;
    const int steps = clock_.beginFrame(unscaledDt);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame();
    // Runs even when the clock grants no physics step this frame, so a newly enabled component
    // still gets onStart before its first onFrame.
    runStartPass();
    for (int i = 0; i < steps; ++i) {
        clock_.beginPhysicsStep();
        // Picks up components enabled since the last pass, such as those enabled by the previous
        // step. What is enabled in the last step waits for the next tick, and gets no onFrame
        // before then because only started components are listed.
        runStartPass();
        dispatch(kListPhysics, [](Component& c) { c.onPhysicsStep(); });
        for (std::size_t k = 0; k < systems_.size(); ++k)
            systems_[k]->physicsStep(Clock::kFixedDeltaTime);
        clock_.endPhysicsStep();
        // Calls flushNow directly because flushRemovals would only defer while inFrame_ is set.
        // Objects removed in one step are therefore gone before the next step runs.
        flushNow();
    }
    dispatch(kListFrame, [](Component& c) { c.onFrame(); });
    scheduler_.runRoutinePhase();
    scheduler_.runDelayedCallPhase();
    dispatch(kListLate, [](Component& c) { c.onLateFrame(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame();
    inGuiPass_ = true;
    dispatch(kListGui, [](Component& c) { c.onGui(); });
    inGuiPass_ = false;
    flushNow();
    inFrame_ = false;
    // Loading waits until inFrame_ is cleared. The pending index is reset before the load, so a
    // request made by a callback during it is kept for later and not wiped out.
    if (pendingLoad_ >= 0 && sceneIsReady(pendingLoad_)) {
        int index = pendingLoad_;
        pendingLoad_ = -1;
        performLoad(index);
    }
}

// dispatchIndex_ per list: -1 not listed, kPendingMark waiting to be appended, >= 0 its slot,
// kGhostBase - slot when it left during the current walk and its slot is still free.
static constexpr std::uint32_t kListBits[] = {kCbFrame, kCbLateFrame, kCbPhysicsStep, kCbGui};
static constexpr std::int32_t kPendingMark = -2;
// The mapping is its own inverse: slot 0 becomes -3 and slot 5 becomes -8, and kGhostBase - (-8)
// gives 5 again. Ghost values start below kPendingMark, so the two never collide.
static constexpr std::int32_t kGhostBase = -3;

// Calls fn on each component that was listed when the walk began. Entries that leave meanwhile
// turn into null holes and new ones go to the pending list, so indices stay fixed until the
// outermost walk of this list ends.
template <class Fn>
void Engine::dispatch(ListKind kind, Fn&& fn) {
    WalkScope walk(*this);
    DispatchList& l = lists_[kind];
    // Compaction moves entries, so it must not run while an outer walk of the same list is still
    // using their indices.
    if (l.iterating == 0) compact(l, kind);
    ++l.iterating;
    // Components leave the lists when they are disabled or marked for removal, so a live
    // entry needs no further check.
    const std::size_t n = l.items.size();
    Component* const* items = l.items.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = items[i]) fn(*c);
        // A callback may have grown the vector (pending adds go elsewhere, but be safe).
        items = l.items.data();
    }
    // Ghosts that never came back become unlisted here. This has to happen before compact, which
    // may move entries and so make a remembered slot meaningless. A ghost that did return has an
    // index of 0 or more again and is left alone.
    if (--l.iterating == 0) {
        for (Component* c : l.ghosts)
            if (c->dispatchIndex_[kind] <= kGhostBase) c->dispatchIndex_[kind] = -1;
        l.ghosts.clear();
        compact(l, kind);
    }
}

// Enters a component in the list of each frame callback its class overrides. Calling it for one
// that is already listed or pending changes nothing, which runStartPass relies on when onStart
// disabled and re-enabled its own component.
void Engine::addToLists(Component& c) {
    for (int k = 0; k < kListCount; ++k) {
        if ((c.callbacks_ & kListBits[k]) == 0) continue;
        DispatchList& l = lists_[k];
        const std::int32_t idx = c.dispatchIndex_[k];
        if (idx <= kGhostBase) {  // back within the walk it left: its old turn
            const std::int32_t slot = kGhostBase - idx;
            l.items[static_cast<std::size_t>(slot)] = &c;
            --l.holes;
            c.dispatchIndex_[k] = slot;
            continue;
        }
        if (idx != -1) continue;
        // Growing the list during a walk is avoided, so the newcomer is appended once the
        // outermost walk ends and gets its first turn in the next one.
        if (l.iterating > 0) {
            l.pending.push_back(&c);
            c.dispatchIndex_[k] = kPendingMark;
        } else {
            c.dispatchIndex_[k] = static_cast<std::int32_t>(l.items.size());
            l.items.push_back(&c);
        }
    }
}

void Engine::removeFromLists(Component& c) {
    // Always a tombstone: the list is compacted (in order) before its next walk, so removing
    // many components costs one pass instead of one shift each.
    for (int k = 0; k < kListCount; ++k) {
        std::int32_t idx = c.dispatchIndex_[k];
        if (idx == -1) continue;
        DispatchList& l = lists_[k];
        if (idx == kPendingMark) {
            l.pending.erase(std::find(l.pending.begin(), l.pending.end(), &c));
        } else if (idx <= kGhostBase) {
            // Erases every match, not just the first: a component that left, returned and left
            // again within one walk has two entries here. Teardown comes through this branch, so
            // no ghost pointer outlives its component.
            l.ghosts.erase(std::remove(l.ghosts.begin(), l.ghosts.end(), &c), l.ghosts.end());
        } else {
            l.items[static_cast<std::size_t>(idx)] = nullptr;
            ++l.holes;
            // Remembers the slot for the rest of the walk. If the component is enabled again
            // before the walk ends, it takes its old place and keeps its order among the others.
            if (l.iterating > 0) {
                c.dispatchIndex_[k] = kGhostBase - idx;
                l.ghosts.push_back(&c);
                continue;
            }
        }
        c.dispatchIndex_[k] = -1;
    }
}

void Engine::compact(DispatchList& l, int kind) {
    // Holes are cheap to skip and compaction touches every component, so it waits until a
    // quarter of the list is holes.
    if (l.holes > 0 && l.holes * 4 >= l.items.size()) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < l.items.size(); ++r) {
            if (Component* c = l.items[r]) {
                c->dispatchIndex_[kind] = static_cast<std::int32_t>(w);
                l.items[w++] = c;
            }
        }
        l.items.resize(w);
        l.holes = 0;
    }
    // Pending components are appended after the packing, so the index each one stores is final
    // until the next compaction.
    for (Component* c : l.pending) {
        c->dispatchIndex_[kind] = static_cast<std::int32_t>(l.items.size());
        l.items.push_back(c);
    }
    l.pending.clear();
}

// Gives each queued component its onStart and only then lists it for frame callbacks. The loop
// goes on until the queue stays empty, so a component enabled by another's onStart also starts
// within this pass.
void Engine::runStartPass() {
    WalkScope walk(*this);
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        // Taking the queue away first lets onStart append to startQueue_ without disturbing the
        // batch being walked.
        batch.swap(startQueue_);
        for (const auto& r : batch) {
            Component* c = r.get();
            if (c == nullptr) continue;
            // Cleared before the checks, so a component that was disabled before its turn can
            // queue again the next time it is enabled.
            c->startQueued_ = false;
            if (c->started_ || !c->running_ || c->removing_) continue;
            // Set before the call, so a component that disables and re-enables itself in onStart
            // goes straight to the lists and is not queued for a second start.
            c->started_ = true;
            c->onStart();
            if (c->running_ && !c->removing_) addToLists(*c);
        }
    }
}

// --- Component lifecycle ------------------------------------------------------------------------

void Engine::activateComponent(Component& c) {
    // Takes a component as far as its state allows: onCreate once, then onEnable, then the lists
    // if it has started before, or the start queue if not. Each callback may change that state, so
    // it is checked again after every one.
    GameObject& obj = *c.owner_;
    if (c.removing_) return;
    WalkScope walk(*this);
    if (!c.created_) {
        // The flag goes up before the callback, so an activation triggered from inside onCreate
        // cannot run it twice.
        c.created_ = true;
        c.onCreate();
        // onCreate may have deactivated the object or removed the component, in which case
        // onEnable must not follow.
        if (!obj.activeInHierarchy_ || c.removing_) return;
    }
    if (!c.enabled_ || c.running_) return;
    // Set before onEnable, so a component that disables itself there still gets the matching
    // onDisable.
    c.running_ = true;
    c.onEnable();
    if (!c.running_) return;  // disabled itself
    if (c.started_) {
        addToLists(c);
    } else if (!c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(Ref<Component>(&c));
    }
}

void Engine::deactivateComponent(Component& c, bool objectDeactivated) {
    // Routines end only when the object goes inactive; disabling just the component leaves them
    // running. This comes before the running check so that a disabled component's routines stop
    // too. Delayed calls are not cancelled in either case.
    if (objectDeactivated) scheduler_.stopAll(Ref<Component>(&c));
    if (!c.running_) return;
    WalkScope walk(*this);
    c.running_ = false;
    removeFromLists(c);
    c.onDisable();
}

void Engine::onComponentEnabledChanged(Component& c) {
    // On an unattached component or an inactive object the flag alone is enough: activateComponent
    // reads it when the object becomes active.
    if (c.owner_ == nullptr || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_)
        activateComponent(c);
    else
        deactivateComponent(c, false);
}

// --- Objects ------------------------------------------------------------------------------------

std::unique_ptr<GameObject> Engine::makeDetached(std::string name) {
    return std::make_unique<GameObject>(std::move(name));
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    // A parent that is not live is ignored, and the new object becomes a scene root instead.
    if (parent != nullptr && parent->live_) return parent->addChild(std::move(name));
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *obj;
    obj->setLiveRecursive(this, true);
    addRoot(std::move(obj));
    // The active state is worked out last, when the object is live and already in its root list.
    ref.refreshActive();
    return ref;
}

namespace {

using ObjectMap = std::unordered_map<const GameObject*, GameObject*>;
using ComponentMap = std::unordered_map<const Component*, Component*>;

// Points a reference at the copy if its target was copied; a reference to something outside the
// subtree, or a null one, stays as it is. The raw pointer carries no type, so isObject must match
// what the reference really holds.
void redirect(RefBase& r, const ObjectMap& objs, const ComponentMap& comps, bool isObject) {
    void* p = r.raw();
    if (p == nullptr) return;
    if (isObject) {
        auto it = objs.find(static_cast<const GameObject*>(p));
        if (it != objs.end()) r = Ref<GameObject>(it->second);
    } else {
        auto it = comps.find(static_cast<const Component*>(p));
        if (it != comps.end()) r = Ref<Component>(it->second);
    }
}

// References from the copied fields into the copied subtree point at the copy.
void redirectFields(Component& c, const ObjectMap& objs, const ComponentMap& comps) {
    for (const FieldInfo& f : c.type().fields) {
        if (f.kind == FieldKind::Binding) {
            // A bound call aimed into the subtree (target or object argument) follows the copy.
            auto follow = [&](Binding& b) {
                redirect(b.target, objs, comps, true);
                if (auto* a = std::get_if<Ref<GameObject>>(&b.arg)) redirect(*a, objs, comps, true);
            };
            void* addr = f.address(c);
            if (f.array) {
                for (auto& b : *static_cast<std::vector<Binding>*>(addr)) follow(b);
            } else {
                follow(*static_cast<Binding*>(addr));
            }
            continue;
        }
        // Only object and component references can point into the copied subtree. The other kinds,
        // template references included, keep what the clone gave them.
        if (f.kind != FieldKind::Object && f.kind != FieldKind::Component) continue;
        const bool isObject = f.kind == FieldKind::Object;
        void* addr = f.address(c);
        if (f.array) {
            if (isObject) {
                for (auto& r : *static_cast<std::vector<Ref<GameObject>>*>(addr))
                    redirect(r, objs, comps, true);
            } else {
                for (auto& r : *static_cast<std::vector<Ref<Component>>*>(addr))
                    redirect(r, objs, comps, false);
            }
        } else {
            redirect(*static_cast<RefBase*>(addr), objs, comps, isObject);
        }
    }
}

}  // namespace

// Works in two passes: it copies every object and component while recording old-to-new pairs, then
// redirects references, since a field may point at an object that is copied later. The result is
// detached, and no callback has run. With `uncopyable` set, the first type without a clone
// function stores its name there and the result is null; without it, such components are logged
// and left out.
std::unique_ptr<GameObject> Engine::cloneTree(const GameObject& source, std::string* uncopyable) {
    ObjectMap objs;
    ComponentMap comps;
    std::vector<Component*> copies;
    // Iterative copy keeps deep hierarchies off the call stack.
    struct Item {
        const GameObject* src;
        GameObject* dstParent;
    };
    std::unique_ptr<GameObject> root;
    std::vector<Item> stack{{&source, nullptr}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const GameObject& src = *item.src;
        auto dst = std::make_unique<GameObject>(src.name_);
        dst->tag_ = src.tag_;
        dst->layer_ = src.layer_;
        dst->static_ = src.static_;
        dst->activeSelf_ = src.activeSelf_;
        dst->localPosition_ = src.localPosition_;
        dst->localRotation_ = src.localRotation_;
        dst->localScale_ = src.localScale_;
        objs[&src] = dst.get();
        for (const auto& c : src.components_) {
            // Components and children already marked for removal are not copied. They have no
            // entry in the maps, so a copied reference to one still points at the original.
            if (c->removing_) continue;
            if (!c->type_->clone) {
                if (uncopyable != nullptr) {
                    *uncopyable = c->type_->name;
                    return nullptr;
                }
                log::error("Component type " + c->type_->name + " cannot be copied; left out of " +
                           src.path());
                continue;
            }
            auto copy = c->type_->clone(*c);
            copy->owner_ = dst.get();
            comps[c.get()] = copy.get();
            copies.push_back(copy.get());
            // Counts components that override contact or trigger callbacks. The flush subtracts
            // one under the same condition when it removes a component, so both tests must stay
            // alike.
            if (copy->callbacks_ & (kCbContact | kCbTrigger)) ++dst->physicsReceivers_;
            dst->components_.push_back(std::move(copy));
        }
        // The raw pointer is kept because dst is moved from just below, while the children still
        // need their new parent.
        GameObject* placed = dst.get();
        if (item.dstParent == nullptr) {
            root = std::move(dst);
        } else {
            dst->parent_ = item.dstParent;
            item.dstParent->children_.push_back(std::move(dst));
        }
        // Pushed in reverse because the stack hands out the last entry first: for children A, B, C
        // the pushes are C, B, A, so A is copied first and the copy keeps the sibling order.
        for (auto it = src.children_.rbegin(); it != src.children_.rend(); ++it)
            if (!(*it)->removing_) stack.push_back({it->get(), placed});
    }
    for (Component* c : copies) redirectFields(*c, objs, comps);
    return root;
}

GameObject& Engine::adoptDetached(GameObject& parent, std::unique_ptr<GameObject> child) {
    // Only trees outside the running world may be joined this way, as no live flag or active state
    // is updated here. The assert is compiled out when NDEBUG is defined, so callers must keep to
    // the rule themselves.
    assert(!parent.live_ && !child->live_ && child->parent_ == nullptr);
    GameObject& ref = *child;
    child->parent_ = &parent;
    parent.children_.push_back(std::move(child));
    return ref;
}

GameObject& Engine::instantiate(const GameObject& source, const Vec3& position,
                                const Quat& rotation, GameObject* parent) {
    // Called without `uncopyable`, cloneTree never returns null, so the result needs no check.
    auto copy = cloneTree(source);
    // Only the top object is renamed: a copy of "Rock" is called "Rock(Clone)", while its children
    // keep their names.
    copy->name_ = source.name_ + "(Clone)";
    GameObject& ref = *copy;
    if (parent != nullptr && parent->live_) {
        copy->parent_ = parent;
        copy->setLiveRecursive(this, true);
        copy->setPersistentRecursive(parent->persistent_);
        parent->children_.push_back(std::move(copy));
        // A copy made under a parent that is being removed is marked as well; otherwise it could
        // be activated below just before its parent is freed.
        if (parent->removing_) joinRemoval(ref, *parent);
    } else {
        copy->setLiveRecursive(this, true);
        addRoot(std::move(copy));
    }
    // Placement comes before activation, so onCreate and onEnable already find the copy where the
    // caller wanted it.
    ref.setPositionAndRotation(position, rotation);
    ref.refreshActive();
    return ref;
}

GameObject* Engine::instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
    const GameObject* proto = tmpl.prototype;
    // The stored prototype wins; the name is looked up only when there is none. A reference made
    // before its template was added therefore works once the template exists.
    if (proto == nullptr && !tmpl.name.empty()) proto = findTemplate(tmpl.name);
    if (proto == nullptr) {
        log::error("Template not set or unknown: \"" + tmpl.name + "\"");
        return nullptr;
    }
    return &instantiate(*proto, position, rotation, parent);
}

// --- Removal ------------------------------------------------------------------------------------

void Engine::markRemoving(GameObject& obj) {
    // Marks the whole subtree and stops its frame callbacks at once, even in the middle of a walk.
    // running_ stays set on purpose, as teardown reads it to decide whether onDisable is still
    // due.
    obj.removing_ = true;
    for (auto& c : obj.components_) {
        c->removing_ = true;
        removeFromLists(*c);
    }
    for (auto& ch : obj.children_) markRemoving(*ch);
}

void Engine::joinRemoval(GameObject& obj, const GameObject& doomedParent) {
    markRemoving(obj);
    // If the parent's teardown has begun, its walk may already be past the point where it would
    // reach this object, so the object is torn down here. Otherwise the parent's own teardown gets
    // to it later.
    if (doomedParent.tornDown_) teardown(obj);
}

void Engine::remove(GameObject& obj, float delay) {
    if (!obj.live_) {
        log::error("remove: " + obj.path() + " is not in the running world");
        return;
    }
    if (delay > 0) {
        // The delayed call holds a Ref and not a pointer: if the object is freed before the delay
        // is over, the call finds null and does nothing. It has no owner, so removing a component
        // does not cancel it.
        Ref<GameObject> r(&obj);
        scheduler_.schedule({}, "remove", delay, [this, r] {
            if (GameObject* o = r.get()) remove(*o);
        });
        return;
    }
    // A second request is ignored, as is one for an object inside a subtree already marked, so
    // each object is queued at most once.
    if (obj.removing_) return;
    markRemoving(obj);
    pendingObjects_.push_back(Ref<GameObject>(&obj));
}

void Engine::remove(Component& c, float delay) {
    if (delay > 0) {
        Ref<Component> r(&c);
        scheduler_.schedule({}, "remove", delay, [this, r] {
            if (Component* p = r.get()) remove(*p);
        });
        return;
    }
    // Also true when the whole object was marked earlier; its teardown then covers this component,
    // so it needs no entry of its own.
    if (c.removing_) return;
    c.removing_ = true;
    removeFromLists(c);
    pendingComponents_.push_back(Ref<Component>(&c));
}

// Ends a component's life without freeing it: pending work is dropped, then onDisable runs if it
// was running, and onDestroy if onCreate ever ran. Work is dropped a second time because these
// callbacks can start more.
void Engine::teardownComponent(Component& c) {
    Ref<Component> r(&c);
    scheduler_.stopAll(r);
    scheduler_.cancelAll(r);
    removeFromLists(c);
    if (c.running_) {
        c.running_ = false;
        c.onDisable();
    }
    if (c.created_) c.onDestroy();
    scheduler_.stopAll(r);  // routines started by the teardown callbacks
    scheduler_.cancelAll(r);
}

// Runs the last callbacks of a subtree, an object's own components before its children. Clearing
// the active flag first keeps setEnabled calls made in those callbacks from activating anything,
// and tornDown_ later tells the flush which children to detach.
void Engine::teardown(GameObject& obj) {
    obj.activeInHierarchy_ = false;
    obj.tornDown_ = true;
    // Walks by index and reads the size each time, because a callback may add components and make
    // the vector reallocate.
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        obj.components_[i]->removing_ = true;
        teardownComponent(*obj.components_[i]);
    }
    for (std::size_t i = 0; i < obj.children_.size(); ++i) teardown(*obj.children_[i]);
}

Engine::RootList& Engine::rootListOf(GameObject& obj) {
    return obj.persistent_ ? persistentRoots_ : sceneRoots_;
}

// Stores the object's own list position so that takeRoot and keepAcrossLoads need no search. The
// persistent flag picks the list, so it must be right before this call.
void Engine::addRoot(std::unique_ptr<GameObject> obj) {
    RootList& list = rootListOf(*obj);
    GameObject& ref = *obj;
    list.push_back(std::move(obj));
    ref.rootPos_ = std::prev(list.end());
}

std::unique_ptr<GameObject> Engine::takeRoot(GameObject& obj) {
    // The pointer is moved out before its node is erased, so erasing frees nothing and the caller
    // decides when the object dies. The persistent flag must still name the list that holds the
    // object.
    std::unique_ptr<GameObject> self = std::move(*obj.rootPos_);
    rootListOf(obj).erase(obj.rootPos_);
    return self;
}

void Engine::flushRemovals() {
    if (inFrame_ || walkDepth_ > 0) {
        // During a frame or walk the request is only noted. The flushes inside tick clear the note
        // when they run, and runDeferred handles it otherwise.
        flushDeferred_ = true;
        return;
    }
    flushNow();
}

void Engine::runDeferred() {
    if (flushDeferred_) flushNow();
    // Checked after the flush, since teardown callbacks may ask for a scene. A scene whose files
    // are not ready stays pending.
    if (pendingLoad_ >= 0 && walkDepth_ == 0 && !inFrame_ && sceneIsReady(pendingLoad_)) {
        const int index = pendingLoad_;
        pendingLoad_ = -1;
        performLoad(index);
    }
}

void Engine::flushNow() {
    flushDeferred_ = false;
    WalkScope walk(*this);
    // Teardown callbacks can request more removals, so the loop runs until both queues stay empty.
    // Each round swaps the queues out first, which lets those requests collect separately.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponents_);
        for (const auto& r : comps) {
            // The Ref is null if the component was freed in the meantime, for example together
            // with its object.
            Component* c = r.get();
            if (c == nullptr) continue;
            c->removing_ = true;
            teardownComponent(*c);
            auto& list = c->owner_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                if (c->callbacks_ & (kCbContact | kCbTrigger)) c->owner_->addPhysicsReceivers(-1);
                list.erase(it);
            }
        }
        std::vector<Ref<GameObject>> objs;
        objs.swap(pendingObjects_);
        for (const auto& r : objs) {
            // All queued objects are torn down before any is detached, so their callbacks still
            // find parents and children in place.
            if (GameObject* o = r.get()) teardown(*o);
        }
        // Every object marked for removal is detached in one compacting pass per list; the
        // unique_ptrs free the subtrees.
        std::vector<GameObject*> parents;
        for (const auto& r : objs) {
            GameObject* o = r.get();
            if (o == nullptr) continue;
            // A parent that is itself torn down takes its children with it when it is freed, so
            // only surviving parents need their lists packed.
            if (o->parent_ != nullptr && !o->parent_->tornDown_) parents.push_back(o->parent_);
        }
        // Children are detached in one compacting pass per parent; roots in O(1) each.
        // Freeing waits until every list is consistent again.
        std::sort(parents.begin(), parents.end());
        // Removing 50 children of one parent puts it here 50 times; after this its child list is
        // still packed only once.
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (GameObject* p : parents) {
            auto& list = p->children_;
            std::size_t w = 0;
            // Keeps the survivors in order: if B of A, B, C is torn down, B moves to doomed_, C
            // moves to position 1 and the list shrinks to 2.
            for (std::size_t r = 0; r < list.size(); ++r) {
                if (list[r]->tornDown_)
                    doomed_.push_back(std::move(list[r]));
                else
                    list[w++] = std::move(list[r]);
            }
            list.resize(w);
        }
        for (const auto& r : objs) {
            GameObject* o = r.get();
            if (o != nullptr && o->parent_ == nullptr) doomed_.push_back(takeRoot(*o));
        }
        // Freed last, after each child and root list has been put in order, so destructors never
        // run against a half-packed list.
        doomed_.clear();
    }
}

void Engine::keepAcrossLoads(GameObject& obj) {
    if (!obj.live_ || obj.removing_) return;
    // Persistence belongs to whole root trees, so a child is first made a root of its own.
    if (obj.parent_ != nullptr) obj.setParent(nullptr, true);
    if (obj.persistent_) return;
    // splice keeps every root's list iterator valid.
    auto pos = obj.rootPos_;
    // The flag and the list change together, because rootListOf picks the list from the flag alone
    // and takeRoot would otherwise erase from the wrong one.
    obj.setPersistentRecursive(true);
    persistentRoots_.splice(persistentRoots_.end(), sceneRoots_, pos);
}

// --- Templates ----------------------------------------------------------------------------------

void Engine::addTemplate(std::string name, std::unique_ptr<GameObject> root) {
    // Live objects are refused: a template must stay outside the running world, where no callbacks
    // reach it. Ownership passes to the engine only on success; in the other cases the tree is
    // freed on return.
    if (!root || root->live_) {
        log::error("addTemplate: " + name + " must be a detached object tree");
        return;
    }
    if (templates_.count(name) != 0) {
        // Replacing would free a prototype that TemplateRefs may still point at.
        log::error("addTemplate: a template named " + name + " already exists; kept the first");
        return;
    }
    templates_.emplace(std::move(name), std::move(root));
}

const GameObject* Engine::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

TemplateRef Engine::templateRef(std::string_view name) const {
    // An unknown name gives a reference with a null prototype that keeps the name, so instantiate
    // can look it up again later.
    return TemplateRef{std::string(name), findTemplate(name)};
}

// --- Look-up ------------------------------------------------------------------------------------

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : sceneRoots_) out.push_back(r.get());
    for (auto& r : persistentRoots_) out.push_back(r.get());
    return out;
}

// Visits each parent before its children and siblings in order, scene roots before persistent
// ones, and stops when fn returns true. The stack holds raw pointers, so fn must not cause waiting
// objects to be freed.
void Engine::forEachObjectUntil(const std::function<bool(GameObject&)>& fn,
                                bool includeInactive) const {
    std::vector<GameObject*> stack;
    auto pushRoots = [&](const RootList& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back(it->get());
    };
    auto walk = [&]() {
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping an inactive object skips its whole subtree, as nothing below it can be
            // active in the hierarchy.
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (fn(*o)) return true;
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
                stack.push_back(it->get());
        }
        return false;
    };
    pushRoots(sceneRoots_);
    if (walk()) return;
    pushRoots(persistentRoots_);
    walk();
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    forEachObjectUntil(
        [&](GameObject& o) {
            fn(o);
            return false;
        },
        includeInactive);
}

GameObject* Engine::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // For "World/Door" the first part is "World" and the rest is "Door". Without a slash, substr
    // takes the whole path and the root itself is the answer.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots()) {
        if (r->name_ != first) continue;
        if (slash == std::string_view::npos) return r;
        // Several roots may share a name, so when the rest of the path is not found under one, the
        // search goes on with the next.
        if (GameObject* o = r->findPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findPath(nameOrPath);
        // A path search can reach inactive objects, so the result is filtered here to match the
        // name search, which sees only active ones.
        return o != nullptr && o->activeInHierarchy_ ? o : nullptr;
    }
    GameObject* found = nullptr;
    forEachObjectUntil(
        [&](GameObject& o) {
            if (o.name_ != nameOrPath) return false;
            found = &o;
            return true;
        },
        false);
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObjectUntil(
        [&](GameObject& o) {
            if (o.tag_ != tag) return false;
            found = &o;
            return true;
        },
        false);
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
    });
    return out;
}

// --- Scenes -------------------------------------------------------------------------------------

int Engine::addScene(SceneEntry entry) {
    buildList_.push_back(std::move(entry));
    return static_cast<int>(buildList_.size()) - 1;
}

// Entries are tried in build order, each by name and then by aliases, so an alias of entry 0 wins
// over the same word used as the name of entry 3.
int Engine::sceneIndex(std::string_view nameOrAlias) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i) {
        const SceneEntry& e = buildList_[i];
        if (e.name == nameOrAlias) return static_cast<int>(i);
        for (const auto& a : e.aliases)
            if (a == nameOrAlias) return static_cast<int>(i);
    }
    return -1;
}

bool Engine::loadScene(std::string_view nameOrAlias) {
    int index = sceneIndex(nameOrAlias);
    if (index < 0) {
        log::error("Scene not in the build list: " + std::string(nameOrAlias));
        return false;
    }
    return loadScene(index);
}

// True means the request was accepted, not that the scene is loaded: it may still be waiting, and
// a build failure is only logged. There is one pending slot, so a later request replaces an
// earlier one.
bool Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("Scene build index out of range: " + std::to_string(buildIndex));
        return false;
    }
    if (!sceneIsReady(buildIndex)) {
        // Logged only when the awaited scene changes, so asking again every frame does not flood
        // the log.
        if (pendingLoad_ != buildIndex)
            log::info("Scene " + buildList_[static_cast<std::size_t>(buildIndex)].name +
                      " waits for its files");
        pendingLoad_ = buildIndex;
    } else if (inFrame_ || walkDepth_ > 0) {
        pendingLoad_ = buildIndex;
    } else {
        pendingLoad_ = -1;  // a scene still waiting for its files is not loaded after this one
        performLoad(buildIndex);
    }
    return true;
}

bool Engine::sceneIsReady(int buildIndex) const {
    // With no readiness check installed, every scene counts as ready.
    return !sceneReady_ || sceneReady_(buildIndex);
}

bool Engine::reloadScene() {
    if (activeIndex_ < 0) return false;
    return loadScene(activeIndex_);
}

void Engine::performLoad(int index) {
    const SceneEntry& entry = buildList_[static_cast<std::size_t>(index)];
    // The new content is built completely before the old scene is touched, so a failed build
    // leaves the current scene running.
    SceneContent content;
    std::string error;
    bool ok = false;
    if (entry.build)
        ok = entry.build(*this, content, error);
    else
        error = "no builder";
    if (!ok) {
        log::error("Scene " + entry.name + " could not be loaded: " + error);
        return;
    }
    // From here on, a load or flush requested by a teardown or creation callback is deferred and
    // cannot start inside this one.
    WalkScope walk(*this);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beforeSceneUnload();
    // Finishes removals requested earlier, including those of persistent objects, which the
    // clearing of the scene roots below does not reach.
    flushNow();
    for (auto& r : sceneRoots_) markRemoving(*r);
    for (auto& r : sceneRoots_) teardown(*r);
    sceneRoots_.clear();
    pendingObjects_.clear();
    // Owners freed above make their calls and routines stale; drop them now.
    scheduler_.dropWhere([](const RefBase& owner) { return owner.index() != 0 && owner.isNull(); });
    // Entries of freed components are dropped, while persistent components still waiting for
    // onStart keep their place in the queue.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](const Ref<Component>& r) { return !r; }),
                      startQueue_.end());

    activeIndex_ = index;
    activeName_ = entry.name;
    ++loadCount_;
    std::vector<GameObject*> newRoots;
    for (auto& r : content.roots) {
        // All roots are made live and listed before any is activated, so an onCreate in the first
        // root can already find objects in the last one.
        r->setLiveRecursive(this, true);
        newRoots.push_back(r.get());
        addRoot(std::move(r));
    }
    for (GameObject* r : newRoots) r->refreshActive();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterSceneLoad();
}

// --- Systems and state --------------------------------------------------------------------------

void Engine::addSystem(System* system) {
    // Adding the same system twice has no effect, so it never gets two steps per frame. The engine
    // stores only the pointer, so the system must be removed before it is destroyed.
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void Engine::removeSystem(System* system) {
    // Systems are walked by index, so one may be added during a frame; removal during a frame
    // could skip the next one, which is acceptable for the rare shutdown path.
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::addStateHasher(std::function<void(std::uint64_t&)> hasher) {
    stateHashers_.push_back(std::move(hasher));
}

namespace {

using hash::mixString;
template <class T>
void mixValue(std::uint64_t& h, const T& v) {
    hash::mix(h, v);
}

// Mixes one field, or each element of an array field, into the hash. The address is untyped, so
// the field's kind alone decides how the memory is read and must match the real type.
void mixField(std::uint64_t& h, const FieldInfo& f, void* addr) {
    auto one = [&](FieldKind k, void* a) {
        switch (k) {
            case FieldKind::Bool:
                mixValue(h, *static_cast<bool*>(a));
                break;
            case FieldKind::Int:
            // Enum fields are read as int, so an enum registered as a field needs int as its
            // underlying type.
            case FieldKind::Enum:
                mixValue(h, *static_cast<int*>(a));
                break;
            case FieldKind::Float:
                mixValue(h, *static_cast<float*>(a));
                break;
            case FieldKind::String:
                mixString(h, *static_cast<std::string*>(a));
                break;
            case FieldKind::Vec2:
                mixValue(h, *static_cast<Vec2*>(a));
                break;
            case FieldKind::Vec3:
                mixValue(h, *static_cast<Vec3*>(a));
                break;
            case FieldKind::Color:
                mixValue(h, *static_cast<Color*>(a));
                break;
            case FieldKind::Object:
            case FieldKind::Component:
                // Only whether the reference is empty counts; two references to different existing
                // objects give the same value.
                mixValue(h, static_cast<RefBase*>(a)->isNull());
                break;
            case FieldKind::Template:
                mixString(h, static_cast<TemplateRef*>(a)->name);
                break;
            case FieldKind::Binding:
                mixString(h, static_cast<Binding*>(a)->op);
                break;
        }
    };
    if (!f.array) {
        one(f.kind, addr);
        return;
    }
    auto each = [&](auto* vec) {
        // The length goes in before the elements, so neighbouring arrays {1}, {2, 3} and {1, 2},
        // {3} feed different sequences into the hash.
        mixValue(h, vec->size());
        for (auto& e : *vec) one(f.kind, &e);
    };
    switch (f.kind) {
        case FieldKind::Bool:
            // std::vector<bool> packs its elements into bits that have no address of their own, so
            // `one` cannot be applied and the length alone is mixed in.
            mixValue(h, static_cast<std::vector<bool>*>(addr)->size());
            break;
        case FieldKind::Int:
        case FieldKind::Enum:
            each(static_cast<std::vector<int>*>(addr));
            break;
        case FieldKind::Float:
            each(static_cast<std::vector<float>*>(addr));
            break;
        case FieldKind::String:
            each(static_cast<std::vector<std::string>*>(addr));
            break;
        case FieldKind::Vec2:
            each(static_cast<std::vector<Vec2>*>(addr));
            break;
        case FieldKind::Vec3:
            each(static_cast<std::vector<Vec3>*>(addr));
            break;
        case FieldKind::Color:
            each(static_cast<std::vector<Color>*>(addr));
            break;
        case FieldKind::Object:
            each(static_cast<std::vector<Ref<GameObject>>*>(addr));
            break;
        case FieldKind::Component:
            each(static_cast<std::vector<Ref<Component>>*>(addr));
            break;
        case FieldKind::Template:
            each(static_cast<std::vector<TemplateRef>*>(addr));
            break;
        case FieldKind::Binding:
            each(static_cast<std::vector<Binding>*>(addr));
            break;
    }
}

}  // namespace

// Equal states give equal hashes only if objects are visited in the same order, so root, child and
// component order are part of what is compared. Inactive objects are included.
std::uint64_t Engine::stateHash() const {
    std::uint64_t h = hash::kSeed;
    mixValue(h, clock_.time());
    mixValue(h, clock_.timeScale());
    mixValue(h, activeIndex_);
    forEachObject(
        [&](GameObject& o) {
            mixString(h, o.name_);
            mixString(h, o.tag_);
            mixValue(h, o.activeSelf_);
            mixValue(h, o.activeInHierarchy_);
            mixValue(h, o.localPosition_);
            mixValue(h, o.localRotation_);
            mixValue(h, o.localScale_);
            for (const auto& c : o.components_) {
                // Presentation-only components are skipped, so a difference in what is merely
                // shown does not change the hash.
                if (c->type_->presentationOnly) continue;
                mixString(h, c->type_->name);
                mixValue(h, c->enabled_);
                for (const FieldInfo& f : c->type_->fields) mixField(h, f, f.address(*c));
            }
        },
        true);
    // Extra hashers run last, in the order they were added, so runs being compared must register
    // them in the same order.
    for (const auto& fn : stateHashers_) fn(h);
    return h;
}

}  // namespace jb
