#include "engine/scene/GameObject.h"

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb {

GameObject::GameObject(std::string name) : slot_(this), name_(std::move(name)) {}

// Children and components are freed by their unique_ptrs. Components go first so that their
// destructors can still look at the object.
GameObject::~GameObject() {
    components_.clear();
    children_.clear();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    const bool should = live_ && activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
    if (should == activeInHierarchy_) return;
    activeInHierarchy_ = should;
    if (engine_ == nullptr) return;
    Engine::WalkScope walk(*engine_);
    // Nothing is freed while a walk runs, so the component list only grows: an index loop sees
    // each component once (one added meanwhile was visited when it was added: a no-op here).
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy_ != should) return;  // a callback turned us back
        if (should)
            engine_->activateComponent(*components_[i]);
        else
            engine_->deactivateComponent(*components_[i], true);
    }
    // The children present now, each while it is still ours: a callback may move children away
    // (they follow their new parent) or add some (brought to their state when added).
    constexpr std::size_t kInline = 16;
    GameObject* inlineKids[kInline];
    std::vector<GameObject*> manyKids;
    const std::size_t n = children_.size();
    GameObject** kids = inlineKids;
    if (n > kInline) {
        manyKids.resize(n);
        kids = manyKids.data();
    }
    for (std::size_t i = 0; i < n; ++i) kids[i] = children_[i].get();
    for (std::size_t i = 0; i < n; ++i) {
        if (activeInHierarchy_ != should) return;
        if (kids[i]->parent_ == this) kids[i]->refreshActive();
    }
}

void GameObject::setLiveRecursive(Engine* engine, bool live) {
    engine_ = engine;
    live_ = live;
    for (auto& c : children_) c->setLiveRecursive(engine, live);
}

void GameObject::setPersistentRecursive(bool persistent) {
    persistent_ = persistent;
    for (auto& c : children_) c->setPersistentRecursive(persistent);
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur != nullptr) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) cur = cur->findChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p.insert(0, o->name_ + '/');
    return p;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool GameObject::isDescendantOf(const GameObject& other) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

GameObject& GameObject::addChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *child;
    child->parent_ = this;
    child->engine_ = engine_;
    child->live_ = live_;
    child->persistent_ = persistent_;
    children_.push_back(std::move(child));
    if (removing_ && live_) engine_->joinRemoval(ref, *this);
    ref.refreshActive();
    return ref;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (removing_) {
        log::programmerError("setParent refused: " + path() + " is being removed");
        return;
    }
    if (newParent != nullptr && newParent->isDescendantOf(*this)) {
        log::error("setParent refused: " + newParent->path() + " is inside " + path());
        return;
    }
    if (newParent != nullptr && newParent->live_ != live_) {
        log::error("setParent refused: " + path() + " and " + newParent->path() +
                   " belong to different worlds");
        return;
    }
    if (!live_ && (parent_ == nullptr || newParent == nullptr)) {
        log::error("setParent refused: a detached root is owned by its creator: " + path());
        return;
    }
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();

    std::unique_ptr<GameObject> self;
    if (parent_ != nullptr) {
        auto& sibs = parent_->children_;
        auto it = std::find_if(sibs.begin(), sibs.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sibs.erase(it);
    } else {
        self = engine_->takeRoot(*this);
    }
    parent_ = newParent;
    if (newParent != nullptr) {
        setPersistentRecursive(newParent->persistent_);
        newParent->children_.push_back(std::move(self));
    } else {
        engine_->addRoot(std::move(self));
    }
    markPoseDirty();  // the cached world pose was relative to the old parent
    if (keepWorldPose) setPositionAndRotation(worldPos, worldRot);
    if (newParent != nullptr && newParent->removing_) engine_->joinRemoval(*this, *newParent);
    refreshActive();
}

// --- Transform ----------------------------------------------------------------------------------

// Pose stamps come from one increasing counter, so the newest stamp along the parent chain
// changes whenever this object or an ancestor moves, and never returns to an older value (also
// across reparenting, which stamps the moved object).
static std::uint64_t gPoseStamp = 0;

void GameObject::markPoseDirty() {
    poseVersion_ = ++gPoseStamp;
    staleSubtree();
    if (watcher_ != nullptr) watcher_->objectChanged(*this);
}

void GameObject::addPhysicsReceivers(int delta) {
    const bool had = physicsReceivers_ > 0;
    physicsReceivers_ += delta;
    if (had != (physicsReceivers_ > 0) && watcher_ != nullptr) watcher_->objectChanged(*this);
}

std::uint64_t GameObject::latestPoseStamp() {
    return gPoseStamp;
}

// Invariant: a stale object has only stale descendants, so the walk stops at the first stale
// object and repeated changes without reads cost O(1).
void GameObject::staleSubtree() {
    if (worldStale_) return;
    worldStale_ = true;
    for (auto& c : children_) c->staleSubtree();
}

// Same arithmetic, in the same order, as composing the chain on every read did, so cached and
// recomputed poses are bit for bit equal.
void GameObject::updateWorld() const {
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldVersion_ = poseVersion_;
    } else {
        const GameObject& p = *parent_;
        if (p.worldStale_) p.updateWorld();
        worldPosition_ = p.worldPosition_ + p.worldRotation_ * (p.worldScale_ * localPosition_);
        worldRotation_ = p.worldRotation_ * localRotation_;
        worldScale_ = p.worldScale_ * localScale_;
        worldVersion_ = std::max(p.worldVersion_, poseVersion_);
    }
    worldStale_ = false;
}

void GameObject::setLocalPosition(const Vec3& p) {
    if (!isFinite(p)) {
        log::warning("Non-finite position ignored on " + path());
        return;
    }
    localPosition_ = p;
    markPoseDirty();
}

void GameObject::setLocalRotation(const Quat& q) {
    if (!isFinite(q) || glm::length(q) < 1e-6f) {
        log::warning("Invalid rotation ignored on " + path());
        return;
    }
    localRotation_ = glm::normalize(q);
    markPoseDirty();
}

void GameObject::setLocalScale(const Vec3& s) {
    if (!isFinite(s)) {
        log::warning("Non-finite scale ignored on " + path());
        return;
    }
    localScale_ = s;
    markPoseDirty();
}

Vec3 GameObject::transformPoint(const Vec3& local) const {
    return position() + rotation() * (lossyScale() * local);
}

Vec3 GameObject::inverseTransformPoint(const Vec3& world) const {
    Vec3 s = lossyScale();
    Vec3 d = glm::inverse(rotation()) * (world - position());
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void GameObject::setPosition(const Vec3& p) {
    setLocalPosition(parent_ == nullptr ? p : parent_->inverseTransformPoint(p));
}

void GameObject::setRotation(const Quat& q) {
    setLocalRotation(parent_ == nullptr ? q : glm::inverse(parent_->rotation()) * q);
}

void GameObject::setPositionAndRotation(const Vec3& p, const Quat& q) {
    const float len2 = glm::dot(q, q);
    if (parent_ != nullptr || !isFinite(p) || !isFinite(q) || len2 < 1e-12f) {
        setPosition(p);  // logs what is wrong and keeps the valid part
        setRotation(q);
        return;
    }
    // A root (every simulated body written back by physics, most moved props): one stamp, and
    // no square root for a rotation that is already of unit length.
    localPosition_ = p;
    localRotation_ = std::fabs(len2 - 1.0f) < 1e-6f ? q : q / std::sqrt(len2);
    markPoseDirty();
}

void GameObject::translate(const Vec3& delta, bool localAxes) {
    setPosition(position() + (localAxes ? rotation() * delta : delta));
}

void GameObject::rotate(const Vec3& eulerDelta, bool worldAxes) {
    Quat d = eulerDegrees(eulerDelta);
    setRotation(worldAxes ? d * rotation() : rotation() * d);
}

void GameObject::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

void GameObject::rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees) {
    Quat q = angleAxisDegrees(angleDegrees, axis);
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

// --- Components ---------------------------------------------------------------------------------

Component& GameObject::attachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->owner_ = this;
    if (c->callbacks_ & (kCbContact | kCbTrigger)) addPhysicsReceivers(1);
    components_.push_back(std::move(c));
    if (removing_) {
        ref.removing_ = true;  // goes with its object, without callbacks
        return ref;
    }
    if (activeInHierarchy_) engine_->activateComponent(ref);
    return ref;
}

Component* GameObject::getComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->type_ != nullptr && c->type_->name == typeName) return c.get();
    return nullptr;
}

int GameObject::sendMessage(std::string_view op, const OpArg& arg) {
    int n = 0;
    std::optional<Engine::WalkScope> walk;  // a live object's operations may change the world
    if (engine_ != nullptr) walk.emplace(*engine_);
    // Components may be added while an operation runs; only those present now are called.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *components_[i];
        if (c.removing_ || c.type_ == nullptr) continue;
        if (c.type_->findOp(op) != nullptr && c.type_->invoke(c, op, arg)) ++n;
    }
    return n;
}

}  // namespace jb
