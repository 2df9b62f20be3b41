#pragma once
// DinoSaurController: the playable dinosaur. Joystick movement and gaits, the fire attack on
// key H with its 5 s cooldown, camera swaps called from animation events and buttons, the
// death pose, and what happens when its body touches people, soldiers, animals, props, trees,
// cars and water.
//
// WHAT THE SCENE MUST PROVIDE (content contract)
//
// The dinosaur's own object:
//   - tag "Player"; an Animator; an AudioSource (playOnStart false); a collider (e.g. a capsule)
//     and a kinematic RigidBody, so that its contacts with static props and trees, and with the
//     bodies of people, soldiers, animals and cars, are reported (onContactStart/End).
//   - this component with every editor field set (none is optional):
//       MainCamera        the follow camera object
//       RotatingCamera    eating camera (inactive)
//       RotatingCamera2   death camera (inactive)
//       ComboAttackCamera combo-attack camera (inactive)
//       AngerRoarCamera   roar camera (inactive)
//       CFController      root of the touch-control layer (TouchControls; first zone = the
//                         fire button emulating key "H")
//       MouthObj          mouth anchor for people and soldiers (child of the dinosaur)
//       MouthObj2         mouth anchor for animals (child of the dinosaur)
//       BloodParticles    blood effect (inactive)
//       SplashScore       "+5" pop-up (inactive); SplashScore2 "+50" pop-up (inactive)
//       FirePoint         where the fire-attack object appears (child of the dinosaur)
//       CrocoAttackSound  clip name in the AudioClipLibrary
//       AttackPrefeb      template carrying OnAttactEffect (the fire attack)
//       BlastedCar        wreck template (may carry ExploreBody)
//       SparkParticle     spark template
//
// Animator controller of the dinosaur, boolean parameters (all must exist):
//   "isRun", "speedrun", "IsFireAttack", "isdeath", "isBite", "IsBitLoop", "isthrow",
//   "inwater", "isrun" (lower-case r: a different parameter from "isRun").
// Layer 0 must have a state named exactly "bite 0" (entered from "isBite"): while layer 0 is
// in it the dinosaur cannot move. Animation events may call the operations AttackEffect (the
// fire-attack clip entered from "IsFireAttack"), ComboAttackCamOn, ComboAttackCamOff and
// AngerRoarEffect on this component.
// Buttons: the run button binds SpeedRunTrue (or GameManager.CallingSpeedTrue); the roar
// control may bind AngerRoarEffect.
//
// Struck objects, by tag:
//   "Human1"  a waypoint mover (Walker, Creature.h), Animator with "inpain", a collider, a
//   RigidBody, a disabled
//             ActiveRagdoll (playerRoot + DeathSound set; bone colliders disabled).
//   "ArmyMan" a soldier behaviour (Soldier, Creature.h), Animator with "inpain", a collider, a
//             RigidBody, a disabled ActiveRagdoll.
//   "Animal"  a waypoint mover (Walker), Animator with "inpain", a collider, a RigidBody, a
//   disabled
//             AnimalDeath (Blood set).
//   "EnvProps" a static collider, no RigidBody. "Tree": a collider, no RigidBody, and a first
//             child object (inactive) shown when struck. "TrafficCar": any collider.
//   Leaving a collider tagged "UnderWaterSurface" sets "inwater" false and "isrun" true.
//
// HOW THE LEVEL CONTROLLER REACHES IT
//   - The most recently activated dinosaur records itself, on its first activation, as
//     appState(engine).DinoSaurController_Instance (dinoSaurInstance(engine) below, typed).
//   - It is also the scene's creature (Creature.h): the level controller plays its death
//     (CrocodileDied) and toggles its sprint (SpeedRunTrue) through that seam, and the movers
//     and soldiers find its object through it. `isspeedrun` is controller state, not a scene
//     field.
// Kills, gold and health go to appState(engine()).GameManager_Instance (TargetMinus,
// RefreshCoinBar, ActualTarget) and appState(engine()).CrocoHealthValue.

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/time/Routine.h"
#include "game/core/Creature.h"

namespace jb {
class Animator;
class AudioSource;
class RigidBody;
}  // namespace jb

namespace jb::game {

class DinoSaurController : public Behaviour, public Creature {
public:
    // --- Scene fields (editor) ---------------------------------------------------------------

    Ref<GameObject> RotatingCamera;
    Ref<GameObject> RotatingCamera2;
    Ref<GameObject> ComboAttackCamera;
    Ref<GameObject> AngerRoarCamera;
    Ref<GameObject> SplashScore;
    Ref<GameObject> SplashScore2;
    Ref<GameObject> CFController;
    Ref<GameObject> MainCamera;
    Ref<GameObject> MouthObj;
    Ref<GameObject> MouthObj2;
    Ref<GameObject> BloodParticles;
    /// Clip name of the bite sound.
    std::string CrocoAttackSound;
    TemplateRef BlastedCar;
    TemplateRef AttackPrefeb;
    TemplateRef SparkParticle;
    Ref<GameObject> FirePoint;

    // --- Controller state ---------------------------------------------------------------------

    Ref<Animator> anim;
    float moveHorizontal = 0;
    float moveVertical = 0;
    /// Forward speed, units per second per unit of axis.
    float speedmove = 15;
    /// Turn rate, degrees per second per unit of axis.
    float rotatespeed = 50;
    /// The rigid body most recently added to a struck prop or tree.
    Ref<RigidBody> rgb;
    Ref<AudioSource> adiosrc;
    /// Name of the object most recently handled by a contact ("" until then).
    std::string _name;
    /// Sprint toggle.
    bool isspeedrun = false;

    // --- Gait constants -----------------------------------------------------------------------
    static constexpr float kSprintSpeed = 17;
    static constexpr float kWalkSpeed = 12;
    static constexpr float kRestSpeed = 15;
    static constexpr float kAfterBiteSpeed = 10;
    static constexpr float kFireCooldown = 5;
    static constexpr float kEatSeconds = 2.5f;
    static constexpr float kThrowSeconds = 1.5f;
    static constexpr float kBiteSeconds = 0.5f;
    static constexpr float kSplashSeconds = 1.5f;
    static constexpr float kAttackObjectSeconds = 8;
    static constexpr float kRoarSeconds = 2;
    static constexpr float kSparkSeconds = 2;
    static constexpr float kWreckSeconds = 10;
    static constexpr float kPropPush = 15;
    static constexpr float kTreePush = 10;
    static constexpr int kBigReward = 50;
    static constexpr int kSmallReward = 5;
    static constexpr float kAnimalHealth = 10;

    // --- Lifecycle ----------------------------------------------------------------------------

    void onCreate() override;
    void onFrame() override;
    void onContactStart(const Collision& other) override;
    void onContactEnd(const Collision& other) override;

    // --- Frame step halves ----------------------------------------------------------------------

    void Movement();
    void RunningAnimation();

    // --- Bindable operations (animation events, buttons, the level controller) ------------------

    /// Toggles isspeedrun.
    void SpeedRunTrue();
    /// Creates the fire-attack object at FirePoint; it is removed 8 s later.
    void AttackEffect();
    void ComboAttackCamOn();
    void ComboAttackCamOff();
    /// Roar view; closes itself 2 s later through offAngerRoarEffect.
    void AngerRoarEffect();
    void offAngerRoarEffect();
    /// The death pose (the level controller calls it when health reaches 0).
    void CrocodileDied();

    // --- Creature seam ------------------------------------------------------------------------

    /// Fire, sprint and roar; it bites on contact, so it has no bite button.
    CreatureControls controls() const override {
        return {.fire = true, .bite = false, .run = true, .roar = true};
    }
    void playDeath() override { CrocodileDied(); }
    void revive() override;
    bool toggleSprint() override {
        SpeedRunTrue();
        return true;
    }
    Component& creatureComponent() override { return *this; }

    // --- Timed routines ---------------------------------------------------------------------

    /// Fire-attack cooldown: 5 s later clears bodyattackbtn and shows CFController.
    Routine BodyAttckBtnOn();
    /// 0.5 s after a bite: "isBite" false, speed 10.
    Routine IsBiteFalse();
    /// 1.5 s after a reward: hides both pop-ups.
    Routine OffSplashScore();
    /// Eating sequence of a person or soldier: count at 2.5 s, ragdoll at 4 s.
    Routine Delay(Ref<GameObject> obj);
    /// Eating sequence of an animal: count at 2.5 s, carcass at 4 s.
    Routine AnimalDelay(Ref<GameObject> obj);

    static void describe(TypeBuilder<DinoSaurController>& t);

private:
    // Shared step groups of the contact cases.
    void seizeCamera();
    void biteSound();
    void carryTo(GameObject& target, const Ref<GameObject>& anchor);
    void eatingPose();
    void bigReward();
    /// The common end of seizing a person or a soldier: eating camera, carried in MouthObj,
    /// bite sound, eating pose, 50 gold, then the eating sequence (Delay).
    void carryPersonAway(GameObject& t);
    void smallReward();
    /// Gives t a body (once), pushes it along pushDirection() and pays the small reward.
    void pushAway(GameObject& t, float strength);
    void bite();
    void setAnim(const char* param, bool value);
    /// The common end of both eating sequences, after the 2.5 s in the jaws: the count falls,
    /// the main camera and the controls come back and the throw starts.
    void finishMeal();
    /// Ends the throw and drops the body at its place; null when it is gone meanwhile.
    GameObject* dropBody(const Ref<GameObject>& obj);
    bool nameTestPasses(const GameObject& target) const;

    void onHuman(GameObject& t);
    void onArmyMan(GameObject& t);
    void onLastAnimal(GameObject& t);
    void onAnimal(GameObject& t);
    void onEnvProp(GameObject& t);
    void onTree(GameObject& t);
    void onTrafficCar(GameObject& t);
    /// True (and the contact is ignored) when t was already seized by this controller: a
    /// target with several colliders reports several contact starts in one physics step, and
    /// must still be eaten, paid and counted once.
    bool alreadySeized(const GameObject& t);
    void markSeized(GameObject& t);

    std::vector<Ref<GameObject>> seized_;
};

/// The most recently activated dinosaur controller of this engine's run (null before any).
Ref<DinoSaurController> dinoSaurInstance(Engine& engine);

/// The push direction of struck props and trees: world up turned 30 degrees about world
/// forward, (-sin 30, cos 30, 0), independent of the dinosaur's heading.
Vec3 pushDirection();

}  // namespace jb::game
