// The crocodile: gaits, water, growth, its 6 s meals that heal and pay nothing, jets and boats,
// props, the hold-to-bite, and its poses, reached through the creature seam.

#include "game/creatures/CrocodileController.h"
#include "tests/game/creatures/OtherCreatureFixture.h"

namespace jb::game::testing {
namespace {

// Calls the crocodile's contact handlers directly, sets axes and keys, then steps a known number
// of frames and reads back animator flags, cameras, gold, health and the target count. SetUp
// builds the creature inactive, wires its fields and then switches it on, so a test starts after
// one complete frame. Contact effects are read at once, while the timed ends of meals and props
// are checked on two neighbouring frames: still pending one frame before the deadline, done on it.
// Victims and craft that get removed are watched through Ref, because a plain pointer would
// dangle.
class CrocodileTest : public OtherCreatureTest {
protected:
    CrocodileController* croc = nullptr;
    GameObject* splash = nullptr;
    GameObject* jaws = nullptr;
    GameObject* cmouth = nullptr;
    GameObject* cmouth2 = nullptr;
    std::unique_ptr<LogCapture> log;

    void SetUp() override {
        OtherCreatureTest::SetUp();
        // Registered ahead of the templateRef calls below. Spawned copies carry the template name
        // plus "(Clone)", which is how the wreck test finds them.
        for (const char* t : {"SmashedJet", "SmashedBoat", "BoatMan", "BoatMan2"})
            e.addTemplate(t, Engine::makeDetached(t));
        GameObject& c = creatureObject("Croco");
        cmouth = &c.addChild("MouthObj");
        // The two anchors lie 0.5 apart along z, so the position of a carried victim, and not just
        // its parent, tells which anchor holds it.
        cmouth->setLocalPosition({0, 0.5f, 2});
        cmouth2 = &c.addChild("MouthObj2");
        cmouth2->setLocalPosition({0, 0.5f, 2.5f});
        jaws = &c.addChild("JawPerson");
        // The held model starts hidden. The hold-to-bite shows it in place of the person and uses
        // it up.
        jaws->setActive(false);
        splash = &inactive("WaterSplash");
        croc = &c.addComponent<CrocodileController>();
        croc->MouthPeople = {jaws};
        croc->RotatingCamera = eatCamera;
        croc->CFController = controls;
        croc->MainCamera = mainCamera;
        croc->WaterSplash = splash;
        croc->SmashedJet = e.templateRef("SmashedJet");
        croc->SmashedBoat = e.templateRef("SmashedBoat");
        croc->BoatMan = e.templateRef("BoatMan");
        croc->BoatMan2 = e.templateRef("BoatMan2");
        croc->MouthObj = cmouth;
        croc->MouthObj2 = cmouth2;
        croc->BloodParticles = blood;
        croc->CrocoAttackSound = "bite";
        croc->BoatAttackSound = "boat";
        // Opened before the activation below, because the creature logs its size while it is being
        // activated and a later capture would miss that line.
        log = std::make_unique<LogCapture>();
        c.setActive(true);
        frames(1);
    }

    // Carries what a meal touches: a walker to switch off and an animator that takes "inpain".
    // Gravity is off so the swimmer does not sink during the frames of a meal.
    GameObject& swimmer(const std::string& name) {
        return build(name, "SwimingMan", {5, 0, 40}, [](GameObject& o) {
            o.addComponent<FakeWalker>();
            o.addComponent<Animator>().controller = "test_target";
            o.addComponent<BoxCollider>();
            o.addComponent<RigidBody>().useGravity = false;
        });
    }
};

TEST_F(CrocodileTest, FirstActivationLogsItsSizeAndBecomesTheCreature) {
    EXPECT_TRUE(log->contains("The Actual Size if Crocodile==(1.0, 1.0, 1.0)"));
    // Activation registers the creature twice, under its own accessor and as the current creature.
    EXPECT_EQ(crocodileInstance(e).get(), croc);
    EXPECT_EQ(currentCreature(e), croc);
}

// The rows run one after another on the same creature, one frame each, so a row also proves that
// the flags of the row before are cleared. Forward with sprint is the one mix that gives 8; the
// last row keeps the sprint flag set without any axis input and still reads 5 with speedrun off.
TEST_F(CrocodileTest, GaitTableAndWaterSplash) {
    struct Step {
        float v, h;
        bool sprint, water;
        float speed;
        bool isRun, speedrun, isidle, splashOn;
    };
    const Step steps[] = {
        {1, 0, false, false, 5, true, false, true, false},  // walk: isidle and isRun both true
        {1, 0, true, false, 8, false, true, false, false},  // sprint
        {1, 0, false, true, 5, true, false, true, true},    // swimming forward splashes
        {-1, 0, false, true, 5, true, false, true, false},  // backward: no splash
        {0, 1, false, true, 5, true, false, true, false},   // turning: no splash
        {0, 0, true, true, 5, false, false, true, false},   // rest
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        // Both flags are written straight to the controller, so the table depends neither on the
        // sprint toggle nor on a water contact.
        croc->isspeedrun = s.sprint;
        croc->inwater = s.water;
        axes(s.v, s.h);
        frames(1);
        EXPECT_FLOAT_EQ(croc->speedmove, s.speed);
        EXPECT_EQ(param("isRun"), s.isRun);
        EXPECT_EQ(param("speedrun"), s.speedrun);
        EXPECT_EQ(param("isidle"), s.isidle);
        EXPECT_EQ(splash->activeSelf(), s.splashOn);
    }
}

TEST_F(CrocodileTest, WaterEnterAndLeave) {
    GameObject& water = thing("Lake", "UnderWaterSurface");
    // "isrun" and "isRun" are two separate animator parameters. This one is raised by hand so that
    // the lasting water contact has something to clear.
    canim->setBool("isrun", true);
    croc->onContactStart(with(water));  // entering alone sets nothing
    EXPECT_FALSE(croc->inwater);
    croc->onContactLasting(with(water));
    EXPECT_TRUE(croc->inwater);
    EXPECT_TRUE(param("inwater"));
    EXPECT_FALSE(param("isrun"));
    axes(1, 0);
    frames(1);
    EXPECT_TRUE(splash->activeSelf());

    croc->onContactEnd(with(water));
    EXPECT_FALSE(croc->inwater);
    EXPECT_FALSE(param("inwater"));
    EXPECT_TRUE(param("isrun"));
    // Leaving changes the flags inside the call, but the splash follows inwater in the frame step,
    // so it is read after one more frame.
    frames(1);
    EXPECT_FALSE(splash->activeSelf());
}

// The target count decides the view: with 5 left the main camera stays on, with 1 left the eating
// camera takes over. Animals hang from the second anchor and log a line of their own; a null line
// means that no log text is checked for that case.
TEST_F(CrocodileTest, MealTakesSixSecondsHealsAndPaysNothing) {
    struct Case {
        const char* tag;
        int targets;
        bool eatingCamera;
        GameObject* anchor;
        const char* line;
    };
    const Case cases[] = {
        {"Human1", 5, false, cmouth, nullptr},
        {"Human1", 1, true, cmouth, nullptr},
        {"SwimingMan", 5, false, cmouth, nullptr},
        {"SwimingMan", 1, true, cmouth, nullptr},
        {"Animal", 5, false, cmouth2, "Else of Rotating Camera of Animal"},
        {"Animal", 1, true, cmouth2, "Rotating Camera of Animal"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " with " + std::to_string(c.targets) + " left");
        const std::string name = "Victim" + std::to_string(n++);
        GameObject& t = std::string(c.tag) == "SwimingMan" ? swimmer(name)
                        : std::string(c.tag) == "Animal"   ? makeAnimal(name)
                                                           : makePerson(name);
        Ref<GameObject> tr = &t;
        // Set anew for each case, because the meal before it has already taken one target off.
        gm->ActualTarget = c.targets;
        const int gold0 = gold();
        const float health0 = health();
        // A capture per case, so a line logged by an earlier meal cannot satisfy the check of a
        // later one.
        LogCapture lines;
        croc->onContactStart(with(t));
        croc->onContactStart(with(t));  // a second collider of the same body: swallowed once
        EXPECT_EQ(gold(), gold0);
        // Exactly 10 after two contacts: a second meal started by the repeated contact would show
        // here as 20.
        EXPECT_FLOAT_EQ(health(), health0 + 10);
        EXPECT_EQ(eatCamera->activeSelf(), c.eatingCamera);
        EXPECT_EQ(mainCamera->activeSelf(), !c.eatingCamera);
        EXPECT_FALSE(controls->activeSelf());
        EXPECT_TRUE(blood->activeSelf());
        EXPECT_FALSE(walker(t)->enabled());
        EXPECT_TRUE(t.getComponent<Animator>()->getBool("inpain"));
        // The victim is attached to the anchor at once and its walker is off, so it travels with
        // the mouth until the meal ends.
        EXPECT_EQ(t.parent(), c.anchor);
        expectNear(t.position(), c.anchor->position());
        EXPECT_TRUE(param("IsBitLoop"));
        EXPECT_FALSE(param("isBite"));
        EXPECT_FLOAT_EQ(croc->speedmove, 5);
        if (c.line) {
            EXPECT_TRUE(lines.contains(c.line));
        }

        // Stops one frame short of 6 s, with the victim alive and the count untouched. The single
        // frame that follows must do all of the ending: removal, count, cameras, controls and
        // flags.
        runFor(6.0f - kFrame);
        EXPECT_EQ(gm->ActualTarget, c.targets);
        EXPECT_TRUE(tr);
        frames(1);
        EXPECT_EQ(gm->ActualTarget, c.targets - 1);
        EXPECT_FALSE(tr);
        EXPECT_TRUE(mainCamera->activeSelf());
        EXPECT_FALSE(eatCamera->activeSelf());
        EXPECT_TRUE(controls->activeSelf());
        EXPECT_FALSE(blood->activeSelf());
        EXPECT_FALSE(param("IsBitLoop"));
        EXPECT_TRUE(param("isidle"));
    }
}

// The wreck appears where the craft stood and the man 2 units above it, so a craft at (7, 0, 9)
// throws its man out at (7, 2, 9).
TEST_F(CrocodileTest, JetsAndBoatsAreWreckedAndThrowTheirManOut) {
    struct Case {
        const char* tag;
        const char* wreck;
        const char* man;
    };
    for (const Case& c :
         {Case{"jet", "SmashedJet", "BoatMan"}, Case{"Boat", "SmashedBoat", "BoatMan2"}}) {
        SCOPED_TRACE(c.tag);
        // The tag is part of the name because the creature skips a craft named like the last one
        // it hit. With one shared name the boat case would be ignored after the jet.
        GameObject& v = thing(std::string("Craft_") + c.tag, c.tag, {7, 0, 9});
        const std::string craftName = v.name();  // v is gone after the wreck
        Ref<GameObject> vr = &v;
        croc->onContactStart(with(v));
        frames(1);
        EXPECT_FALSE(vr);
        const std::string wreck = std::string(c.wreck) + "(Clone)";
        const std::string man0 = std::string(c.man) + "(Clone)";
        GameObject* w = findNamed(wreck);
        GameObject* man = findNamed(man0);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(man, nullptr);
        expectNear(w->position(), {7, 0, 9});
        expectNear(man->position(), {7, 2, 9});
        // The remembered name is what the contact with the twin is compared against.
        EXPECT_EQ(croc->_name, craftName);

        // Another craft of the same name right after: ignored.
        GameObject& twin = thing(std::string("Craft_") + c.tag, c.tag, {0, 0, 50});
        croc->onContactStart(with(twin));
        frames(1);
        EXPECT_TRUE(twin.activeSelf());
        EXPECT_FALSE(twin.isBeingRemoved());

        // Wrecks are gone after 10 s while the man stays. The two cases use different man
        // templates, so the man left over from the jet cannot be mistaken for the one from the
        // boat.
        runFor(10.0f);
        EXPECT_EQ(findNamed(wreck), nullptr);
        EXPECT_NE(findNamed(man0), nullptr) << "the thrown-out person stays";
    }
}

TEST_F(CrocodileTest, PropVanishesThreeSecondsLaterAndNothingElse) {
    GameObject& p = makeProp("Crate");
    Ref<GameObject> pr = &p;
    const int gold0 = gold();
    const float health0 = health();
    croc->onContactStart(with(p));
    croc->onContactStart(with(p));
    runFor(3.0f - kFrame);
    EXPECT_TRUE(pr);
    // The creature stands at z -300, so a prop still at (20, 0, 0) has not been carried to the
    // mouth while it waits to vanish.
    expectNear(p.position(), {20, 0, 0});
    frames(1);
    EXPECT_FALSE(pr);
    EXPECT_EQ(gold(), gold0);
    EXPECT_FLOAT_EQ(health(), health0);
    EXPECT_TRUE(mainCamera->activeSelf());
}

TEST_F(CrocodileTest, GrowthCapsAtOneAndAHalfAndShrinkSnapsBack) {
    GameObject& c = *body;
    // Out of "idle" and "eat", where the frame step takes the size steps itself.
    canim->setBool("freeze", true);
    // The animator needs a frame to act on "freeze" and move to "bite 0". Without it the frame
    // step would add its own size changes and spoil the frame counts below.
    frames(1);
    ASSERT_EQ(canim->currentStateName(), "bite 0");
    // The limit of 200 frames turns growth that never reaches 1.5 into a failed check rather than
    // an endless loop.
    int growFrames = 0;
    for (; growFrames < 200 && c.localScale().x < 1.5f; ++growFrames) {
        croc->ScaleSize();
        frames(1);
    }
    // ln 1.5 / 0.5 = 0.81 s of frames; the step is linear in the frame time.
    EXPECT_NEAR(growFrames * kFrame, 0.81f, 0.05f);
    // One more call at the cap has to leave exactly 1.5, with no overshoot from the last step.
    croc->ScaleSize();
    EXPECT_EQ(c.localScale(), Vec3(1.5f));

    int shrinkFrames = 0;
    // The loop ends on an exact scale of 1, which works because the last step snaps there. A step
    // either makes the body smaller or snaps it, and the snap may start from 1.2 at the highest.
    for (; shrinkFrames < 200 && c.localScale() != Vec3(1); ++shrinkFrames) {
        const float before = c.localScale().x;
        croc->BackToOrignalSize();
        if (c.localScale() != Vec3(1)) {
            EXPECT_LT(c.localScale().x, before);
        }
        if (c.localScale() == Vec3(1)) {
            EXPECT_LE(before, 1.2f);
        }
        frames(1);
    }
    // Shrinking from 1.5 to 1.2 at the same rate takes ln 1.25 / 0.5 = 0.45 s, and one further
    // frame makes the snap.
    EXPECT_NEAR(shrinkFrames * kFrame, 0.45f + kFrame, 0.05f);

    // Holding B grows it past 1.5 up to 2, drops it back to 1.5 and grows it again.
    input.pressKey(Key::B);
    // The peak may pass 2 by part of a step, hence the bound of 2.05. The drop to 1.5 comes on the
    // frame after the one that reached 2, so the size is read before stepping.
    float peak = 0;
    bool dropped = false;
    for (int f = 0; f < 120; ++f) {
        const float before = c.localScale().x;
        frames(1);
        peak = std::max(peak, c.localScale().x);
        if (before >= 2) {
            EXPECT_FLOAT_EQ(c.localScale().x, 1.5f);
            dropped = true;
        }
    }
    input.releaseKey(Key::B);
    EXPECT_GE(peak, 2.0f);
    EXPECT_LT(peak, 2.05f);
    EXPECT_TRUE(dropped);
}

// SpeedRunTrue is a toggle in spite of its name: the first call turns sprint on, and the second,
// sent through the level controller, turns it off.
TEST_F(CrocodileTest, SprintToggleLogsAndTheRunButtonReachesIt) {
    croc->SpeedRunTrue();
    EXPECT_TRUE(croc->isspeedrun);
    EXPECT_TRUE(log->contains("CAlled Speed True"));
    EXPECT_TRUE(log->contains("On Button Down SpeedRun==True"));
    gm->CallingSpeedTrue();
    EXPECT_FALSE(croc->isspeedrun);
    EXPECT_TRUE(log->contains("On Button Down SpeedRun==False"));
}

TEST_F(CrocodileTest, HoldToBiteEatsWithTheHeldModelOnce) {
    GameObject& p = makePerson("Walker", {0, 0, 60});
    croc->onContactLasting(with(p));  // C not held: nothing
    EXPECT_FALSE(p.isBeingRemoved());

    input.pressKey(Key::C);
    // A press counts as held once a frame has processed the input; the assertion keeps the later
    // checks from passing merely because the key was never seen.
    frames(1);
    ASSERT_TRUE(input.key(Key::C));
    croc->onContactLasting(with(p));
    // Unlike a meal by contact, the person is removed at once and the held model stands in for it.
    // The main camera goes off here even with 5 targets left.
    EXPECT_TRUE(p.isBeingRemoved());
    EXPECT_TRUE(jaws->activeSelf());
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(param("IsBitLoop"));
    runFor(6.0f);
    EXPECT_EQ(gm->ActualTarget, 4);
    // Looked up by name, since the jaws pointer is no longer valid once the model has been
    // removed.
    EXPECT_EQ(findNamed("JawPerson"), nullptr) << "the held model serves one meal";
    EXPECT_TRUE(controls->activeSelf());

    // A later hold finds the model gone and does nothing. (Hiding the controls let the button
    // go; the key is pressed again.)
    input.releaseKey(Key::C);
    frames(1);
    input.pressKey(Key::C);
    frames(1);
    ASSERT_TRUE(input.key(Key::C));
    GameObject& q = makePerson("Walker2", {0, 0, 70});
    croc->onContactLasting(with(q));
    EXPECT_FALSE(q.isBeingRemoved());

    // The last target: only the eating camera shows.
    gm->ActualTarget = 1;
    croc->onContactLasting(with(q));
    EXPECT_FALSE(q.isBeingRemoved());
    EXPECT_TRUE(eatCamera->activeSelf());
    input.releaseKey(Key::C);
}

// The creature is brought to a swimming sprint first, so that stopping, dropping the sprint flag
// and swapping the cameras are real changes when health runs out.
TEST_F(CrocodileTest, DeathWhileSwimmingThroughTheLevelController) {
    GameObject& water = thing("Lake", "UnderWaterSurface");
    croc->onContactLasting(with(water));
    croc->isspeedrun = true;
    axes(1, 0);
    frames(1);
    ASSERT_TRUE(splash->activeSelf());
    axes(0, 0);  // with the controls gone the joystick reads nothing
    loseTheRun();
    EXPECT_TRUE(gm->isover);
    EXPECT_TRUE(param("isdeath"));
    EXPECT_FALSE(param("speedrun"));
    EXPECT_TRUE(eatCamera->activeSelf());
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    const Vec3 at = body->position();
    frames(10);
    expectNear(body->position(), at);
    // Death does not end the water contact, so the flag stays set.
    EXPECT_TRUE(croc->inwater);
}

TEST_F(CrocodileTest, LevelCompletePose) {
    // Raised by hand to stand for a meal in progress, which the completion pose has to break off.
    canim->setBool("IsBitLoop", true);
    croc->OnLevelCompleteEffect();
    EXPECT_TRUE(param("iscom"));
    EXPECT_FALSE(param("IsBitLoop"));
    EXPECT_TRUE(eatCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FLOAT_EQ(croc->speedmove, 0);
}

}  // namespace
}  // namespace jb::game::testing
