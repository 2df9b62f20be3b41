#pragma once
// AmbulanceScript: the rescue vehicle of pick-up missions. When a body tagged "PickingPoint"
// enters the vehicle's trigger zone it logs "Ambulance Enter Pick Area" (once per entry, not in
// every physics step of the overlap: a line per step buries the log).
//
// SCENE CONTRACT (what the level content provides)
// - Vehicle object: this component; a RigidBody (kinematic) with a trigger collider on the
//   object (or on a child without a body of its own). Pick-up zones are objects tagged
//   "PickingPoint" with a collider.

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class AmbulanceScript : public Behaviour {
public:
    void onTriggerEnter(GameObject& other) override;

    static void describe(TypeBuilder<AmbulanceScript>& t) { t.name("AmbulanceScript"); }
};

}  // namespace jb::game
