/*
 * Moves a creature by joystick, swallows the people it touches and knocks props away. Each frame
 * reads the axes, steps the object and updates the animator flags, while longer actions switch
 * something on at once and leave a routine to switch it off after a wait. Both sides share
 * speedmove: firing and swallowing set it to 0, and DinoDelay and MouthManDelay put kSpeed back. A
 * swallowed person is kept in swallowed_ and deactivated, MouthMan is shown meanwhile, and a
 * ragdoll copy dressed like the person follows.
 */
#include "game/creatures/SnakeController.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ModelRenderer.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/EffectsDirector.h"
#include "game/core/Soundscape.h"
#include "game/creatures/CreatureSteps.h"

namespace jb::game {

using namespace creature_detail;

namespace {

constexpr const char* kBiteState = "bite 0";

/// Removes a copy of tmpl made at at's pose `seconds` later; returns the copy (or null).
GameObject* spawnFor(Engine& e, const TemplateRef& tmpl, const GameObject& at, float seconds) {
    GameObject* copy = e.instantiate(tmpl, at.position(), at.rotation());
    if (copy) e.remove(*copy, seconds);
    return copy;
}

/// Presentation only: the copy's model takes the person's body type, colours and the pose it
/// was last drawn in. Either side without a model keeps the copy as it is.
void dressLike(GameObject& copy, const GameObject* person) {
    if (person == nullptr) return;
    // The person was deactivated when swallowed, so the search has to include inactive objects.
    const ModelRenderer* from = person->getComponentInChildren<ModelRenderer>(true);
    ModelRenderer* to = copy.getComponentInChildren<ModelRenderer>(true);
    if (from == nullptr || to == nullptr) return;
    to->model = from->model;
    to->tint = from->tint;
    to->scale = from->scale;
    // Without a kept pose on the person, the copy stays in its own.
    if (from->keptPose()) to->keepPose(*from->keptPose());
}

}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void SnakeController::onCreate() {
    setCurrentCreature(engine(), *this);
    anim = Ref<Animator>(gameObject().getComponent<Animator>());
    const std::string who = "SnakeController: " + gameObject().path();
    if (!anim) log::error(who + " has no Animator");
    // Pairs each scene field's name with whether it is set; a new field needs an entry here as
    // well as in describe.
    reportUnsetFields(who, {
                               {"CFController", bool(CFController)},
                               {"AttackCam", bool(AttackCam)},
                               {"AttackCam2", bool(AttackCam2)},
                               {"Human1Ragdoll", bool(Human1Ragdoll)},
                               {"EnvPropsHitSpark", bool(EnvPropsHitSpark)},
                               {"EnvPropsHitSound", bool(EnvPropsHitSound)},
                               {"VehiclesExplosionSound", bool(VehiclesExplosionSound)},
                               {"MouthMan", bool(MouthMan)},
                               {"AttackPrefeb", bool(AttackPrefeb)},
                               {"AttackPoint", bool(AttackPoint)},
                               {"RagdollInstPoint", bool(RagdollInstPoint)},
                               {"LevCompCam", bool(LevCompCam)},
                               {"LevCompSound", bool(LevCompSound)},
                               {"controlfreak", bool(controlfreak)},
                               {"BGSound", bool(BGSound)},
                           });
}

void SnakeController::onFrame() {
    readJoystick(engine(), moveHorizontal, moveVertical);
    joystickStep(gameObject(), moveHorizontal, moveVertical, speedmove, rotatespeed,
                 clock().deltaTime());

    // During the bite state "isRun" stays false even while the stick is pushed.
    if (inState(anim, kBiteState)) {
        moveHorizontal = 0;
        moveVertical = 0;
        setAnim("isRun", false);
    } else {
        setAnim("isRun", moveHorizontal != 0 || moveVertical != 0);
    }

    // Held, not pressed: every held frame re-opens the attack camera and launches both
    // routines again.
    const Input* input = engine().extension<Input>();
    if (input && input->key(Key::H)) {
        setAnim("IsFireAttack", true);
        // The joystick step has already run above, so the stop first shows in the next frame's
        // step.
        speedmove = 0;
        setActive(AttackCam2, true);
        startRoutine(AttackCamOff());
        startRoutine(DinoDelay());
    } else {
        // Releasing the key ends the animation flag at once; the speed and the camera wait for
        // their routines.
        setAnim("IsFireAttack", false);
    }
}

// --- Bound operations ---------------------------------------------------------------------------

void SnakeController::AttackEffect() {
    const GameObject* at = AttackPoint.get();
    if (!at) {
        log::error("SnakeController: " + gameObject().path() + " has no AttackPoint");
        return;
    }
    spawnFor(engine(), AttackPrefeb, *at, kAttackObjectSeconds);
    playSfx(engine(), Sfx::Fire, at->position());
    playFx(engine(), Fx::FireCone, at->position(), at->forward());
}

void SnakeController::LevComp() {
    // Unlike firing or swallowing, this starts no routine to bring the speed back.
    speedmove = 0;
    setActive(BGSound, false);
    setActive(controlfreak, false);
    setActive(LevCompCam, true);
    setAnim("IsFireAttack", true);
    setActive(LevCompSound, true);
}

void SnakeController::playLevelComplete() {
    // Sets the animator flag alone; the camera and sound changes belong to LevComp, which is bound
    // separately.
    setAnim("iscom", true);
}

void SnakeController::playDeath() {
    // revive undoes the speed and the control layer, so a change here needs its counterpart there.
    // "isRun" needs none, because onFrame sets it again every frame.
    speedmove = 0;
    setAnim("isRun", false);
    setActive(CFController, false);
}

void SnakeController::revive() {
    speedmove = kSpeed;
    setActive(CFController, true);
}

// --- Routines -----------------------------------------------------------------------------------

Routine SnakeController::IsBiteFalse() {
    co_await wait(kBiteSeconds);
    setAnim("isBite", false);
}

Routine SnakeController::DinoDelay() {
    // Several of these can be pending at once while the key is held; each writes the same kSpeed.
    co_await wait(kDinoDelaySeconds);
    speedmove = kSpeed;
}

Routine SnakeController::AttackCamOff() {
    // While the key is held, the next frame reopens whatever an earlier routine closed, so the
    // view finally closes kCamSeconds after the last held frame.
    co_await wait(kCamSeconds);
    setActive(AttackCam2, false);
}

Routine SnakeController::Delay() {
    // Waits as long as MouthManDelay, so the camera closes and the controls return as the figure
    // in the mouth disappears.
    co_await wait(kCamSeconds);
    setActive(AttackCam, false);
    setActive(CFController, true);
    setAnim("IsBitLoop", false);
}

Routine SnakeController::MouthManDelay() {
    co_await wait(kCamSeconds);
    setActive(MouthMan, false);
    // Without RagdollInstPoint no body appears, but the speed below still comes back. If the
    // swallowed person is gone by now, dressLike gets null and the copy keeps the template's look.
    if (const GameObject* at = RagdollInstPoint.get())
        if (GameObject* copy = spawnFor(engine(), Human1Ragdoll, *at, kRagdollSeconds))
            dressLike(*copy, swallowed_.get());
    speedmove = kSpeed;
}

Routine SnakeController::ExplosionSoundOff() {
    co_await wait(kSoundOffSeconds);
    setActive(EnvPropsHitSound, false);
    setActive(VehiclesExplosionSound, false);
}

// --- Contacts -----------------------------------------------------------------------------------

void SnakeController::onContactStart(const Collision& other) {
    GameObject* t = other.gameObject;
    if (!t) return;
    // Objects with any other tag are ignored.
    if (t->compareTag("Human1"))
        onHuman(*t);
    else if (t->compareTag("EnvProps"))
        onEnvProp(*t);
}

void SnakeController::onHuman(GameObject& t) {
    // A person with several colliders is swallowed once: the first contact deactivates it.
    if (!t.activeSelf()) return;
    // Remembered for MouthManDelay, which copies the person's look onto the ragdoll after the
    // wait.
    swallowed_ = t.ref();
    setAnim("isBite", true);
    startRoutine(IsBiteFalse());
    // Both DinoDelay and MouthManDelay restore the speed, so movement returns after the shorter of
    // their waits.
    speedmove = 0;
    startRoutine(DinoDelay());
    // Deactivated rather than removed, because its model is still read when the ragdoll is made.
    t.setActive(false);
    setAnim("isRun", false);
    setActive(CFController, false);
    setActive(AttackCam, true);
    setActive(MouthMan, true);
    setAnim("IsBitLoop", true);
    startRoutine(MouthManDelay());
    startRoutine(Delay());
}

void SnakeController::onEnvProp(GameObject& t) {
    // Compares with the last prop's name alone, so contacts with A, A, B, A are handled as A, B,
    // A.
    if (_name == t.name()) return;
    _name = t.name();
    setAnim("isBite", true);
    startRoutine(IsBiteFalse());
    RigidBody* body = t.getComponent<RigidBody>();
    // A prop without a body gets the bite animation and nothing more; its name is already
    // recorded.
    if (!body) return;
    // The push runs along world Z whatever the snake's heading, and as a velocity change it does
    // not depend on the prop's mass.
    body->addForce(Vec3(0, 0, kPropPush), ForceMode::VelocityChange);
    GameObject* spark = engine().instantiate(EnvPropsHitSpark, t.position(), t.rotation());
    playFx(engine(), Fx::Sparks, t.position());
    setActive(EnvPropsHitSound, true);
    startRoutine(ExplosionSoundOff());
    if (spark) engine().remove(*spark, kPropSeconds);
    // The struck prop itself is removed too, after the same time as its spark.
    engine().remove(t, kPropSeconds);
}

void SnakeController::setAnim(const char* param, bool value) {
    // The qualification is needed because this member hides the free function of the same name.
    creature_detail::setAnim(anim, param, value);
}

// --- Table --------------------------------------------------------------------------------------

void SnakeController::describe(TypeBuilder<SnakeController>& t) {
    t.name("SnakeController")
        .field("CFController", &SnakeController::CFController)
        .field("AttackCam", &SnakeController::AttackCam)
        .field("AttackCam2", &SnakeController::AttackCam2)
        .field("Human1Ragdoll", &SnakeController::Human1Ragdoll)
        .field("EnvPropsHitSpark", &SnakeController::EnvPropsHitSpark)
        .field("EnvPropsHitSound", &SnakeController::EnvPropsHitSound)
        .field("VehiclesExplosionSound", &SnakeController::VehiclesExplosionSound)
        .field("MouthMan", &SnakeController::MouthMan)
        .field("AttackPrefeb", &SnakeController::AttackPrefeb)
        .field("AttackPoint", &SnakeController::AttackPoint)
        .field("RagdollInstPoint", &SnakeController::RagdollInstPoint)
        .field("LevCompCam", &SnakeController::LevCompCam)
        .field("LevCompSound", &SnakeController::LevCompSound)
        .field("controlfreak", &SnakeController::controlfreak)
        .field("BGSound", &SnakeController::BGSound)
        .op("AttackEffect", &SnakeController::AttackEffect)
        .op("LevComp", &SnakeController::LevComp);
}

}  // namespace jb::game
