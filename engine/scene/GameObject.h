#pragma once
// Scene objects: name, tag, layer, flags, hierarchy, transform and components.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class Engine;
class GameObject;

/// Hears of changes to an object it watches (the physics world watches the objects that carry
/// its colliders and bodies, and their ancestors). Told after the object's own pose, scale,
/// parent or layer changed, or the object gained its first or lost its last contact or
/// trigger receiver. A move of an ancestor is told to the ancestor only: a watcher that cares
/// about descendants watches the ancestors too. The call must not change the tree.
class ObjectWatcher {
public:
    virtual void objectChanged(GameObject& o) = 0;

protected:
    ~ObjectWatcher() = default;
};

class GameObject {
public:
    using SlotBase = GameObject;

    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const SlotId& slot() const { return slot_; }
    Ref<GameObject> ref() { return Ref<GameObject>(this); }

    // --- Identity -----------------------------------------------------------------------------

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    /// Layer 0..31 (render and culling layers).
    int layer() const { return layer_; }
    void setLayer(int layer) {
        const int clamped = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
        if (clamped == layer_) return;
        layer_ = static_cast<std::uint8_t>(clamped);
        if (watcher_ != nullptr) watcher_->objectChanged(*this);
    }
    bool isStatic() const { return static_; }
    void setStatic(bool s) { static_ = s; }

    // --- Activity -------------------------------------------------------------------------------

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and all its ancestors are active and it is in the running world.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own active flag; runs create/enable or disable callbacks down the subtree
    /// (parent before children) when the hierarchy state changes.
    void setActive(bool active);
    /// True once removal was requested (still readable until the end of the step).
    bool isBeingRemoved() const { return removing_; }
    /// True when the object belongs to the running world (not a template or a staged scene).
    bool isLive() const { return live_; }

    // --- Hierarchy ------------------------------------------------------------------------------

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    /// Direct child with this name, or null.
    GameObject* findChild(std::string_view name) const;
    /// Descendant by a '/'-separated path of names relative to this object ("Panel/Button").
    GameObject* findPath(std::string_view path) const;
    /// Path of names from the root, '/'-separated.
    std::string path() const;
    /// The topmost ancestor (this when it is a root).
    GameObject* root();
    /// Adds a new child object (inactive-world rules follow the parent).
    GameObject& addChild(std::string name);
    /// Moves this object under newParent (null: to the root of its world). When
    /// keepWorldPose is true the world position and rotation stay the same.
    void setParent(GameObject* newParent, bool keepWorldPose = true);
    /// True when this object is other or one of its descendants.
    bool isDescendantOf(const GameObject& other) const;

    // --- Transform ------------------------------------------------------------------------------

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return toEulerDegrees(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerDegrees(degrees)); }

    // World pose. Each object caches its world position, rotation and scale; a local change
    // (setters here, reparenting) marks the object and its subtree stale, and the next read
    // recomputes along the stale part of the parent chain only. Reading an unchanged pose is a
    // flag test and a load.
    Vec3 position() const {
        if (worldStale_) updateWorld();
        return worldPosition_;
    }
    Quat rotation() const {
        if (worldStale_) updateWorld();
        return worldRotation_;
    }
    /// World scale, ignoring shear from rotated non-uniform parents.
    Vec3 lossyScale() const {
        if (worldStale_) updateWorld();
        return worldScale_;
    }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(eulerDegrees(degrees)); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    /// Point from local to world space, and back.
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    /// Direction from local to world space (rotation only).
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    /// Moves by delta in world space (or in local axes when localAxes is true).
    void translate(const Vec3& delta, bool localAxes = false);
    /// Turns by Euler degrees about the local axes (worldAxes: about world axes).
    void rotate(const Vec3& eulerDegreesDelta, bool worldAxes = false);
    /// Turns so that forward points at target, keeping up as close to worldUp as possible.
    void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
    /// Turns position and rotation by angleDegrees about an axis through point.
    void rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees);

    // --- Noticing moves ---------------------------------------------------------------------
    // A system that mirrors poses (physics) learns of moves in two ways: the object's watcher
    // (setWatcher, below) is told at the setter, and poseVersion() is a stamp that changes
    // whenever the world pose may have changed (a local setter on this object or an ancestor,
    // a reparent) and never returns to an older value. Comparing it with a remembered stamp is
    // a load when nothing moved.

    /// Stamp of the newest pose change of this object or an ancestor.
    std::uint64_t poseVersion() const {
        if (worldStale_) updateWorld();
        return worldVersion_;
    }
    /// The newest pose stamp of any object: unchanged means no object has moved since.
    static std::uint64_t latestPoseStamp();

    // --- Components -----------------------------------------------------------------------------

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Adds a component of type T; if the object is active, runs onCreate and onEnable now.
    template <class T>
    T& addComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        const TypeInfo& ti = typeInfoOf<T>();
        auto c = std::make_unique<T>();
        ti.adopt(*c);
        T& ref = *c;
        attachComponent(std::move(c));
        return ref;
    }
    /// Adds a component made by a factory (scene loading); same rules as addComponent.
    Component& addComponent(std::unique_ptr<Component> c) { return attachComponent(std::move(c)); }

    /// First component of type T (or derived) on this object, or null. Components marked for
    /// removal are still found until the removal flush.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// Every component of type T on this object.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or a descendant (depth first; inactive ones only when asked).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or an ancestor.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// First component whose type has this registered name, or null.
    Component* getComponentByTypeName(std::string_view typeName) const;

    /// True while some component of this object (marked for removal or not) overrides a contact
    /// or trigger callback. Physics tracks only pairs in which a side can hear of them.
    bool hasPhysicsReceivers() const { return physicsReceivers_ > 0; }

    /// The watcher told of this object's changes (at most one; null for none). The watcher
    /// must outlive the object or clear itself first.
    ObjectWatcher* watcher() const { return watcher_; }
    void setWatcher(ObjectWatcher* w) { watcher_ = w; }

    /// Calls the bindable operation `op` on every component of this object that has one;
    /// returns how many were called (0 logs nothing: the caller decides).
    int sendMessage(std::string_view op, const OpArg& arg = {});

    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    friend class Component;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && live_ && !activeInHierarchy_) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (const auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    Component& attachComponent(std::unique_ptr<Component> c);
    void refreshActive();
    void markPoseDirty();
    void staleSubtree();
    void updateWorld() const;
    void addPhysicsReceivers(int delta);
    void setLiveRecursive(Engine* engine, bool live);
    void setPersistentRecursive(bool persistent);

    // What physics and drawing read for every object every frame comes first, in one cache
    // line of the (line-aligned) object: the cached world pose and the flags beside it. The
    // whole object stays within four lines.
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldPosition_{0};
    mutable Vec3 worldScale_{1};
    mutable std::uint64_t worldVersion_ = 0;
    GameObject* parent_ = nullptr;
    std::uint8_t layer_ = 0;
    mutable bool worldStale_ = true;  // stale implies every descendant is stale too
    bool activeInHierarchy_ = false;
    bool activeSelf_ = true;
    bool static_ = false;
    bool live_ = false;
    bool removing_ = false;
    // Local pose and the rest.
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint64_t poseVersion_ = 0;
    int physicsReceivers_ = 0;
    bool tornDown_ = false;  // teardown callbacks ran; freed by the current removal flush
    bool persistent_ = false;
    SlotId slot_;
    ObjectWatcher* watcher_ = nullptr;
    Engine* engine_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::list<std::unique_ptr<GameObject>>::iterator rootPos_;  // valid for live roots
};

}  // namespace jb
