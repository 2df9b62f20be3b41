#include "game/world/AmbulanceScript.h"

#include "engine/base/Log.h"

namespace jb::game {

// Enter is the first physics step of an overlap and Stay each later one: the line is written in
// every step of it.
void AmbulanceScript::onTriggerEnter(GameObject& other) {
    pickAreaStep(other);
}

void AmbulanceScript::onTriggerStay(GameObject& other) {
    pickAreaStep(other);
}

void AmbulanceScript::pickAreaStep(GameObject& other) {
    if (other.compareTag("PickingPoint")) log::info("Ambulance Enter Pick Area");
}

}  // namespace jb::game
