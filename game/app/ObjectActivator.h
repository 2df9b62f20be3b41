#pragma once
// ObjectActivator: lets scene data switch its own object on and off, for button bindings that
// close a panel ("SetActive" with false) or open one.

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class ObjectActivator : public Behaviour {
public:
    /// Activates or deactivates the object this component sits on.
    void SetActive(bool active) { gameObject().setActive(active); }

    static void describe(TypeBuilder<ObjectActivator>& t) {
        t.name("ObjectActivator").op("SetActive", &ObjectActivator::SetActive);
    }
};

}  // namespace jb::game
