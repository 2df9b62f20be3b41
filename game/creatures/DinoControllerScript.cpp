/*
 * Drives a dinosaur that walks by joystick, bites while a key is held and reacts to what it
 * touches. The frame step reads the joystick, moves the creature, then sets the animation flags
 * and, during a bite, the speed for the next frame. Contacts are sorted by tag: a person is eaten
 * only with the bite held, vehicles are replaced by wrecks, and props spark and go after a delay.
 * Timed routines later restore the speed, camera, controls and sound objects that the frame step
 * and the contacts changed.
 */
#include "game/creatures/DinoControllerScript.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/EffectsDirector.h"
#include "game/core/GameManager.h"
#include "game/creatures/CreatureSteps.h"

namespace jb::game {

using namespace creature_detail;

namespace {

constexpr const char* kBiteState = "bite";

}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void DinoControllerScript::onCreate() {
    setCurrentCreature(engine(), *this);
    anim = Ref<Animator>(gameObject().getComponent<Animator>());
    const std::string who = "DinoControllerScript: " + gameObject().path();
    if (!anim) log::error(who + " has no Animator");
    // MouthPeople passes only when element 0 exists and is set, because eat() uses just that
    // element.
    reportUnsetFields(who, {
                               {"MouthPeople", !MouthPeople.empty() && bool(MouthPeople[0])},
                               {"RotatingCamera", bool(RotatingCamera)},
                               {"CFController", bool(CFController)},
                               {"managerScript", bool(managerScript)},
                               {"EnvPropsHitSpark", bool(EnvPropsHitSpark)},
                               {"EnvPropsHitSound", bool(EnvPropsHitSound)},
                               {"VehiclesExplosionSound", bool(VehiclesExplosionSound)},
                               {"BlastVehicleClone1", bool(BlastVehicleClone1)},
                               {"BlastVehicleClone2", bool(BlastVehicleClone2)},
                           });
}

void DinoControllerScript::onFrame() {
    readJoystick(engine(), moveHorizontal, moveVertical);
    // This has to follow readJoystick, which fills both axes and would overwrite earlier zeros.
    // The zeros also make isRun false below.
    if (inState(anim, kBiteState)) {
        moveHorizontal = 0;
        moveVertical = 0;
    }
    joystickStep(gameObject(), moveHorizontal, moveVertical, speedmove, rotatespeed,
                 clock().deltaTime());
    setAnim("isRun", moveHorizontal != 0 || moveVertical != 0);

    // Every held frame launches another DinoDelay, as the design has it.
    if (biteHeld()) {
        setAnim("isBite", true);
        // The zero counts from the next frame, since joystickStep has already run in this one. The
        // earliest DinoDelay ends the stop: with C held from 0 to 0.2 s, the speed is back at 0.9
        // s, not at 1.1 s.
        speedmove = 0;
        startRoutine(DinoDelay());
    } else {
        setAnim("isBite", false);
    }
}

void DinoControllerScript::playDeath() {
    speedmove = 0;
    setAnim("isRun", false);
    setActive(CFController, false);
}

// Gives back the speed and controls that playDeath() took. isRun needs no reset, as onFrame
// derives it from the joystick every time.
void DinoControllerScript::revive() {
    speedmove = kSpeed;
    setActive(CFController, true);
}

// --- Routines -----------------------------------------------------------------------------------

Routine DinoControllerScript::DinoDelay() {
    co_await wait(kDinoDelaySeconds);
    speedmove = kSpeed;
}

// Ends the meal that eat() began. obj is the model in the jaws, not the person, who was already
// removed and counted at the contact.
Routine DinoControllerScript::Delay(Ref<GameObject> obj) {
    co_await wait(kEatSeconds);
    setActive(obj, false);
    setActive(RotatingCamera, false);
    setActive(CFController, true);
    setAnim("IsBitLoop", false);
}

// Switches both sound objects off, so wreck() and onEnvProp() can share it whichever of them
// turned one on.
Routine DinoControllerScript::ExplosionSoundOff() {
    co_await wait(kSoundOffSeconds);
    setActive(EnvPropsHitSound, false);
    setActive(VehiclesExplosionSound, false);
}

// --- Contacts -----------------------------------------------------------------------------------

void DinoControllerScript::onContactStart(const Collision& other) {
    GameObject* t = other.gameObject;
    if (!t) return;
    const std::string& tag = t->tag();
    if (tag == "Human1") {
        // A touch without C held does nothing yet; onContactLasting starts the meal if C goes down
        // while the two still touch.
        if (biteHeld()) eat(*t);
    } else if (tag == "Truck") {
        wreck(*t, BlastVehicleClone1);
    } else if (tag == "Gari") {
        wreck(*t, BlastVehicleClone2);
    } else if (tag == "EnvProps") {
        onEnvProp(*t);
    }
}

void DinoControllerScript::onContactLasting(const Collision& other) {
    GameObject* t = other.gameObject;
    if (t && t->compareTag("Human1") && biteHeld()) eat(*t);
}

bool DinoControllerScript::biteHeld() const {
    const Input* input = engine().extension<Input>();
    // Without an Input extension the bite reads as not held, so nobody is eaten.
    return input != nullptr && input->key(Key::C);
}

void DinoControllerScript::eat(GameObject& t) {
    // Removal takes effect at the end of the step: a second collider of the same person, or its
    // lasting contact in the same step, must not eat (and count) it again.
    if (t.isBeingRemoved()) return;
    playFx(engine(), Fx::Blood, t.position(), gameObject().up());
    engine().remove(t);
    GameObject* jaws = MouthPeople.empty() ? nullptr : MouthPeople[0].get();
    if (jaws) jaws->setActive(true);
    setActive(RotatingCamera, true);
    setAnim("IsBitLoop", true);
    setActive(CFController, false);
    if (jaws) startRoutine(Delay(jaws->ref()));
    if (GameManager* gm = managerScript.get()) {
        // The count stops at zero (2 becomes 1, 0 stays 0) and is lowered before TargetAssigner
        // runs.
        gm->ActualTarget = gm->ActualTarget > 0 ? gm->ActualTarget - 1 : 0;
        gm->TargetAssigner();
    } else {
        log::error("DinoControllerScript: " + gameObject().path() +
                   " has no managerScript; kill not counted");
    }
}

void DinoControllerScript::wreck(GameObject& t, const TemplateRef& w) {
    // Further contacts with the object handled last are ignored. The comparison is by name and
    // shares _name with onEnvProp(), so handling something else in between resets it.
    if (_name == t.name()) return;
    _name = t.name();
    setActive(VehiclesExplosionSound, true);
    startRoutine(ExplosionSoundOff());
    // The pose is copied before the vehicle is removed, so the wreck can take its exact place.
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    engine().remove(t);
    if (GameObject* copy = engine().instantiate(w, p, q)) engine().remove(*copy, kWreckSeconds);
}

void DinoControllerScript::onEnvProp(GameObject& t) {
    if (_name == t.name()) return;
    _name = t.name();
    GameObject* spark = engine().instantiate(EnvPropsHitSpark, t.position(), t.rotation());
    playFx(engine(), Fx::Sparks, t.position());
    setActive(EnvPropsHitSound, true);
    startRoutine(ExplosionSoundOff());
    if (spark) engine().remove(*spark, kPropSeconds);
    // The prop stays in the scene for 3 s after the hit, and the name test above keeps renewed
    // contacts in that time from repeating the effects.
    engine().remove(t, kPropSeconds);
}

void DinoControllerScript::setAnim(const char* param, bool value) {
    // The qualifier is needed: the member of the same name hides the helper, and an unqualified
    // call would look up the member instead.
    creature_detail::setAnim(anim, param, value);
}

// --- Table --------------------------------------------------------------------------------------

void DinoControllerScript::describe(TypeBuilder<DinoControllerScript>& t) {
    t.name("DinoControllerScript")
        .field("MouthPeople", &DinoControllerScript::MouthPeople)
        .field("RotatingCamera", &DinoControllerScript::RotatingCamera)
        .field("CFController", &DinoControllerScript::CFController)
        .field("managerScript", &DinoControllerScript::managerScript)
        .field("EnvPropsHitSpark", &DinoControllerScript::EnvPropsHitSpark)
        .field("EnvPropsHitSound", &DinoControllerScript::EnvPropsHitSound)
        .field("VehiclesExplosionSound", &DinoControllerScript::VehiclesExplosionSound)
        .field("BlastVehicleClone1", &DinoControllerScript::BlastVehicleClone1)
        .field("BlastVehicleClone2", &DinoControllerScript::BlastVehicleClone2);
}

}  // namespace jb::game
