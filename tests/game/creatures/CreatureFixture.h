/*
 * Builds the scene afresh for each test and lets the test drive the creature controller by hand.
 * SetUp registers animation controllers and templates first, then creates the level controller and
 * the helper objects, and last the dinosaur, which stays inactive until its references are filled.
 * Tests place bodies with the make functions, report contacts straight to the controller through
 * touch and untouch, and advance time in fixed steps with frames. The two fake behaviours record
 * what the creature code asks of a walker or a soldier.
 */
#pragma once
// A small gameplay scene built in code: a level controller, the dinosaur with its cameras,
// pop-ups, mouth anchors and templates, and makers for the bodies it meets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/creatures/ActiveRagdoll.h"
#include "game/creatures/AnimalDeath.h"
#include "game/creatures/DinoSaurController.h"
#include "game/creatures/ExploreBody.h"
#include "game/creatures/OnAttactEffect.h"

namespace jb::game::testing {

/// Stand-in for a waypoint mover of the world subsystem, which the creatures reach through
/// the Walker seam only.
class FakeWalker : public Behaviour, public Walker {
public:
    // Stopping only clears the enabled flag, so the component remains on its object and a test can
    // look at that flag afterwards.
    void stopWalking() override { setEnabled(false); }
    static void describe(TypeBuilder<FakeWalker>& t) { t.name("FakeWalker"); }
};

/// Stand-in for the soldier behaviour: records that it was disarmed, and goes as the real one
/// does.
class FakeSoldier : public Behaviour, public Soldier {
public:
    bool gunOff = false;
    void disarm() override {
        // The flag is set before the removal, because the object should not be used once it has
        // been passed to remove.
        gunOff = true;
        engine().remove(*this);
    }
    static void describe(TypeBuilder<FakeSoldier>& t) { t.name("FakeSoldier"); }
};

// Only isBite moves this layer: true leads from idle to "bite 0", which loops every half second
// until the flag is false again. The other parameters are declared without a transition, so
// setting them leaves the state alone. Note that isRun and isrun are two separate parameters.
inline constexpr const char* kDinoController = R"({
  "parameters": { "isRun": false, "isrun": false, "speedrun": false, "IsFireAttack": false,
                  "isdeath": false, "isBite": false, "IsBitLoop": false, "isthrow": false,
                  "inwater": false },
  "layers": [ { "states": [
    { "name": "idle", "length": 1, "loop": true,
      "transitions": [ { "to": "bite 0", "when": { "isBite": true } } ] },
    { "name": "bite 0", "length": 0.5, "loop": true,
      "transitions": [ { "to": "idle", "when": { "isBite": false } } ] } ] } ]
})";

// No transition depends on inpain, so a target's layer stays in walk whatever the flag says; tests
// can read the parameter itself.
inline constexpr const char* kTargetController = R"({
  "parameters": { "inpain": false },
  "layers": [ { "states": [ { "name": "walk", "length": 1, "loop": true } ] } ]
})";

class CreatureTest : public ::testing::Test {
protected:
    // One step of game time in seconds, so 50 frames make one second.
    static constexpr float kFrame = 0.02f;

    static AppOptions options() { return AppOptions::throwaway(); }

    // The order of these three members matters: e refers to the engine inside app, and input is
    // looked up through e while the fixture is being constructed.
    GameApp app{options()};
    Engine& e = app.engine();
    Input& input = *e.extension<Input>();
    GameManager* gm = nullptr;
    GameObject* dino = nullptr;
    DinoSaurController* ctl = nullptr;
    Animator* anim = nullptr;
    GameObject* mainCamera = nullptr;
    GameObject* eatCamera = nullptr;
    GameObject* deathCamera = nullptr;
    GameObject* comboCamera = nullptr;
    GameObject* roarCamera = nullptr;
    GameObject* controls = nullptr;
    GameObject* splash5 = nullptr;
    GameObject* splash50 = nullptr;
    GameObject* blood = nullptr;
    GameObject* mouth = nullptr;
    GameObject* mouth2 = nullptr;
    GameObject* firePoint = nullptr;

    // The order here is a chain of dependencies: templates before the references that name them,
    // and the helper objects before the controller fields that point to them. A failed ASSERT ends
    // SetUp at once and googletest then skips the test body but still runs TearDown.
    void SetUp() override {
        log::setStderrEnabled(false);
        auto& lib = animControllerLibrary(e);
        ASSERT_TRUE(lib.addFromText("test_dino", kDinoController));
        ASSERT_TRUE(lib.addFromText("test_target", kTargetController));
        makeTemplates();

        GameObject& g = e.createObject("GameManager");
        g.setTag("GameManager");
        gm = &g.addComponent<GameManager>();

        mainCamera = &e.createObject("MainCamera");
        eatCamera = &inactive("RotatingCamera");
        deathCamera = &inactive("RotatingCamera2");
        comboCamera = &inactive("ComboAttackCamera");
        roarCamera = &inactive("AngerRoarCamera");
        controls = &makeTouchControls();
        splash5 = &inactive("SplashScore");
        splash50 = &inactive("SplashScore2");
        blood = &inactive("BloodParticles");

        dino = &e.createObject("Dino");
        // Kept inactive while components and fields are added, so that the controller does not
        // start with half of its references empty.
        dino->setActive(false);
        dino->setTag("Player");
        anim = &dino->addComponent<Animator>();
        // Must match the name under which the controller text was added to the library above.
        anim->controller = "test_dino";
        dino->addComponent<AudioSource>().playOnStart = false;
        dino->addComponent<CapsuleCollider>();
        // Kinematic, so neither gravity nor a collision response moves the dinosaur and its
        // position is what code sets.
        dino->addComponent<RigidBody>().isKinematic = true;
        mouth = &dino->addChild("MouthObj");
        // The anchors are offsets from the dinosaur and follow it. With the dinosaur unrotated at
        // {0, 0, -500}, this one lies at {0, 2, -497} and the fire point at {0, 1, -496}.
        mouth->setLocalPosition({0, 2, 3});
        mouth2 = &dino->addChild("MouthObj2");
        mouth2->setLocalPosition({0, 1, 3.5f});
        firePoint = &dino->addChild("FirePoint");
        firePoint->setLocalPosition({0, 1, 4});
        ctl = &dino->addComponent<DinoSaurController>();
        ctl->MainCamera = mainCamera;
        ctl->RotatingCamera = eatCamera;
        ctl->RotatingCamera2 = deathCamera;
        ctl->ComboAttackCamera = comboCamera;
        ctl->AngerRoarCamera = roarCamera;
        ctl->CFController = controls;
        ctl->SplashScore = splash5;
        ctl->SplashScore2 = splash50;
        ctl->BloodParticles = blood;
        ctl->MouthObj = mouth;
        ctl->MouthObj2 = mouth2;
        ctl->FirePoint = firePoint;
        ctl->CrocoAttackSound = "bite";
        ctl->BlastedCar = e.templateRef("Wreck");
        ctl->AttackPrefeb = e.templateRef("FireAttack");
        ctl->SparkParticle = e.templateRef("Spark");
        // Far from everything the tests place, so only the contacts a test makes happen.
        dino->setPosition({0, 0, -500});
        // Activation comes after the last field and after the move, so the first frame sees a
        // complete dinosaur already away from the origin.
        dino->setActive(true);

        frames(1);  // start pass: the level controller sets the run up
        // Assigned after the start pass, so that its set-up of the run cannot replace the number
        // the tests begin with.
        gm->ActualTarget = 5;
    }

    // The log switch is global to the process, so it has to be turned back on for whatever test
    // runs next.
    void TearDown() override { log::setStderrEnabled(true); }

    void makeTemplates() {
        e.addTemplate("Spark", Engine::makeDetached("Spark"));
        e.addTemplate("Wreck", Engine::makeDetached("Wreck"));
        auto attack = Engine::makeDetached("FireAttack");
        // Wreck has been added by this point, so its reference can be taken by name. The field is
        // filled before the move below, after which attack is empty.
        attack->addComponent<OnAttactEffect>().BlastedCarRagdoll = e.templateRef("Wreck");
        e.addTemplate("FireAttack", std::move(attack));
    }

    /// The touch-control layer: the fire button (key H, first zone) and the joystick.
    GameObject& makeTouchControls() {
        // The layer is built inactive and switched on only once its buttons and zones are
        // complete.
        GameObject& root = inactive("CFController");
        auto& layer = root.addComponent<TouchControls>();
        GameObject& fire = root.addChild("FireButton");
        auto& button = fire.addComponent<TouchButton>();
        button.key = "H";
        button.center = {1150, 150};
        // With this centre and radius the button reaches from 1070 to 1230 across and from 70 to
        // 230 the other way; a test's touch has to fall inside that circle to press it.
        button.radius = 80;
        GameObject& stick = root.addChild("Joystick");
        stick.addComponent<Joystick>();
        layer.zones = {fire.ref(), stick.ref()};
        root.setActive(true);
        return root;
    }

    GameObject& inactive(const std::string& name) {
        GameObject& o = e.createObject(name);
        o.setActive(false);
        return o;
    }

    // Each frame is a full engine tick. runFor rounds its frame count to the nearest whole number
    // before calling this: 0.5 s gives 25, where cutting off a quotient just below 25 would lose a
    // frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.tick(kFrame);
    }
    /// Runs whole frames covering `seconds` of game time.
    void runFor(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

    int gold() { return app.state().gameData.GetGold(); }
    // Returns a copy, so a test that wants to change the health has to write to app.state()
    // instead.
    float health() { return app.state().CrocoHealthValue; }

    // Calls the controller's handler directly, without overlapping colliders or a physics step.
    // Only gameObject is filled in, and no time passes: effects that need frames appear only after
    // frames or runFor.
    void touch(GameObject& t) {
        Collision c;
        c.gameObject = &t;
        ctl->onContactStart(c);
    }
    // The counterpart of touch, to be given the same object.
    void untouch(GameObject& t) {
        Collision c;
        c.gameObject = &t;
        ctl->onContactEnd(c);
    }

    /// A live object built inactive and then activated, so its components see their fields.
    template <class Fn>
    GameObject& build(const std::string& name, const std::string& tag, Vec3 pos, Fn&& fill) {
        GameObject& o = e.createObject(name);
        o.setActive(false);
        o.setTag(tag);
        o.setPosition(pos);
        // Everything a component reads when it starts has to be set inside fill, since the object
        // goes live right after it.
        fill(o);
        o.setActive(true);
        return o;
    }

    /// A person or soldier: walker, animator with "inpain", collider, body, disabled ragdoll
    /// whose root has one active and one inactive bone.
    GameObject& makePerson(const std::string& name, Vec3 pos = {10, 0, 10},
                           const std::string& tag = "Human1") {
        return build(name, tag, pos, [&](GameObject& o) {
            o.addComponent<FakeWalker>();
            // The soldier part depends on the tag alone, so a person made with another tag has
            // nothing to disarm.
            if (tag == "ArmyMan") o.addComponent<FakeSoldier>();
            o.addComponent<Animator>().controller = "test_target";
            o.addComponent<BoxCollider>();
            // The fixture builds no ground, so with gravity on the body would fall away from where
            // the test put it.
            o.addComponent<RigidBody>().useGravity = false;
            GameObject& bones = o.addChild("Bones");
            for (const char* b : {"Spine", "Leg"}) {
                GameObject& bone = bones.addChild(b);
                bone.addComponent<RigidBody>().isKinematic = true;
                // Bone colliders start disabled, leaving the box on the person itself as the one
                // enabled collider.
                bone.addComponent<SphereCollider>().setEnabled(false);
            }
            // Children are counted from 0 in the order added, so this is Leg, and Spine stays
            // active. Changing the order of the names above would swap the two.
            bones.child(1)->setActive(false);
            GameObject& sound = o.addChild("DeathSound");
            sound.setActive(false);
            auto& rag = o.addComponent<ActiveRagdoll>();
            rag.playerRoot = &bones;
            rag.DeathSound = &sound;
            // The ragdoll has its references but starts switched off, so a test can tell whether
            // the creature code enabled it.
            rag.setEnabled(false);
        });
    }

    GameObject& makeAnimal(const std::string& name, Vec3 pos = {-10, 0, 10}) {
        return build(name, "Animal", pos, [&](GameObject& o) {
            o.addComponent<FakeWalker>();
            o.addComponent<Animator>().controller = "test_target";
            o.addComponent<BoxCollider>();
            o.addComponent<RigidBody>().useGravity = false;
            GameObject& b = o.addChild("Blood");
            b.setActive(false);
            // As with the ragdoll of a person, the death component is fully wired but off until
            // something enables it.
            auto& death = o.addComponent<AnimalDeath>();
            death.Blood = &b;
            death.setEnabled(false);
        });
    }

    GameObject& makeProp(const std::string& name, const std::string& tag = "EnvProps",
                         Vec3 pos = {20, 0, 0}) {
        return build(name, tag, pos, [&](GameObject& o) {
            o.setStatic(true);
            o.addComponent<BoxCollider>();
            // Only a prop tagged "Tree" gets this child, hidden at first; a default "EnvProps"
            // prop has no children.
            if (tag == "Tree") o.addChild("Broken").setActive(false);
        });
    }

    // Returned as a plain Component, which is enough to check the enabled flag that stopWalking
    // clears.
    static Component* walker(GameObject& o) { return o.getComponent<FakeWalker>(); }
};

// The tolerance applies to each axis separately, so at the default 0.001 two points may be about
// 0.0017 apart and still pass.
inline void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace jb::game::testing
