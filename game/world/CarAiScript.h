#pragma once
// CarAiScript: a traffic car driving a waypoint loop at 8 units per second; it never notices the
// creature.
//
// SCENE CONTRACT (what the level content provides)
// - Actor object: tag "TrafficCar"; a solid collider and a kinematic RigidBody on the same
//   object (the creature's contact handling and the fire attack look for "TrafficCar").
// - Fields: `target` = first waypoint of a road loop ("AiPoint" objects with
//   NextAiPointAssign).

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class CarAiScript : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> target;
    float speed = 8;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onFrame() override;
    void onTriggerEnter(GameObject& other) override;

    static void describe(TypeBuilder<CarAiScript>& t) {
        t.name("CarAiScript")
            .field("target", &CarAiScript::target)
            .field("speed", &CarAiScript::speed);
    }

private:
    bool warnedBadWaypoint_ = false;
};

}  // namespace jb::game
