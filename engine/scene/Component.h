#pragma once
// Components and behaviours: what game code attaches to scene objects.
//
// One base class serves both the engine's components (colliders, cameras, widgets) and the
// game's behaviours; a class overrides the callbacks it needs. Which callbacks a class
// overrides is detected at compile time, so the frame loop only visits components that have a
// frame step (see Engine.h for the order of callbacks).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/Handle.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace jb {

class Engine;
class GameObject;
class Component;
struct TypeInfo;
class Clock;
struct Collision;

/// Bits for the callbacks a component class overrides.
enum CallbackBits : std::uint32_t {
    kCbFrame = 1u << 0,
    kCbLateFrame = 1u << 1,
    kCbPhysicsStep = 1u << 2,
    kCbGui = 1u << 3,
    kCbContact = 1u << 4,
    kCbTrigger = 1u << 5,
};

class Component {
public:
    using SlotBase = Component;

    Component() : slot_(this) {}
    /// Copies are made by template instantiation; they get their own slot and a fresh
    /// lifecycle (not created, not started), keeping only the enabled flag.
    Component(const Component& other) : slot_(this), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // --- Lifecycle callbacks (override what you need; see Engine.h for when they run) -------

    /// Once, when the object first becomes active (or at once if it is active when added).
    virtual void onCreate() {}
    /// Each time the component becomes active and enabled.
    virtual void onEnable() {}
    /// Once, before the first physics or frame step after it was first enabled.
    virtual void onStart() {}
    /// Every frame while active and enabled.
    virtual void onFrame() {}
    /// Every frame after every frame step, routine and delayed call (cameras follow here).
    virtual void onLateFrame() {}
    /// Every physics step while active and enabled.
    virtual void onPhysicsStep() {}
    /// During the GUI pass, for immediate-mode labels.
    virtual void onGui() {}
    /// Each time it stops being active and enabled (also before removal).
    virtual void onDisable() {}
    /// Once, when the component or its object is removed (only if onCreate ran).
    virtual void onDestroy() {}

    /// Physics contacts and trigger zones; `other` is the other object's collision data.
    virtual void onContactStart(const Collision& /*other*/) {}
    virtual void onContactLasting(const Collision& /*other*/) {}
    virtual void onContactEnd(const Collision& /*other*/) {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onTriggerStay(GameObject& /*other*/) {}
    virtual void onTriggerLeave(GameObject& /*other*/) {}

    // --- State ----------------------------------------------------------------------------

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    const TypeInfo& type() const { return *type_; }
    const SlotId& slot() const { return slot_; }
    Ref<Component> ref() { return Ref<Component>(this); }

    /// The enabled flag as set (independent of the object's active state).
    bool enabled() const { return enabled_; }
    /// Enables or disables; runs onEnable / onDisable when that changes whether it runs.
    void setEnabled(bool enabled);
    /// True when enabled, its object is active in the hierarchy and it is not being removed.
    bool isActiveAndEnabled() const;
    /// True once removal was requested for it or its object.
    bool isBeingRemoved() const { return removing_; }

    // --- Time helpers (owned by this component: dropped when it is removed) ------------------

    const Clock& clock() const;
    /// Runs the bindable operation `name` of this component after delay seconds.
    void invoke(std::string name, float delay, ClockKind clock = ClockKind::Scaled);
    /// Runs fn under `name` after delay seconds (cancel by the same name).
    void invoke(std::string name, float delay, std::function<void()> fn,
                ClockKind clock = ClockKind::Scaled);
    /// Runs the operation `name` after delay seconds and then every repeat seconds.
    void invokeRepeating(std::string name, float delay, float repeat);
    /// Cancels every pending delayed call of this component with this name.
    void cancelInvoke(std::string_view name);
    /// Cancels every pending delayed call of this component.
    void cancelAllInvokes();
    bool isInvoking(std::string_view name) const;
    /// Starts a routine owned by this component. Refused with a warning (returns an empty
    /// handle) while the object is inactive. Ends when the object becomes inactive or is
    /// removed, or at a scene load.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

private:
    friend class Engine;
    friend class GameObject;
    friend struct TypeInfo;

    SlotId slot_;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool running_ = false;  // onEnable ran and onDisable has not
    bool removing_ = false;
    bool startQueued_ = false;
    std::uint32_t callbacks_ = 0;
    std::int32_t dispatchIndex_[4] = {-1, -1, -1, -1};
};

/// A game behaviour: a component with game logic. Same class, clearer name at use sites.
using Behaviour = Component;

/// Callback bits of a class, found at compile time from the members it overrides.
template <class T>
constexpr std::uint32_t detectCallbacks() {
    std::uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>)
        m |= kCbFrame;
    if constexpr (!std::is_same_v<decltype(&T::onLateFrame), decltype(&Component::onLateFrame)>)
        m |= kCbLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
        m |= kCbPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::onGui), decltype(&Component::onGui)>) m |= kCbGui;
    if constexpr (!std::is_same_v<decltype(&T::onContactStart),
                                  decltype(&Component::onContactStart)> ||
                  !std::is_same_v<decltype(&T::onContactLasting),
                                  decltype(&Component::onContactLasting)> ||
                  !std::is_same_v<decltype(&T::onContactEnd), decltype(&Component::onContactEnd)>)
        m |= kCbContact;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter),
                                  decltype(&Component::onTriggerEnter)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay),
                                  decltype(&Component::onTriggerStay)> ||
                  !std::is_same_v<decltype(&T::onTriggerLeave),
                                  decltype(&Component::onTriggerLeave)>)
        m |= kCbTrigger;
    return m;
}

}  // namespace jb
