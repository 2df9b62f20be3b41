/*
 * Connects a component to the engine that runs its object: enable changes go to the Engine, while
 * delayed calls and routines go to its scheduler with this component as owner. Nearly all of it
 * goes through engine(), so the component must sit on an object in the running world.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

Engine& Component::engine() const {
    return *owner_->engine();
}

const Clock& Component::clock() const {
    return engine().clock();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On a detached object only the flag changes; activation reads it later.
    if (owner_ != nullptr && owner_->engine() != nullptr)
        owner_->engine()->onComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removing_ && owner_ != nullptr && owner_->activeInHierarchy();
}

void Component::invoke(std::string name, float delay, ClockKind clock) {
    const OpInfo* op = type_ != nullptr ? type_->findOp(name) : nullptr;
    // A delayed call has no argument to pass on, so operations that expect one are refused here
    // instead of failing later.
    if (op == nullptr || op->arg != OpArgKind::None) {
        log::warning("invoke: no operation " + name + " without argument on " +
                     (type_ ? type_->name : std::string("component")));
        return;
    }
    // The delayed call holds a Ref, not a plain pointer, so it does nothing if the component is
    // gone by then.
    Ref<Component> self(this);
    auto call = op->call;
    engine().scheduler().schedule(
        self, std::move(name), delay,
        [self, call] {
            if (Component* c = self.get()) call(*c, {});
        },
        clock);
}

void Component::invoke(std::string name, float delay, std::function<void()> fn, ClockKind clock) {
    engine().scheduler().schedule(Ref<Component>(this), std::move(name), delay, std::move(fn),
                                  clock);
}

void Component::invokeRepeating(std::string name, float delay, float repeat) {
    const OpInfo* op = type_ != nullptr ? type_->findOp(name) : nullptr;
    if (op == nullptr || op->arg != OpArgKind::None) {
        log::warning("invokeRepeating: no operation " + name + " without argument");
        return;
    }
    Ref<Component> self(this);
    auto call = op->call;
    engine().scheduler().schedule(
        self, std::move(name), delay,
        [self, call] {
            if (Component* c = self.get()) call(*c, {});
        },
        ClockKind::Scaled, repeat);
}

void Component::cancelInvoke(std::string_view name) {
    engine().scheduler().cancel(Ref<Component>(this), name);
}

void Component::cancelAllInvokes() {
    engine().scheduler().cancelAll(Ref<Component>(this));
}

bool Component::isInvoking(std::string_view name) const {
    return engine().scheduler().isPending(Ref<Component>(const_cast<Component*>(this)), name);
}

RoutineHandle Component::startRoutine(Routine routine) {
    // The enabled flag is not checked: a disabled component on an active object may start
    // routines, and disabling it does not stop them.
    if (owner_ == nullptr || !owner_->activeInHierarchy() || removing_) {
        log::warning("Routine not started: " + (owner_ ? owner_->path() : std::string("?")) +
                     " is inactive");
        return {};
    }
    return engine().scheduler().start(Ref<Component>(this), std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    engine().scheduler().stop(handle);
}

void Component::stopAllRoutines() {
    engine().scheduler().stopAll(Ref<Component>(this));
}

}  // namespace jb
