#pragma once
// ActiveRagdoll: turns a killed person's or soldier's body into a physics ragdoll, plays its
// death sound and removes the body 15 s later.
//
// Placed DISABLED on the body; whoever kills the body enables it (the dinosaur's eating
// sequence, the fire-attack area damage). The first enable calls DisableRagdoll(true).
// Content: playerRoot = root of the bone hierarchy whose bones carry kinematic RigidBodies and
// disabled colliders; DeathSound = an inactive object whose AudioSource plays on activation.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class ActiveRagdoll : public Behaviour {
public:
    Ref<GameObject> playerRoot;
    Ref<GameObject> DeathSound;

    static constexpr float kRemoveSeconds = 15;

    void onEnable() override;

    /// active true: every rigid body on playerRoot and its active descendants becomes
    /// simulated (not kinematic) and every such collider enabled; false: the reverse. Then
    /// activates DeathSound and removes this object 15 s later.
    void DisableRagdoll(bool active);

    static void describe(TypeBuilder<ActiveRagdoll>& t);

private:
    bool done_ = false;
};

}  // namespace jb::game
