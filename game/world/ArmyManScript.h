#pragma once
// ArmyManScript: a soldier that shoots the player's creature while it is inside the soldier's
// trigger zone: every physics step of the overlap it aims, shows its muzzle effect (with the
// gunshot), sets the "startshoot" animation parameter and costs the creature one shot through
// GameManager.DamageHealthOnShoot().
//
// SCENE CONTRACT (what the level content provides)
// - Soldier object: tag "ArmyMan"; a solid collider (listed FIRST on the object: the creature's
//   bite removes the first collider it finds) and a kinematic RigidBody; an Animator (on the
//   object or a child) with the boolean parameters "startshoot" and "inpain"; a disabled
//   ActiveRagdoll (creature module).
// - The trigger zone: a child object (e.g. "ShootZone") with a trigger collider (a sphere of
//   the shooting range) and no RigidBody of its own, so its overlaps reach this component
//   through the soldier's body; or a second, trigger collider on the soldier object itself,
//   listed after the solid one.
// - Children referenced by fields: `Gun` (the gun model, active), `fireeffect` (muzzle flash,
//   inactive). The gunshot is `fireeffect`'s own AudioSource (clip = the gunshot, playOnStart
//   true, loop true): it sounds exactly while the soldier shoots, since activating the effect
//   starts it and deactivating it ends it.
// - `player` is replaced at start by the object of the scene's running creature controller,
//   whichever creature it is (the creature's root, tagged "Player", which must carry the
//   creature's collider so that the zone sees a "Player" body).
// - A level controller GameManager must be in the scene (AppState.GameManager_Instance).

#include "engine/anim/Animator.h"
#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/core/Creature.h"

namespace jb::game {

class ArmyManScript : public Behaviour, public Soldier {
public:
    // --- Scene fields ---------------------------------------------------------------------------
    /// The creature aimed at; replaced at start.
    Ref<GameObject> player;
    /// Muzzle flash and shooting effect, active only while shooting.
    Ref<GameObject> fireeffect;
    /// The gun model; hidden by Gunoff.
    Ref<GameObject> Gun;

    // --- Runtime state (found at start) ---------------------------------------------------------
    Ref<Animator> anim;

    // --- Operations -----------------------------------------------------------------------------
    /// Deactivates `Gun`. The creature calls it when it bites the soldier, then removes this
    /// component.
    void Gunoff();
    /// Soldier: Gunoff, then this component is removed so the soldier never shoots again.
    void disarm() override;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onStart() override;
    void onTriggerEnter(GameObject& other) override;
    void onTriggerStay(GameObject& other) override;
    void onTriggerLeave(GameObject& other) override;

    static void describe(TypeBuilder<ArmyManScript>& t) {
        t.name("ArmyManScript")
            .field("player", &ArmyManScript::player)
            .field("fireeffect", &ArmyManScript::fireeffect)
            .field("Gun", &ArmyManScript::Gun)
            .field("anim", &ArmyManScript::anim)
            .op("Gunoff", &ArmyManScript::Gunoff);
    }

private:
    /// One shooting step (for a body tagged "Player"; others are ignored).
    void shoot(GameObject& other);

    /// Set when the start found the creature; an unarmed soldier never shoots.
    bool armed_ = false;
    bool warnedNoManager_ = false;
};

}  // namespace jb::game
