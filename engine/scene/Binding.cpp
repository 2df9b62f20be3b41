/*
 * Runs calls bound in scene data: it finds the target, picks the argument, then messages the whole
 * object or invokes the operation on one named component. callAll ignores the results, so later
 * bindings still run.
 */
#include "engine/scene/Binding.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace jb {

bool Binding::call() const {
    return call(OpArg{});
}

bool Binding::call(const OpArg& dynamicArg) const {
    GameObject* obj = target.get();
    if (obj == nullptr) {
        log::warning("Bound call " + op + ": target object is gone");
        return false;
    }
    // The fixed argument wins over the caller's; with neither, call() has passed an empty OpArg
    // and the operation gets no argument.
    const OpArg& a = std::holds_alternative<std::monostate>(arg) ? dynamicArg : arg;
    if (component.empty()) {
        if (obj->sendMessage(op, a) == 0) {
            log::warning("Bound call " + op + ": no component of " + obj->path() + " has it");
            return false;
        }
        return true;
    }
    Component* c = obj->getComponentByTypeName(component);
    if (c == nullptr) {
        log::warning("Bound call " + component + "." + op + ": " + obj->path() + " has no " +
                     component);
        return false;
    }
    return c->type().invoke(*c, op, a);
}

void callAll(const std::vector<Binding>& bindings) {
    for (const auto& b : bindings) b.call();
}

void callAll(const std::vector<Binding>& bindings, const OpArg& dynamicArg) {
    for (const auto& b : bindings) b.call(dynamicArg);
}

}  // namespace jb
