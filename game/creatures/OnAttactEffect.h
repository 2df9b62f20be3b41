#pragma once
// OnAttactEffect: the area damage of a fire-attack object. 0.1 s after the object is created it
// wrecks every car, kills every person and knocks every prop away inside a sphere of `radius`
// around the object. The player's creature is never affected.
//
// Content: sits on the fire-attack template (DinoSaurController.AttackPrefeb); set
// BlastedCarRagdoll to a wreck template. People hit need MoveAiPointsScript and a disabled
// ActiveRagdoll with playerRoot and DeathSound set.

#include <string>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {
class RigidBody;
}

namespace jb::game {

class OnAttactEffect : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------
    /// Kept for scene data; the attack does not use it.
    float power = 10;
    /// Radius of the attack sphere, scene units.
    float radius = 30;
    /// Kept for scene data; the attack does not use it.
    float upforce = 10;
    TemplateRef BlastedCarRagdoll;

    // --- State ----------------------------------------------------------------------------
    /// The rigid body most recently added to a prop.
    Ref<RigidBody> rgb;
    /// Name of the last person or prop handled: a second collider of it is skipped.
    std::string _name;

    static constexpr float kDelay = 0.1f;
    static constexpr float kWreckSeconds = 10;
    static constexpr float kPropPush = 15;
    static constexpr float kPropBodySeconds = 5;
    static constexpr float kHitColliderSeconds = 10;

    void onCreate() override;

    /// Applies the area damage once, at the object's current position.
    void AttackForce();

    static void describe(TypeBuilder<OnAttactEffect>& t);
};

}  // namespace jb::game
