#pragma once
// AnimalDeath: gives a dead animal a physics body (a RigidBody and a capsule collider of
// radius 1), shows its blood and removes it 5 s later.
//
// Placed DISABLED on the animal; the dinosaur's eating sequence enables it. The first enable
// runs AnimalDeaths(). Content: Blood = an inactive blood effect (usually a child).

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class AnimalDeath : public Behaviour {
public:
    Ref<GameObject> Blood;

    static constexpr float kCapsuleRadius = 1;
    static constexpr float kRemoveSeconds = 5;

    void onEnable() override;
    void AnimalDeaths();

    static void describe(TypeBuilder<AnimalDeath>& t);

private:
    bool done_ = false;
};

}  // namespace jb::game
