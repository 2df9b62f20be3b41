#pragma once
// A call bound in scene data: a UI click, a drop-down change or an animation event that runs
// an operation by name on a target object.

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class GameObject;

struct Binding {
    /// Object whose component gets the call.
    Ref<GameObject> target;
    /// Registered type name of the component; empty calls every component of the target that
    /// has the operation.
    std::string component;
    /// Operation name from the component type's binding table.
    std::string op;
    /// The fixed argument given in scene data (monostate when the operation takes none, or when
    /// the caller passes its own, as a drop-down passes the new index).
    OpArg arg;

    /// Runs the call with the fixed argument; logs a warning and returns false when the target
    /// is gone or has no such operation.
    bool call() const;
    /// Runs the call with an argument supplied by the caller (a drop-down's new index) when the
    /// binding has no fixed argument.
    bool call(const OpArg& dynamicArg) const;
};

/// Runs every binding in order; a failing one does not stop the rest.
void callAll(const std::vector<Binding>& bindings);
void callAll(const std::vector<Binding>& bindings, const OpArg& dynamicArg);

}  // namespace jb
