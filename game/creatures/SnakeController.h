#pragma once
// SnakeController: the playable snake. Joystick movement (it moves before the bite test), a
// held fire attack on key H with its own camera, people swallowed by showing a person model
// in the jaws and spitting out a ragdoll copy 4 s later, and props knocked along the world
// forward axis. Its meals never reach the level controller: no count, no health, no gold; the
// snake's kills count only through its fire-attack object (OnAttactEffect).
//
// WHAT THE SCENE MUST PROVIDE (content contract)
//
// The snake's own object: tag "Player"; an Animator with the boolean parameters "isRun",
// "isBite", "IsBitLoop", "IsFireAttack" and the layer-0 state "bite 0"; a collider and a
// kinematic RigidBody; this component with every editor field set:
//   CFController, controlfreak   the touch-control layer (the fire button emulates key "H")
//   AttackCam, AttackCam2, LevCompCam   eating, fire-attack and level-complete cameras (inactive)
//   MouthMan         person model in the jaws (inactive)
//   Human1Ragdoll    ragdoll person template; RagdollInstPoint where it appears. A
//                    ModelRenderer in the copy is dressed as the swallowed person's (model,
//                    tint, last pose): presentation only.
//   EnvPropsHitSpark spark template; EnvPropsHitSound, VehiclesExplosionSound sound objects
//   AttackPrefeb     fire-attack template (OnAttactEffect); AttackPoint where it appears
//   LevCompSound, BGSound        sound objects
// Animation events call AttackEffect (the fire-attack clip) and LevComp.
// Struck objects: "Human1" any collider; "EnvProps" a collider and a RigidBody (a prop without
// one is not pushed and the rest of that contact is skipped). The levels keep props bodiless for
// the other creatures; a StrikeableProps on the snake's object gives them bodies in its runs.

#include <string>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/time/Routine.h"
#include "game/core/Creature.h"

namespace jb {
class Animator;
}

namespace jb::game {

class SnakeController : public Behaviour, public Creature {
public:
    // --- Scene fields (editor) ---------------------------------------------------------------

    Ref<GameObject> CFController;
    Ref<GameObject> AttackCam;
    Ref<GameObject> AttackCam2;
    TemplateRef Human1Ragdoll;
    TemplateRef EnvPropsHitSpark;
    Ref<GameObject> EnvPropsHitSound;
    Ref<GameObject> VehiclesExplosionSound;
    Ref<GameObject> MouthMan;
    TemplateRef AttackPrefeb;
    Ref<GameObject> AttackPoint;
    Ref<GameObject> RagdollInstPoint;
    Ref<GameObject> LevCompCam;
    Ref<GameObject> LevCompSound;
    Ref<GameObject> controlfreak;
    Ref<GameObject> BGSound;

    // --- Controller state ---------------------------------------------------------------------

    Ref<Animator> anim;
    float moveHorizontal = 0;
    float moveVertical = 0;
    float speedmove = 15;
    float rotatespeed = 40;
    /// Name of the last prop handled.
    std::string _name;

    static constexpr float kSpeed = 15;
    static constexpr float kPropPush = 30;
    static constexpr float kAttackObjectSeconds = 8;
    static constexpr float kBiteSeconds = 0.5f;
    static constexpr float kDinoDelaySeconds = 0.9f;
    static constexpr float kCamSeconds = 4;
    static constexpr float kRagdollSeconds = 10;
    static constexpr float kPropSeconds = 3;
    static constexpr float kSoundOffSeconds = 2;

    // --- Lifecycle ----------------------------------------------------------------------------

    void onCreate() override;
    void onFrame() override;
    void onContactStart(const Collision& other) override;

    // --- Bindable operations (animation events) -----------------------------------------------

    /// Creates the fire-attack object at AttackPoint; it is removed 8 s later.
    void AttackEffect();
    /// The level-complete pose.
    void LevComp();

    // --- Timed routines -----------------------------------------------------------------------

    Routine IsBiteFalse();
    Routine DinoDelay();
    Routine AttackCamOff();
    Routine Delay();
    Routine MouthManDelay();
    Routine ExplosionSoundOff();

    // --- Creature seam ------------------------------------------------------------------------

    /// The snake has no death animation: when the run is lost it stops and the controls go.
    void playDeath() override;
    void revive() override;
    /// Sets "iscom": the state machine's pose state calls LevComp.
    void playLevelComplete() override;
    /// The held fire attack only: it bites on contact, has no sprint and no roar.
    CreatureControls controls() const override {
        return {.fire = true, .bite = false, .run = false, .roar = false};
    }
    /// No sprint.
    bool toggleSprint() override { return false; }
    Component& creatureComponent() override { return *this; }

    static void describe(TypeBuilder<SnakeController>& t);

private:
    /// The person last swallowed, whose looks the spat-out copy takes.
    Ref<GameObject> swallowed_;

    void setAnim(const char* param, bool value);
    void onHuman(GameObject& t);
    void onEnvProp(GameObject& t);
};

}  // namespace jb::game
