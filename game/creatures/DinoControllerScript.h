#pragma once
// DinoControllerScript: the second dinosaur, with a hold-to-bite button instead of the bite on
// contact. Joystick movement at fixed speeds, biting while the touch layer's key C is held, a
// person eaten only when touched with C held (the count drops at once), trucks and cars
// wrecked, props removed 3 s after a hit.
//
// WHAT THE SCENE MUST PROVIDE (content contract)
//
// The creature's own object: tag "Player"; an Animator with the boolean parameters "isRun",
// "isBite", "IsBitLoop" and the layer-0 state "bite" (freezes the joystick); a collider and a
// kinematic RigidBody; this component with every editor field set:
//   MouthPeople      list; element 0 the person model shown in the jaws (inactive)
//   RotatingCamera   eating camera (inactive)
//   CFController     touch-control layer (a button emulating key "C" bites)
//   managerScript    the scene's GameManager
//   EnvPropsHitSpark spark template; EnvPropsHitSound, VehiclesExplosionSound sound objects
//   BlastVehicleClone1, BlastVehicleClone2   truck and car wreck templates
// Struck objects: "Human1", "Truck", "Gari" and "EnvProps", each with a collider.

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/time/Routine.h"
#include "game/core/Creature.h"

namespace jb {
class Animator;
}

namespace jb::game {

class GameManager;

class DinoControllerScript : public Behaviour, public Creature {
public:
    // --- Scene fields (editor) ---------------------------------------------------------------

    std::vector<Ref<GameObject>> MouthPeople;
    Ref<GameObject> RotatingCamera;
    Ref<GameObject> CFController;
    Ref<GameManager> managerScript;
    TemplateRef EnvPropsHitSpark;
    Ref<GameObject> EnvPropsHitSound;
    Ref<GameObject> VehiclesExplosionSound;
    TemplateRef BlastVehicleClone1;
    TemplateRef BlastVehicleClone2;

    // --- Controller state ---------------------------------------------------------------------

    Ref<Animator> anim;
    float moveHorizontal = 0;
    float moveVertical = 0;
    float speedmove = 25;
    float rotatespeed = 40;
    /// Name of the last vehicle or prop handled.
    std::string _name;

    static constexpr float kSpeed = 25;
    static constexpr float kDinoDelaySeconds = 0.9f;
    static constexpr float kEatSeconds = 6;
    static constexpr float kSoundOffSeconds = 2;
    static constexpr float kPropSeconds = 3;
    static constexpr float kWreckSeconds = 10;

    // --- Lifecycle ----------------------------------------------------------------------------

    void onCreate() override;
    void onFrame() override;
    void onContactStart(const Collision& other) override;
    void onContactLasting(const Collision& other) override;

    // --- Timed routines -----------------------------------------------------------------------

    Routine DinoDelay();
    Routine Delay(Ref<GameObject> obj);
    Routine ExplosionSoundOff();

    // --- Creature seam ------------------------------------------------------------------------

    /// No death animation: when the run is lost it stops and the controls go.
    void playDeath() override;
    /// The held bite only: no fire attack, no sprint, no roar.
    CreatureControls controls() const override {
        return {.fire = false, .bite = true, .run = false, .roar = false};
    }
    void revive() override;
    /// No sprint.
    bool toggleSprint() override { return false; }
    Component& creatureComponent() override { return *this; }

    static void describe(TypeBuilder<DinoControllerScript>& t);

private:
    void setAnim(const char* param, bool value);
    bool biteHeld() const;
    void eat(GameObject& t);
    void wreck(GameObject& t, const TemplateRef& w);
    void onEnvProp(GameObject& t);
};

}  // namespace jb::game
