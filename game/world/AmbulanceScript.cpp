/*
 * Logs a trigger entry by an object tagged "PickingPoint"; other tags are ignored.
 */
#include "game/world/AmbulanceScript.h"

#include "engine/base/Log.h"

namespace jb::game {

void AmbulanceScript::onTriggerEnter(GameObject& other) {
    if (other.compareTag("PickingPoint")) log::info("Ambulance Enter Pick Area");
}

}  // namespace jb::game
