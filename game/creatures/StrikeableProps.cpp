/*
 * Runs one pass over the tagged props at start, leaving those that already have a body untouched.
 */
#include "game/creatures/StrikeableProps.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb::game {

void StrikeableProps::onStart() {
    // A NaN mass would pass the `<= 0` test, so it is ruled out first.
    if (!std::isfinite(mass) || mass <= 0) {
        log::error("StrikeableProps: " + gameObject().path() + " has a mass that is not > 0");
        return;
    }
    for (GameObject* prop : engine().findAllWithTag(tag)) {
        if (prop->getComponent<RigidBody>() != nullptr) continue;
        prop->setStatic(false);
        prop->addComponent<RigidBody>().mass = mass;
        ++added_;
    }
}

}  // namespace jb::game
