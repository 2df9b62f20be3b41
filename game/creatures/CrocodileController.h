#pragma once
// CrocodileController: the playable crocodile. It walks and swims by the joystick with a bite
// freeze, grows and shrinks on request, swallows people, swimmers and animals whole (6 s later
// the kill counts; no gold), wrecks jets and boats, makes props vanish, and has a hold-to-bite
// (key C against a person), a death pose and a level-complete pose.
//
// WHAT THE SCENE MUST PROVIDE (content contract)
//
// The crocodile's own object: tag "Player"; an Animator; an AudioSource (playOnStart false);
// a collider and a kinematic RigidBody; this component with every editor field set:
//   MouthPeople      list; element 0 a person model in the jaws (inactive), shown by the
//                    hold-to-bite and removed when that meal ends
//   RotatingCamera   eating, death and level-complete camera (inactive)
//   CFController     root of the touch-control layer (a button emulating key "C" bites)
//   MainCamera       the follow camera
//   WaterSplash      splash effect (inactive), shown while swimming forward
//   SmashedJet, SmashedBoat   wreck templates; BoatMan, BoatMan2 thrown-out person templates
//   MouthObj, MouthObj2       mouth anchors for people and swimmers / animals
//   BloodParticles   blood effect (inactive)
//   CrocoAttackSound, BoatAttackSound   clip names
//   scalingFactor    growth rate (fraction of the size per second)
// Animator boolean parameters: "isRun", "speedrun", "isidle", "inwater", "isrun", "isBite",
// "IsBitLoop", "iscom", "isdeath"; layer 0 has the state "bite 0" (freezes movement).
// Bindable operations: SpeedRunTrue, ScaleSize, BackToOrignalSize (one step each, scaled by the
// frame time), CrocodileDied, OnLevelCompleteEffect, DinoDelay. The frame step drives the size
// once per frame: holding the keyboard key B grows it (up to 2); otherwise, in the state "eat"
// ScaleSize and in the state "idle" BackToOrignalSize. (Clip events fire at the clip's pace,
// not the frame's, so they must not call the two size steps.)
//
// Struck objects, by tag: "Human1" and "Animal" a waypoint mover (Walker), an Animator with
// "inpain", a collider and a RigidBody; "SwimingMan" the same with the swimmer's mover;
// "jet", "Boat" and "EnvProps" any collider. Touching a collider tagged "UnderWaterSurface"
// puts the crocodile in the water until the contact ends.
//
// It is the scene's creature (Creature.h) and records itself as
// appState(engine).CrocodileController_Instance on its first activation.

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
}  // namespace jb

namespace jb::game {

class CrocodileController : public Behaviour, public Creature {
public:
    // --- Scene fields (editor) ---------------------------------------------------------------

    std::vector<Ref<GameObject>> MouthPeople;
    Ref<GameObject> RotatingCamera;
    Ref<GameObject> CFController;
    Ref<GameObject> MainCamera;
    Ref<GameObject> WaterSplash;
    TemplateRef SmashedJet;
    TemplateRef SmashedBoat;
    TemplateRef BoatMan;
    TemplateRef BoatMan2;
    Ref<GameObject> MouthObj;
    Ref<GameObject> MouthObj2;
    Ref<GameObject> BloodParticles;
    /// Clip names of the bite and of wrecking a jet or boat.
    std::string CrocoAttackSound;
    std::string BoatAttackSound;
    /// Growth and shrink rate, fraction of the current size per second.
    float scalingFactor = 0.5f;

    // --- Controller state ---------------------------------------------------------------------

    Ref<Animator> anim;
    float moveHorizontal = 0;
    float moveVertical = 0;
    float speedmove = 5;
    float rotatespeed = 50;
    Ref<AudioSource> adiosrc;
    /// Where a thrown-out person appears, relative to the wreck.
    Vec3 offset{0, 2, 0};
    /// Name of the last jet, boat or prop handled.
    std::string _name;
    /// Touching a water surface.
    bool inwater = false;
    bool isspeedrun = false;
    Vec3 orignalScale{1};
    Vec3 BiggerSize{1.5f};

    static constexpr float kWalkSpeed = 5;
    static constexpr float kSprintSpeed = 8;
    static constexpr float kEatSeconds = 6;
    static constexpr float kWreckSeconds = 10;
    static constexpr float kPropSeconds = 3;
    static constexpr float kSoundOffSeconds = 2;
    static constexpr float kDinoDelaySeconds = 0.9f;
    static constexpr float kMealHealth = 10;
    static constexpr float kGrowCap = 1.5f;
    static constexpr float kKeyGrowCap = 2;
    static constexpr float kShrinkSnap = 1.2f;

    // --- Lifecycle ----------------------------------------------------------------------------

    void onCreate() override;
    void onFrame() override;
    void onContactStart(const Collision& other) override;
    void onContactLasting(const Collision& other) override;
    void onContactEnd(const Collision& other) override;

    // --- Bindable operations ------------------------------------------------------------------

    /// Toggles isspeedrun and logs the new value.
    void SpeedRunTrue();
    /// One growth step toward BiggerSize.
    void ScaleSize();
    /// One shrink step; snaps to orignalScale once x is at most 1.2.
    void BackToOrignalSize();
    void CrocodileDied();
    void OnLevelCompleteEffect();

    // --- Timed routines -----------------------------------------------------------------------

    /// Launches the timed routine that sets the speed back to 5 after 0.9 s.
    void DinoDelay();
    /// The eating sequence: 6 s later obj goes and the kill counts.
    Routine Delay(Ref<GameObject> obj);
    /// Waits 2 s (the explosion sound's length).
    Routine ExplosionSoundOff();

    // --- Creature seam ------------------------------------------------------------------------

    /// The held bite and the sprint; it has no fire attack and no roar.
    CreatureControls controls() const override {
        return {.fire = false, .bite = true, .run = true, .roar = false};
    }
    void playDeath() override { CrocodileDied(); }
    void revive() override;
    /// Sets "iscom": the state machine's pose state calls OnLevelCompleteEffect.
    void playLevelComplete() override;
    bool toggleSprint() override {
        SpeedRunTrue();
        return true;
    }
    Component& creatureComponent() override { return *this; }

    static void describe(TypeBuilder<CrocodileController>& t);

private:
    Routine dinoDelayRoutine();
    void movement();
    void gait();
    void size();
    void setAnim(const char* param, bool value);
    void eatingCamera();
    void swallow(GameObject& t, const Ref<GameObject>& anchor);
    void wreck(GameObject& t, const TemplateRef& wreckTemplate, const TemplateRef& person);
    void onEnvProp(GameObject& t);
    void holdToBite(GameObject& t);
    bool isLastTarget();
    /// A target with several colliders reports several contacts; it is swallowed once.
    bool alreadySeized(const GameObject& t);

    std::vector<Ref<GameObject>> seized_;
};

/// The most recently activated crocodile controller of this engine's run (null before any).
Ref<CrocodileController> crocodileInstance(Engine& engine);

/// A scale as log text: "(x, y, z)" with one decimal.
std::string scaleText(const Vec3& s);

}  // namespace jb::game
