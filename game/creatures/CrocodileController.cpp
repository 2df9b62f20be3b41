/*
 * Moves, animates and resizes the crocodile each frame, and turns its contacts into meals and
 * wrecks. Contacts are sorted by tag: a person or animal is fixed to a mouth anchor and finished
 * later by the Delay() routine, which removes it, reports to the level and gives camera and
 * controls back; a jet or boat is replaced by wreckage and a person. seized_ and _name remember
 * what was already handled, because one object can report several contacts. onCreate() has to run
 * first, as it stores the animator, audio source and starting scale used elsewhere.
 */
#include "game/creatures/CrocodileController.h"

#include <algorithm>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppState.h"
#include "game/creatures/CreatureSteps.h"
#include "game/creatures/LevelLink.h"

namespace jb::game {

using namespace creature_detail;

namespace {

constexpr const char* kBiteState = "bite 0";
/// The states in which the frame step grows the crocodile (a meal) and returns it to its size.
constexpr const char* kEatState = "eat";
constexpr const char* kRestState = "idle";
constexpr std::string_view kWho = "CrocodileController";

}  // namespace

// The cast gives an empty handle when no crocodile is registered or the stored component is of
// another type, so callers must test the result.
Ref<CrocodileController> crocodileInstance(Engine& engine) {
    return Ref<CrocodileController>(
        dynamic_cast<CrocodileController*>(appState(engine).CrocodileController_Instance.get()));
}

std::string scaleText(const Vec3& s) {
    char buf[96];
    // One decimal per axis, as in "(1.0, 1.0, 1.0)". snprintf cuts off text that would not fit the
    // buffer and still terminates it.
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", s.x, s.y, s.z);
    return buf;
}

// --- Lifecycle ----------------------------------------------------------------------------------

void CrocodileController::onCreate() {
    // The latest crocodile created takes over this registration and the role of current creature.
    appState(engine()).CrocodileController_Instance = ref();
    setCurrentCreature(engine(), *this);
    // Taken before any frame can resize the body; size() and BackToOrignalSize() use it as the
    // scale to return to.
    orignalScale = gameObject().localScale();
    anim = Ref<Animator>(gameObject().getComponent<Animator>());
    adiosrc = Ref<AudioSource>(gameObject().getComponent<AudioSource>());
    log::info("The Actual Size if Crocodile==" + scaleText(orignalScale));
    const std::string who = "CrocodileController: " + gameObject().path();
    if (!anim) log::error(who + " has no Animator");
    if (!adiosrc) log::error(who + " has no AudioSource");
    // Only the first MouthPeople entry is used, so only that one is checked; the empty() test has
    // to come first to keep the index valid.
    reportUnsetFields(who, {
                               {"MouthPeople", !MouthPeople.empty() && bool(MouthPeople[0])},
                               {"RotatingCamera", bool(RotatingCamera)},
                               {"CFController", bool(CFController)},
                               {"MainCamera", bool(MainCamera)},
                               {"WaterSplash", bool(WaterSplash)},
                               {"SmashedJet", bool(SmashedJet)},
                               {"SmashedBoat", bool(SmashedBoat)},
                               {"BoatMan", bool(BoatMan)},
                               {"BoatMan2", bool(BoatMan2)},
                               {"MouthObj", bool(MouthObj)},
                               {"MouthObj2", bool(MouthObj2)},
                               {"BloodParticles", bool(BloodParticles)},
                           });
}

void CrocodileController::onFrame() {
    // Skipping movement() holds the body still during a bite, and the zeroed axes make gait() take
    // its resting branch instead of acting on the last stick position.
    if (inState(anim, kBiteState)) {
        moveHorizontal = 0;
        moveVertical = 0;
        speedmove = 0;
    } else {
        movement();
    }
    // Runs after movement(), so a speed chosen here first moves the body on the next frame.
    gait();
    size();
}

// One size step per frame, each scaled by the frame time, so that growth is the same at any
// frame rate. Holding B grows it (cap 2) and nothing shrinks it meanwhile; otherwise it grows
// while it eats and goes back to its own size while it rests.
void CrocodileController::size() {
    GameObject& self = gameObject();
    const Input* input = engine().extension<Input>();
    if (input && input->keyboardHeld(Key::B)) {
        const Vec3 s = self.localScale();
        // Only x is compared, which is enough while the scale is uniform. The test comes before
        // the step, so one step can pass the cap and the next frame then sets BiggerSize. At scale
        // 1, factor 0.5 and a 0.02 s frame, the step gives 1.01.
        if (s.x >= kKeyGrowCap)
            self.setLocalScale(BiggerSize);
        else
            self.setLocalScale(s * (1 + scalingFactor * clock().deltaTime()));
    } else if (inState(anim, kEatState)) {
        // The exact comparison works because ScaleSize() ends by assigning BiggerSize itself, not
        // by creeping towards it.
        if (self.localScale() != BiggerSize) ScaleSize();
    } else if (inState(anim, kRestState)) {
        if (self.localScale() != orignalScale) BackToOrignalSize();
    }
}

void CrocodileController::movement() {
    // The axes are kept in members because gait() reads them afterwards in the same frame.
    readJoystick(engine(), moveHorizontal, moveVertical);
    joystickStep(gameObject(), moveHorizontal, moveVertical, speedmove, rotatespeed,
                 clock().deltaTime());
}

void CrocodileController::gait() {
    const float v = moveVertical;
    const float h = moveHorizontal;
    if (v > 0) {
        setAnim("isidle", false);
        setAnim("isRun", true);
        setActive(WaterSplash, inwater);
        // The last writes count: a sprint ends with speedrun true and isRun false, a walk with
        // isRun and isidle both true.
        if (isspeedrun) {
            speedmove = kSprintSpeed;
            setAnim("speedrun", true);
            setAnim("isRun", false);
        } else {
            setAnim("speedrun", false);
            setAnim("isidle", true);
            speedmove = kWalkSpeed;
        }
    } else if (v < 0 || h != 0) {
        // speedmove is left alone here, so reversing straight out of a sprint keeps the sprint
        // speed until the stick is centred or pushed forward without sprinting.
        setAnim("isRun", true);
        setActive(WaterSplash, false);
    } else {
        speedmove = kWalkSpeed;
        setAnim("speedrun", false);
        setAnim("isRun", false);
    }
}

// --- Bound operations ---------------------------------------------------------------------------

void CrocodileController::SpeedRunTrue() {
    // A toggle, whatever the name says: one press turns sprinting on and the next turns it off.
    // gait() applies it only while moving forward.
    isspeedrun = !isspeedrun;
    log::info("CAlled Speed True");
    log::info(std::string("On Button Down SpeedRun==") + (isspeedrun ? "True" : "False"));
}

void CrocodileController::ScaleSize() {
    GameObject& self = gameObject();
    const Vec3 s = self.localScale();
    // Growth compounds, since each step is a share of the current scale; the cap turns the last
    // step into an exact assignment.
    if (s.x >= kGrowCap)
        self.setLocalScale(BiggerSize);
    else
        self.setLocalScale(s + s * scalingFactor * clock().deltaTime());
}

void CrocodileController::BackToOrignalSize() {
    GameObject& self = gameObject();
    const Vec3 s = self.localScale();
    // Shrinking by a share of the current scale would not land exactly on the starting scale, so
    // it snaps once x is down to kShrinkSnap. From 1.5, factor 0.5 and a 0.02 s frame give 1.485.
    if (s.x <= kShrinkSnap)
        self.setLocalScale(orignalScale);
    else
        self.setLocalScale(s - s * scalingFactor * clock().deltaTime());
}

void CrocodileController::CrocodileDied() {
    setAnim("isdeath", true);
    setAnim("isrun", false);
    setAnim("speedrun", false);
    setActive(MainCamera, false);
    setActive(RotatingCamera, true);
    setActive(CFController, false);
    speedmove = 0;
}

void CrocodileController::revive() {
    // Undoes the death flag, camera swap and disabled controls of CrocodileDied(); speedrun is
    // left for gait() to write.
    setAnim("isdeath", false);
    setActive(RotatingCamera, false);
    setActive(MainCamera, true);
    setActive(CFController, true);
    speedmove = kWalkSpeed;
}

void CrocodileController::playLevelComplete() {
    setAnim("iscom", true);
}

void CrocodileController::OnLevelCompleteEffect() {
    // Clears the running and bite flags before raising iscom and switches to the rotating camera,
    // whereas playLevelComplete() raises the flag alone.
    setAnim("isrun", false);
    setAnim("speedrun", false);
    setAnim("isBite", false);
    setAnim("IsBitLoop", false);
    setAnim("iscom", true);
    setActive(MainCamera, false);
    setActive(RotatingCamera, true);
    setActive(CFController, false);
    speedmove = 0;
}

// --- Routines -----------------------------------------------------------------------------------

void CrocodileController::DinoDelay() {
    startRoutine(dinoDelayRoutine());
}

Routine CrocodileController::dinoDelayRoutine() {
    // The caller is not blocked; the walk speed comes back only once the wait is over.
    co_await wait(kDinoDelaySeconds);
    speedmove = kWalkSpeed;
}

Routine CrocodileController::Delay(Ref<GameObject> obj) {
    co_await wait(kEatSeconds);
    // The object may have been removed by something else during the wait, which is why the routine
    // holds a handle and looks it up again.
    if (GameObject* o = obj.get()) engine().remove(*o);
    // Reached only after the wait, so a target seized in the meantime is judged by isLastTarget()
    // without this meal being counted.
    level::targetMinus(engine(), kWho);
    setActive(BloodParticles, false);
    // Restores the camera and controls whether or not this meal had switched to the rotating view;
    // repeating the settings does no harm.
    setActive(MainCamera, true);
    setActive(RotatingCamera, false);
    setActive(CFController, true);
    setAnim("IsBitLoop", false);
    setAnim("isidle", true);
}

Routine CrocodileController::ExplosionSoundOff() {
    co_await wait(kSoundOffSeconds);
}

// --- Contacts -----------------------------------------------------------------------------------

void CrocodileController::onContactStart(const Collision& other) {
    GameObject* t = other.gameObject;
    if (!t) return;
    const std::string& tag = t->tag();
    if (tag == "Human1" || tag == "SwimingMan") {
        // Has to come before any effect: a second contact with the same body would otherwise add
        // health again and start another Delay().
        if (alreadySeized(*t)) return;
        if (isLastTarget()) eatingCamera();
        stopWalker(*t, kWho);
        swallow(*t, MouthObj);
    } else if (tag == "Animal") {
        if (alreadySeized(*t)) return;
        if (isLastTarget()) {
            log::info("Rotating Camera of Animal");
            eatingCamera();
        } else {
            log::info("Else of Rotating Camera of Animal");
        }
        stopWalker(*t, kWho);
        swallow(*t, MouthObj2);
    } else if (tag == "jet") {
        wreck(*t, SmashedJet, BoatMan);
    } else if (tag == "Boat") {
        wreck(*t, SmashedBoat, BoatMan2);
    } else if (tag == "EnvProps") {
        onEnvProp(*t);
    }
}

void CrocodileController::onContactLasting(const Collision& other) {
    GameObject* t = other.gameObject;
    if (!t) return;
    // Set again on each lasting contact, so leaving one of two touching water surfaces clears
    // inwater only until the other one reports next.
    if (t->compareTag("UnderWaterSurface")) {
        inwater = true;
        setAnim("isrun", false);
        setAnim("speedrun", false);
        setAnim("inwater", true);
        return;
    }
    if (!t->compareTag("Human1")) return;
    const Input* input = engine().extension<Input>();
    if (input && input->key(Key::C)) holdToBite(*t);
}

void CrocodileController::onContactEnd(const Collision& other) {
    if (other.gameObject && other.gameObject->compareTag("UnderWaterSurface")) {
        inwater = false;
        setAnim("inwater", false);
        setAnim("isrun", true);
    }
}

void CrocodileController::swallow(GameObject& t, const Ref<GameObject>& anchor) {
    // Recorded first, because the collider removed below stays until the end of the step and can
    // still report contacts.
    seized_.push_back(t.ref());
    setInPain(t, kWho);
    setActive(BloodParticles, true);
    AudioSource* src = adiosrc.get();
    // The attack sound is skipped while the source is busy, so quick meals do not stack it.
    if (src && !src->isPlaying()) src->playOneShot(CrocoAttackSound);
    // Without its rigid body the target is no longer moved by physics and can follow the mouth it
    // is attached to.
    removeBody(engine(), t);
    level::addHealth(engine(), kMealHealth);
    removeCollider(engine(), t);
    if (GameObject* a = anchor.get()) {
        t.setParent(a, /*keepWorldPose=*/true);
        // Replaces the pose that setParent() kept, bringing the target to the anchor. Without an
        // anchor it stays where it was seized, and the meal still runs to its end.
        t.setPositionAndRotation(a->position(), a->rotation());
    } else {
        log::error("CrocodileController: " + gameObject().path() + " has no mouth anchor");
    }
    setAnim("speedrun", false);
    setAnim("IsBitLoop", true);
    setActive(CFController, false);
    startRoutine(Delay(t.ref()));
}

void CrocodileController::wreck(GameObject& t, const TemplateRef& wreckTemplate,
                                const TemplateRef& person) {
    // Blocks repeated contacts by name, and onEnvProp() shares the same memory. Two objects with
    // equal names hit one after the other therefore count as one.
    if (_name == t.name()) return;
    _name = t.name();
    // The pose is copied before the removal because the wreck and the person are both placed from
    // it.
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    engine().remove(t);
    AudioSource* src = adiosrc.get();
    if (src && !src->isPlaying()) src->playOneShot(BoatAttackSound);
    if (GameObject* w = engine().instantiate(wreckTemplate, p, q))
        engine().remove(*w, kWreckSeconds);
    // Unlike the wreck, the person gets no removal timer here.
    engine().instantiate(person, p + offset, q);
}

void CrocodileController::onEnvProp(GameObject& t) {
    if (_name == t.name()) return;
    _name = t.name();
    startRoutine(ExplosionSoundOff());
    // The prop stays for kPropSeconds after the hit; the name check above keeps later contacts
    // from scheduling the removal again.
    engine().remove(t, kPropSeconds);
}

void CrocodileController::holdToBite(GameObject& t) {
    // An object marked for removal can still report contacts until it is gone, so it is turned
    // away here too.
    if (alreadySeized(t) || t.isBeingRemoved()) return;
    if (!isLastTarget()) {
        GameObject* jaws = MouthPeople.empty() ? nullptr : MouthPeople[0].get();
        // The held model serves one meal: the meal removes it, and a later hold finds nothing.
        if (jaws == nullptr || jaws->isBeingRemoved()) return;
        // Here the real person disappears at once and the model in the jaws stands in for the
        // meal, so Delay() below is given that model and not t.
        seized_.push_back(t.ref());
        engine().remove(t);
        jaws->setActive(true);
        setActive(MainCamera, false);
        setAnim("IsBitLoop", true);
        setActive(CFController, false);
        startRoutine(Delay(jaws->ref()));
    } else {
        // For the last target, holding only switches the rotating camera on; the person is neither
        // removed nor replaced.
        setActive(RotatingCamera, true);
    }
}

// --- Step groups --------------------------------------------------------------------------------

bool CrocodileController::isLastTarget() {
    const std::optional<int> left = level::actualTarget(engine(), kWho);
    // An unavailable count is treated as not the last target. A count of 2 gives false; 1 or 0
    // gives true.
    return left && *left <= 1;
}

void CrocodileController::eatingCamera() {
    // Delay() reverses this pair when the meal ends.
    setActive(MainCamera, false);
    setActive(RotatingCamera, true);
}

bool CrocodileController::alreadySeized(const GameObject& t) {
    // Drops handles whose object is gone, so the list does not grow over a level.
    std::erase_if(seized_, [](const Ref<GameObject>& r) { return !r; });
    // Compares object identity, not names, so two people with the same name can both be eaten.
    return std::any_of(seized_.begin(), seized_.end(),
                       [&](const Ref<GameObject>& r) { return r.get() == &t; });
}

void CrocodileController::setAnim(const char* param, bool value) {
    // The qualification is needed: this member hides the free function of the same name, and an
    // unqualified call would not find it.
    creature_detail::setAnim(anim, param, value);
}

// --- Table --------------------------------------------------------------------------------------

void CrocodileController::describe(TypeBuilder<CrocodileController>& t) {
    // Run state such as speedmove and inwater is left out of the table, as are revive() and
    // playLevelComplete(), which therefore cannot be bound by name.
    t.name("CrocodileController")
        .field("MouthPeople", &CrocodileController::MouthPeople)
        .field("RotatingCamera", &CrocodileController::RotatingCamera)
        .field("CFController", &CrocodileController::CFController)
        .field("MainCamera", &CrocodileController::MainCamera)
        .field("WaterSplash", &CrocodileController::WaterSplash)
        .field("SmashedJet", &CrocodileController::SmashedJet)
        .field("SmashedBoat", &CrocodileController::SmashedBoat)
        .field("BoatMan", &CrocodileController::BoatMan)
        .field("BoatMan2", &CrocodileController::BoatMan2)
        .field("MouthObj", &CrocodileController::MouthObj)
        .field("MouthObj2", &CrocodileController::MouthObj2)
        .field("BloodParticles", &CrocodileController::BloodParticles)
        .field("CrocoAttackSound", &CrocodileController::CrocoAttackSound)
        .field("BoatAttackSound", &CrocodileController::BoatAttackSound)
        .field("scalingFactor", &CrocodileController::scalingFactor)
        .op("SpeedRunTrue", &CrocodileController::SpeedRunTrue)
        .op("ScaleSize", &CrocodileController::ScaleSize)
        .op("BackToOrignalSize", &CrocodileController::BackToOrignalSize)
        .op("CrocodileDied", &CrocodileController::CrocodileDied)
        .op("OnLevelCompleteEffect", &CrocodileController::OnLevelCompleteEffect)
        .op("DinoDelay", &CrocodileController::DinoDelay);
}

}  // namespace jb::game
