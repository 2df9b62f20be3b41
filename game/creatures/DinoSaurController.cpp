/*
 * Drives a dinosaur that walks and sprints by joystick, breathes fire on a key and eats, knocks
 * away or wrecks what it touches. Contacts are sorted by tag into handlers built from small shared
 * steps for camera, pose, carrying and reward. A meal starts at the contact, but its kill is
 * counted only when a timed routine ends it, restores the camera and controls and then drops the
 * body. Two records prevent repeats: seized_ holds the objects being eaten, and _name the last
 * target that passed the name test. speedmove is shared by the frame step, the bites and the
 * routines.
 */
#include "game/creatures/DinoSaurController.h"

#include <cmath>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"
#include "game/core/EffectsDirector.h"
#include "game/core/Soundscape.h"
#include "game/creatures/ActiveRagdoll.h"
#include "game/creatures/AnimalDeath.h"
#include "game/creatures/CreatureSteps.h"
#include "game/creatures/LevelLink.h"

namespace jb::game {

namespace {

using namespace creature_detail;

/// Adds a rigid body unless the object already has one (then null: a body is added once).
RigidBody* addBodyOnce(GameObject& t) {
    // A null result tells pushAway() that the object was pushed before or came with its own body.
    if (t.getComponent<RigidBody>()) return nullptr;
    return &t.addComponent<RigidBody>();
}

constexpr const char* kBiteState = "bite 0";
constexpr std::string_view kWho = "DinoSaurController";

}  // namespace

// AppState holds a more general reference, so the cast yields null when nothing is recorded or the
// recorded object is of another type.
Ref<DinoSaurController> dinoSaurInstance(Engine& engine) {
    return Ref<DinoSaurController>(
        dynamic_cast<DinoSaurController*>(appState(engine).DinoSaurController_Instance.get()));
}

// A unit vector tilted 30 degrees from +y toward -x, about (-0.5, 0.87, 0). It ignores the
// creature's heading, so everything flies off the same way. Its length of 1 makes the strength in
// pushAway() the speed gained: 10 would add about (-5, 8.7, 0).
Vec3 pushDirection() {
    const float a = glm::radians(30.0f);
    return Vec3(-std::sin(a), std::cos(a), 0);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void DinoSaurController::onCreate() {
    appState(engine()).DinoSaurController_Instance = ref();
    setCurrentCreature(engine(), *this);
    anim = Ref<Animator>(gameObject().getComponent<Animator>());
    adiosrc = Ref<AudioSource>(gameObject().getComponent<AudioSource>());
    const std::string who = "DinoSaurController: " + gameObject().path();
    // Missing components are logged and creation carries on, so later code still has to test
    // adiosrc before using it, as biteSound() does.
    if (!anim) log::error(who + " has no Animator");
    if (!adiosrc) log::error(who + " has no AudioSource");
    // Every editor field is required; name the missing ones once instead of failing quietly
    // at each use.
    reportUnsetFields(who, {
                               {"RotatingCamera", bool(RotatingCamera)},
                               {"RotatingCamera2", bool(RotatingCamera2)},
                               {"ComboAttackCamera", bool(ComboAttackCamera)},
                               {"AngerRoarCamera", bool(AngerRoarCamera)},
                               {"SplashScore", bool(SplashScore)},
                               {"SplashScore2", bool(SplashScore2)},
                               {"CFController", bool(CFController)},
                               {"MainCamera", bool(MainCamera)},
                               {"MouthObj", bool(MouthObj)},
                               {"MouthObj2", bool(MouthObj2)},
                               {"BloodParticles", bool(BloodParticles)},
                               {"BlastedCar", bool(BlastedCar)},
                               {"AttackPrefeb", bool(AttackPrefeb)},
                               {"SparkParticle", bool(SparkParticle)},
                               {"FirePoint", bool(FirePoint)},
                           });
}

void DinoSaurController::onFrame() {
    const Animator* a = anim.get();
    // During the bite state Movement() is skipped, which is what holds the creature in place. The
    // zeroed axes send RunningAnimation() into its last branch, so the run and sprint flags are
    // cleared too.
    if (a && a->isInState(0, kBiteState)) {
        moveHorizontal = 0;
        moveVertical = 0;
        speedmove = 0;
    } else {
        Movement();
    }
    RunningAnimation();

    const Input* input = engine().extension<Input>();
    // This block comes after RunningAnimation(), which would otherwise replace the zero speed
    // within the same frame. IsFireAttack is cleared again on the next frame without a key press,
    // while bodyattackbtn and the hidden controls last until BodyAttckBtnOn() resets them.
    if (input && input->keyDown(Key::H)) {
        setAnim("IsFireAttack", true);
        speedmove = 0;
        touchControlState(engine()).bodyattackbtn = true;
        setActive(CFController, false);
        setActive(AngerRoarCamera, false);
        startRoutine(BodyAttckBtnOn());
    } else {
        setAnim("IsFireAttack", false);
    }
}

// Runs before RunningAnimation(), so each step uses the speed chosen in the previous frame or set
// since by a contact or routine.
void DinoSaurController::Movement() {
    readJoystick(engine(), moveHorizontal, moveVertical);
    joystickStep(gameObject(), moveHorizontal, moveVertical, speedmove, rotatespeed,
                 clock().deltaTime());
}

// Picks speed and flags from the joystick; sprinting needs a forward push. With the sprint on, v =
// 0.4 gives the sprint speed, v = -0.4 only sets isRun, and a centred stick gives the rest speed.
// Letting go leaves isspeedrun alone, so the next forward push sprints again.
void DinoSaurController::RunningAnimation() {
    const float v = moveVertical;
    const float h = moveHorizontal;
    if (v > 0 && isspeedrun) {
        speedmove = kSprintSpeed;
        setAnim("speedrun", true);
        setAnim("isRun", false);
    } else if (v > 0) {
        speedmove = kWalkSpeed;
        setAnim("speedrun", false);
        setAnim("isRun", true);
    } else if (v < 0 || h != 0) {
        // Backward or turning on the spot keeps the last speed and sprint flag.
        setAnim("isRun", true);
    } else {
        speedmove = kRestSpeed;
        setAnim("speedrun", false);
        setAnim("isRun", false);
    }
}

// --- Bound operations ---------------------------------------------------------------------------

void DinoSaurController::SpeedRunTrue() {
    // Only the flag flips here; speed and animation follow in RunningAnimation() once the joystick
    // points forward.
    isspeedrun = !isspeedrun;
}

// The fire point supplies both place and direction, so nothing happens without it. If the attack
// object can't be created, the sound and the fire cone still play.
void DinoSaurController::AttackEffect() {
    const GameObject* fp = FirePoint.get();
    if (!fp) {
        log::error("DinoSaurController: " + gameObject().path() + " has no FirePoint");
        return;
    }
    if (GameObject* copy = engine().instantiate(AttackPrefeb, fp->position(), fp->rotation()))
        engine().remove(*copy, kAttackObjectSeconds);
    playSfx(engine(), Sfx::Fire, fp->position());
    playFx(engine(), Fx::FireCone, fp->position(), fp->forward());
}

// The active camera goes off before the other comes on, so the two are not active together.
// ComboAttackCamOff() reverses the pair in the same manner.
void DinoSaurController::ComboAttackCamOn() {
    setActive(MainCamera, false);
    setActive(ComboAttackCamera, true);
}

void DinoSaurController::ComboAttackCamOff() {
    setActive(ComboAttackCamera, false);
    setActive(MainCamera, true);
}

void DinoSaurController::AngerRoarEffect() {
    setActive(MainCamera, false);
    setActive(AngerRoarCamera, true);
    // The method is named by a string, which has to stay the same as in cancelInvoke below and in
    // the table in describe().
    invoke("offAngerRoarEffect", kRoarSeconds);
}

void DinoSaurController::offAngerRoarEffect() {
    setActive(MainCamera, true);
    setActive(AngerRoarCamera, false);
    // When this is called before the delay has run out, the pending call is dropped, so it can't
    // switch the cameras again later.
    cancelInvoke("offAngerRoarEffect");
}

// Stops the creature and shows the death pose through its own camera. revive() undoes the pose,
// camera and controls; it leaves out the run and sprint flags because RunningAnimation() sets
// those from the joystick.
void DinoSaurController::CrocodileDied() {
    setAnim("isdeath", true);
    setAnim("isRun", false);
    setAnim("speedrun", false);
    setActive(MainCamera, false);
    setActive(RotatingCamera2, true);
    setActive(CFController, false);
    speedmove = 0;
}

void DinoSaurController::revive() {
    setAnim("isdeath", false);
    setActive(RotatingCamera2, false);
    setActive(MainCamera, true);
    setActive(CFController, true);
    speedmove = kRestSpeed;
}

// --- Routines -----------------------------------------------------------------------------------

Routine DinoSaurController::BodyAttckBtnOn() {
    // Ends the fire attack begun in onFrame(): the touch button's flag is released and the
    // controls return together after the cooldown.
    co_await wait(kFireCooldown);
    touchControlState(engine()).bodyattackbtn = false;
    setActive(CFController, true);
}

Routine DinoSaurController::IsBiteFalse() {
    co_await wait(kBiteSeconds);
    setAnim("isBite", false);
    // This speed matters when steering backward or turning on the spot, which keep the last value.
    // A forward push or a centred stick sets its own in RunningAnimation().
    speedmove = kAfterBiteSpeed;
}

// Hides both score splashes, so bigReward() and smallReward() can share it.
Routine DinoSaurController::OffSplashScore() {
    co_await wait(kSplashSeconds);
    setActive(SplashScore, false);
    setActive(SplashScore2, false);
}

// The common end of every meal. The target count drops here, not at the contact, so until then
// onContactStart() still sees the old number. isthrow stays set until dropBody() clears it.
void DinoSaurController::finishMeal() {
    level::targetMinus(engine(), "DinoSaurController");
    setActive(BloodParticles, false);
    setActive(MainCamera, true);
    setActive(RotatingCamera, false);
    setActive(CFController, true);
    setAnim("IsBitLoop", false);
    setAnim("isthrow", true);
}

// Clears isthrow first, so the throw pose ends even when the body has gone in the meantime.
// Otherwise the body is detached from the mouth where it hangs; a null result tells the caller
// that there is nothing left to finish.
GameObject* DinoSaurController::dropBody(const Ref<GameObject>& obj) {
    setAnim("isthrow", false);
    GameObject* o = obj.get();
    if (!o || o->isBeingRemoved()) return nullptr;
    o->setParent(nullptr, /*keepWorldPose=*/true);
    return o;
}

// The handle is taken by value because the routine outlives the call that starts it, and the body
// may vanish during the waits. dropBody() checks for that after the second one.
Routine DinoSaurController::Delay(Ref<GameObject> obj) {
    co_await wait(kEatSeconds);
    finishMeal();
    co_await wait(kThrowSeconds);
    GameObject* o = dropBody(obj);
    if (o == nullptr) co_return;
    // The Animator goes before the ragdoll is switched on, so that animation no longer poses the
    // body.
    if (Animator* a = o->getComponent<Animator>()) engine().remove(*a);
    if (ActiveRagdoll* r = o->getComponent<ActiveRagdoll>())
        r->setEnabled(true);
    else
        log::error("DinoSaurController: " + o->path() + " has no ActiveRagdoll");
}

// The same course as Delay(), but the animal keeps its Animator and AnimalDeath takes over.
// onLastAnimal() uses it too, although that body was never carried.
Routine DinoSaurController::AnimalDelay(Ref<GameObject> obj) {
    co_await wait(kEatSeconds);
    finishMeal();
    co_await wait(kThrowSeconds);
    GameObject* o = dropBody(obj);
    if (o == nullptr) co_return;
    if (AnimalDeath* d = o->getComponent<AnimalDeath>())
        d->setEnabled(true);
    else
        log::error("DinoSaurController: " + o->path() + " has no AnimalDeath");
}

// --- Contacts -----------------------------------------------------------------------------------

void DinoSaurController::onContactStart(const Collision& other) {
    GameObject* t = other.gameObject;
    if (!t) return;
    const std::string& tag = t->tag();
    const bool eatable = tag == "Human1" || tag == "ArmyMan" || tag == "Animal";
    // The victim stays in the scene throughout the meal, so another contact with it would
    // otherwise start a second meal with a second kill and reward.
    if (eatable && alreadySeized(*t)) return;
    if (tag == "Human1") {
        onHuman(*t);
    } else if (tag == "ArmyMan") {
        onArmyMan(*t);
    } else if (tag == "Animal") {
        const std::optional<int> left = level::actualTarget(engine(), "DinoSaurController");
        // With 1 or 0 targets left the animal is the last one; with 2 or more, or when no count is
        // available, it is eaten the ordinary way.
        if (left && *left <= 1)
            onLastAnimal(*t);
        else
            onAnimal(*t);
    } else if (tag == "EnvProps") {
        onEnvProp(*t);
    } else if (tag == "Tree") {
        onTree(*t);
    } else if (tag == "TrafficCar") {
        onTrafficCar(*t);
    }
}

void DinoSaurController::onContactEnd(const Collision& other) {
    if (other.gameObject && other.gameObject->compareTag("UnderWaterSurface")) {
        setAnim("inwater", false);
        setAnim("isrun", true);
    }
}

// Collider and body are removed before the person is attached to the mouth, so physics neither
// moves the body nor reports it again while it hangs there. There is no name test here: seized_
// alone prevents a repeat.
void DinoSaurController::onHuman(GameObject& t) {
    markSeized(t);
    stopWalker(t, kWho);
    setInPain(t, kWho);
    removeCollider(engine(), t);
    setActive(BloodParticles, true);
    removeBody(engine(), t);
    bite();
    carryPersonAway(t);
}

// The part of the meal common to civilians and soldiers. Callers must already have marked the
// target and removed its collider and body.
void DinoSaurController::carryPersonAway(GameObject& t) {
    seizeCamera();
    carryTo(t, MouthObj);
    biteSound();
    eatingPose();
    bigReward();
    startRoutine(Delay(t.ref()));
}

void DinoSaurController::onArmyMan(GameObject& t) {
    if (!nameTestPasses(t)) return;
    _name = t.name();
    markSeized(t);
    bite();
    // Soldiers are stopped through their own behaviour rather than stopWalker(). If it is missing,
    // the error is logged and the meal goes on.
    if (Soldier* soldier = seamOf<Soldier>(t))
        soldier->disarm();
    else
        log::error("DinoSaurController: " + t.path() + " has no soldier behaviour");
    setInPain(t, kWho);
    removeCollider(engine(), t);
    setActive(BloodParticles, true);
    removeBody(engine(), t);
    carryPersonAway(t);
}

void DinoSaurController::onLastAnimal(GameObject& t) {
    // The last target is eaten where it stands: no name test, no carrying, no gold.
    markSeized(t);
    // Without a name test, an animal that shares its name with the last target handled is still
    // eaten here.
    seizeCamera();
    stopWalker(t, kWho);
    setInPain(t, kWho);
    setActive(BloodParticles, true);
    biteSound();
    removeBody(engine(), t);
    level::addHealth(engine(), kAnimalHealth);
    removeCollider(engine(), t);
    setAnim("speedrun", false);
    setAnim("IsBitLoop", true);
    setActive(CFController, false);
    startRoutine(AnimalDelay(t.ref()));
}

// Unlike people, animals give health, and at once rather than at the end of the meal. They also
// skip bite() and go straight to the eating loop, held at the second mouth anchor.
void DinoSaurController::onAnimal(GameObject& t) {
    if (!nameTestPasses(t)) return;
    _name = t.name();
    markSeized(t);
    seizeCamera();
    stopWalker(t, kWho);
    setInPain(t, kWho);
    setActive(BloodParticles, true);
    biteSound();
    removeBody(engine(), t);
    level::addHealth(engine(), kAnimalHealth);
    removeCollider(engine(), t);
    carryTo(t, MouthObj2);
    eatingPose();
    bigReward();
    startRoutine(AnimalDelay(t.ref()));
}

void DinoSaurController::onEnvProp(GameObject& t) {
    if (!nameTestPasses(t)) return;
    _name = t.name();
    // The static mark has to go before pushAway() adds a body, since a static object is not meant
    // to move.
    t.setStatic(false);
    playFx(engine(), Fx::Sparks, t.position(), -t.forward());
    if (GameObject* spark = engine().instantiate(SparkParticle, t.position(), t.rotation()))
        engine().remove(*spark, kSparkSeconds);
    pushAway(t, kPropPush);
}

void DinoSaurController::onTree(GameObject& t) {
    if (!nameTestPasses(t)) return;
    bite();
    _name = t.name();
    // The first child is switched on as the tree is hit, so tree objects must keep that child in
    // first place.
    if (GameObject* c = t.child(0))
        c->setActive(true);
    else
        log::error("DinoSaurController: tree " + t.path() + " has no child object");
    pushAway(t, kTreePush);
}

// Pushes and rewards an object only once. A prop hit again after some other target passes the name
// test and sparks again, but its body from the first hit ends the method here.
void DinoSaurController::pushAway(GameObject& t, float strength) {
    RigidBody* body = addBodyOnce(t);
    if (!body) return;  // it already had a body: no push and no reward
    rgb = Ref<RigidBody>(body);
    // VelocityChange leaves mass out, so light and heavy objects leave at the same speed.
    body->addForce(pushDirection() * strength, ForceMode::VelocityChange);
    smallReward();
}

void DinoSaurController::onTrafficCar(GameObject& t) {
    if (!nameTestPasses(t)) return;
    bite();
    _name = t.name();
    // The car is switched off, not removed, and the wreck takes over its pose. The reward is paid
    // even if no wreck could be created.
    t.setActive(false);
    if (GameObject* wreck = engine().instantiate(BlastedCar, t.position(), t.rotation()))
        engine().remove(*wreck, kWreckSeconds);
    smallReward();
}

// --- Step groups --------------------------------------------------------------------------------

bool DinoSaurController::alreadySeized(const GameObject& t) {
    // Handles of objects that no longer exist are dropped first, which keeps the list from growing
    // over a long level. The search then compares objects, not names, so two people with the same
    // name are told apart.
    std::erase_if(seized_, [](const Ref<GameObject>& r) { return !r; });
    for (const Ref<GameObject>& r : seized_)
        if (r.get() == &t) return true;
    return false;
}

void DinoSaurController::markSeized(GameObject& t) {
    seized_.push_back(t.ref());
}

// Compares with the last name only. Contacts with A, A, B, A give pass, skip, pass, pass, provided
// each handler stores the name after passing, as the callers here do.
bool DinoSaurController::nameTestPasses(const GameObject& target) const {
    return _name != target.name();
}

// finishMeal() switches the two cameras back.
void DinoSaurController::seizeCamera() {
    setActive(MainCamera, false);
    setActive(RotatingCamera, true);
}

void DinoSaurController::biteSound() {
    AudioSource* src = adiosrc.get();
    // A source that is still playing is left alone, so quick bites don't pile up their sounds.
    if (src && !src->isPlaying()) src->playOneShot(CrocoAttackSound);
}

// Places the target on the anchor first and then attaches it with its world pose kept, so it sits
// exactly at the mouth and follows it. Without an anchor the target stays where it is, and the
// meal continues.
void DinoSaurController::carryTo(GameObject& target, const Ref<GameObject>& anchor) {
    GameObject* a = anchor.get();
    if (!a) {
        log::error("DinoSaurController: " + gameObject().path() + " has no mouth anchor");
        return;
    }
    target.setPositionAndRotation(a->position(), a->rotation());
    target.setParent(a, /*keepWorldPose=*/true);
}

// The loop flag and the hidden controls last until finishMeal() resets them.
void DinoSaurController::eatingPose() {
    setAnim("isRun", false);
    setAnim("speedrun", false);
    setAnim("IsBitLoop", true);
    setActive(CFController, false);
}

void DinoSaurController::bigReward() {
    setActive(SplashScore2, true);
    level::refreshCoinBar(engine(), kBigReward, "DinoSaurController");
    startRoutine(OffSplashScore());
}

void DinoSaurController::smallReward() {
    setActive(SplashScore, true);
    level::refreshCoinBar(engine(), kSmallReward, "DinoSaurController");
    startRoutine(OffSplashScore());
}

// Used for people, soldiers, trees and cars. IsBiteFalse() later clears the flag and sets the
// speed again.
void DinoSaurController::bite() {
    setAnim("isBite", true);
    startRoutine(IsBiteFalse());
    speedmove = 0;
}

void DinoSaurController::setAnim(const char* param, bool value) {
    // The qualifier reaches the shared helper, which the member of the same name hides.
    creature_detail::setAnim(anim, param, value);
}

// --- Table --------------------------------------------------------------------------------------

void DinoSaurController::describe(TypeBuilder<DinoSaurController>& t) {
    // The strings are the names by which fields and operations are known outside the class, so
    // renaming a member doesn't require changing its string. The entry for offAngerRoarEffect must
    // keep matching the name given to invoke().
    t.name("DinoSaurController")
        .field("RotatingCamera", &DinoSaurController::RotatingCamera)
        .field("RotatingCamera2", &DinoSaurController::RotatingCamera2)
        .field("ComboAttackCamera", &DinoSaurController::ComboAttackCamera)
        .field("AngerRoarCamera", &DinoSaurController::AngerRoarCamera)
        .field("SplashScore", &DinoSaurController::SplashScore)
        .field("SplashScore2", &DinoSaurController::SplashScore2)
        .field("CFController", &DinoSaurController::CFController)
        .field("MainCamera", &DinoSaurController::MainCamera)
        .field("MouthObj", &DinoSaurController::MouthObj)
        .field("MouthObj2", &DinoSaurController::MouthObj2)
        .field("BloodParticles", &DinoSaurController::BloodParticles)
        .field("CrocoAttackSound", &DinoSaurController::CrocoAttackSound)
        .field("BlastedCar", &DinoSaurController::BlastedCar)
        .field("AttackPrefeb", &DinoSaurController::AttackPrefeb)
        .field("SparkParticle", &DinoSaurController::SparkParticle)
        .field("FirePoint", &DinoSaurController::FirePoint)
        .op("SpeedRunTrue", &DinoSaurController::SpeedRunTrue)
        .op("AttackEffect", &DinoSaurController::AttackEffect)
        .op("ComboAttackCamOn", &DinoSaurController::ComboAttackCamOn)
        .op("ComboAttackCamOff", &DinoSaurController::ComboAttackCamOff)
        .op("AngerRoarEffect", &DinoSaurController::AngerRoarEffect)
        .op("offAngerRoarEffect", &DinoSaurController::offAngerRoarEffect)
        .op("CrocodileDied", &DinoSaurController::CrocodileDied);
}

}  // namespace jb::game
