// The second dinosaur: hold-C bite with and without contact, kills counted at once, trucks and
// cars wrecked, props removed, the "bite" freeze.

#include "game/creatures/DinoControllerScript.h"
#include "tests/game/creatures/OtherCreatureFixture.h"

namespace jb::game::testing {
namespace {

// Only "freeze" moves this controller between its two states. Raising isBite does not enter
// "bite", so the tests that hold C are not frozen by the animator.
inline constexpr const char* kDino2Controller = R"({
  "parameters": { "isRun": false, "isBite": false, "IsBitLoop": false, "freeze": false },
  "layers": [ { "states": [
    { "name": "idle", "length": 1, "loop": true,
      "transitions": [ { "to": "bite", "when": { "freeze": true } } ] },
    { "name": "bite", "length": 0.5, "loop": true,
      "transitions": [ { "to": "idle", "when": { "freeze": false } } ] } ] } ]
})";

// Builds a second dinosaur with its own controller, wreck templates and sounds. The handlers are
// mostly called directly with a contact made by with(), so each test decides which contact comes
// in which step.
class DinoControllerScriptTest : public OtherCreatureTest {
protected:
    DinoControllerScript* dino2 = nullptr;
    GameObject* jaws = nullptr;
    GameObject* hitSound = nullptr;
    GameObject* vehicleSound = nullptr;

    // The order matters. The base sets up the engine, cameras and level controller used here, the
    // animator controller and templates are registered before they are asked for by name, and the
    // creature is switched on only once its fields are filled.
    void SetUp() override {
        OtherCreatureTest::SetUp();
        ASSERT_TRUE(animControllerLibrary(e).addFromText("test_dino2", kDino2Controller));
        e.addTemplate("TruckWreck", Engine::makeDetached("TruckWreck"));
        e.addTemplate("CarWreck", Engine::makeDetached("CarWreck"));
        GameObject& d = creatureObject("Dino2", "test_dino2");
        // Starts hidden, so that finding it active later proves that a meal put it there.
        jaws = &d.addChild("JawPerson");
        jaws->setActive(false);
        hitSound = &inactive("EnvPropsHitSound");
        vehicleSound = &inactive("VehiclesExplosionSound");
        dino2 = &d.addComponent<DinoControllerScript>();
        dino2->MouthPeople = {jaws};
        dino2->RotatingCamera = eatCamera;
        dino2->CFController = controls;
        dino2->managerScript = gm;
        dino2->EnvPropsHitSpark = e.templateRef("Spark");
        dino2->EnvPropsHitSound = hitSound;
        dino2->VehiclesExplosionSound = vehicleSound;
        dino2->BlastVehicleClone1 = e.templateRef("TruckWreck");
        dino2->BlastVehicleClone2 = e.templateRef("CarWreck");
        d.setActive(true);
        frames(1);
    }
    // The key stays down until releaseKey is called. A failed ASSERT here leaves only this helper,
    // not the test that called it.
    void holdC() {
        input.pressKey(Key::C);
        frames(1);
        ASSERT_TRUE(input.key(Key::C));
    }
};

// Contact alone is not enough: both handlers leave the person alone until C is held, and then the
// next lasting contact eats it. The meal counts at once, 3 to 2, and the jaws, camera and hidden
// controls last for 6 s.
TEST_F(DinoControllerScriptTest, TouchWithoutCDoesNothingThenCEatsOnTheNextStep) {
    gm->ActualTarget = 3;
    GameObject& p = makePerson("Walker", {0, 0, 60});
    dino2->onContactStart(with(p));
    dino2->onContactLasting(with(p));
    EXPECT_FALSE(p.isBeingRemoved());
    EXPECT_EQ(gm->ActualTarget, 3);

    holdC();
    EXPECT_TRUE(param("isBite"));
    EXPECT_FLOAT_EQ(dino2->speedmove, 0);
    dino2->onContactLasting(with(p));
    dino2->onContactLasting(with(p));  // a second collider in the same step: counted once
    EXPECT_TRUE(p.isBeingRemoved());
    EXPECT_EQ(gm->ActualTarget, 2);
    EXPECT_TRUE(jaws->activeSelf());
    EXPECT_TRUE(eatCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(param("IsBitLoop"));

    // Let go before the wait, so what is measured from here is the time since the meal and not how
    // long the key was held.
    input.releaseKey(Key::C);
    runFor(6.0f - kFrame);
    EXPECT_TRUE(jaws->activeSelf());
    frames(1);
    EXPECT_FALSE(jaws->activeSelf());
    EXPECT_FALSE(eatCamera->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(param("IsBitLoop"));
    EXPECT_FLOAT_EQ(dino2->speedmove, 25);
}

// With C already down, the start of the contact is enough and no lasting contact is needed. The
// count begins at 0 to show that the person is still eaten but the count does not go to -1.
TEST_F(DinoControllerScriptTest, ContactStartWithCHeldEatsAtOnceAndNeverBelowZero) {
    gm->ActualTarget = 0;
    holdC();
    GameObject& p = makePerson("Walker", {0, 0, 60});
    dino2->onContactStart(with(p));
    EXPECT_TRUE(p.isBeingRemoved());
    EXPECT_EQ(gm->ActualTarget, 0);
}

TEST_F(DinoControllerScriptTest, TrucksAndCarsBecomeTheirOwnWrecksForTenSeconds) {
    struct Case {
        const char* tag;
        const char* wreck;
    };
    // Each tag has its own wreck template, and each vehicle is named after its tag, so the second
    // pass does not repeat the name used in the first.
    for (const Case& c : {Case{"Truck", "TruckWreck(Clone)"}, Case{"Gari", "CarWreck(Clone)"}}) {
        SCOPED_TRACE(c.tag);
        GameObject& v = thing(std::string("Vehicle_") + c.tag, c.tag, {5, 0, 8});
        dino2->onContactStart(with(v));
        EXPECT_TRUE(v.isBeingRemoved());
        EXPECT_TRUE(vehicleSound->activeSelf());
        GameObject* w = findNamed(c.wreck);
        ASSERT_NE(w, nullptr);
        expectNear(w->position(), {5, 0, 8});
        // Another object with the same name and tag, placed well away from the first. It is left
        // standing although it has not been touched before.
        GameObject& twin = thing(std::string("Vehicle_") + c.tag, c.tag, {50, 0, 8});
        dino2->onContactStart(with(twin));
        EXPECT_FALSE(twin.isBeingRemoved());
        runFor(2.0f);
        EXPECT_FALSE(vehicleSound->activeSelf());
        // Together with the 2 s above this makes the 10 s after which the wreck is gone.
        runFor(8.0f);
        EXPECT_EQ(findNamed(c.wreck), nullptr);
    }
}

// A second touch of the same prop adds no second spark. The prop stays for 3 s and is gone on that
// very frame, and by then the spark is gone as well.
TEST_F(DinoControllerScriptTest, PropSparksAndGoesAfterThreeSeconds) {
    GameObject& p = makeProp("Crate");
    Ref<GameObject> pr = &p;
    dino2->onContactStart(with(p));
    dino2->onContactStart(with(p));
    EXPECT_EQ(countNamed("Spark(Clone)"), 1);
    EXPECT_TRUE(hitSound->activeSelf());
    runFor(3.0f - kFrame);
    EXPECT_TRUE(pr);
    frames(1);
    EXPECT_FALSE(pr);
    EXPECT_EQ(countNamed("Spark(Clone)"), 0);
}

// Movement depends on the animator state, not on the flag alone, so the test first makes sure that
// "bite" has been entered and only then pushes the joystick.
TEST_F(DinoControllerScriptTest, BiteStateFreezesTheJoystickAndDeathStopsIt) {
    canim->setBool("freeze", true);
    frames(1);
    ASSERT_EQ(canim->currentStateName(0), "bite");
    axes(1, 1);
    const Vec3 at = body->position();
    frames(5);
    expectNear(body->position(), at);
    EXPECT_FALSE(param("isRun"));
    canim->setBool("freeze", false);
    // Two frames, since the state changes at the end of a frame: the first leaves "bite" and the
    // second can move.
    frames(2);
    EXPECT_TRUE(param("isRun"));
    EXPECT_GT(glm::distance(body->position(), at), 0.1f);

    // The joystick is still pushed fully when the run is lost, so the speed of 0 comes from the
    // death and not from a released stick.
    loseTheRun();
    EXPECT_TRUE(gm->isover);
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FLOAT_EQ(dino2->speedmove, 0);
}

}  // namespace
}  // namespace jb::game::testing
