#pragma once
// Switching an optional object reference, the step most behaviours share.

#include "engine/base/Handle.h"
#include "engine/scene/GameObject.h"

namespace jb::game {

/// Activates or deactivates obj when it is set; does nothing for an empty or stale reference.
inline void setActive(const Ref<GameObject>& obj, bool active) {
    if (GameObject* o = obj.get()) o->setActive(active);
}

}  // namespace jb::game
