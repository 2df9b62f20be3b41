// What the dinosaur does with the bodies it touches: the table by tag with the name test, the
// eating timelines, the push direction, wrecked cars and leaving water.

#include <vector>

#include "tests/game/creatures/CreatureFixture.h"

namespace jb::game::testing {
namespace {

// Adds small queries to the creature fixture. Most tests here call touch(), which returns without
// running a frame, so the first checks after it see the state the contact itself left behind, and
// later ones step to an exact frame with runFor and frames.
class DinoContactTest : public CreatureTest {
protected:
    bool param(const char* name) { return anim->getBool(name); }
    // The target must still have its Animator, as the pointer is used unchecked. A person loses it
    // on release at 4.0 s, so this can be asked only before then.
    static bool targetInPain(GameObject& t) {
        return t.getComponent<Animator>()->getBool("inpain");
    }
    // The whole name must match, so a spawned copy is counted under its name with the "(Clone)"
    // ending.
    int countNamed(const std::string& name) {
        int n = 0;
        e.forEachObject([&](GameObject& o) { n += o.name() == name ? 1 : 0; });
        return n;
    }
};

// Follows one meal from the touch at 0 s: bite over by 0.5 s, pop-up gone by 1.5 s, kill counted
// at 2.5 s, body let go at 4.0 s and removed at 19.0 s. Each main deadline is checked twice, one
// frame before and on the frame itself, so a timer that is early or late by a single frame fails.
TEST_F(DinoContactTest, PersonEatingTimeline) {
    GameObject& p = makePerson("Walker");
    // The Ref turns false once the object is removed. The plain reference p must not be used after
    // that point, so the last checks go through pr.
    Ref<GameObject> pr = &p;
    GameObject* spine = p.findPath("Bones/Spine");
    GameObject* leg = p.findPath("Bones/Leg");
    // Gold and health are compared with their values before the touch, so the test does not depend
    // on what the level starts with.
    const int gold0 = gold();
    const float health0 = health();

    touch(p);
    // At once: bite, seize camera, carried in the jaws, 50 gold and its pop-up.
    EXPECT_EQ(gold(), gold0 + 50);
    EXPECT_TRUE(splash50->activeSelf());
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_TRUE(eatCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(blood->activeSelf());
    EXPECT_FALSE(walker(p)->enabled());
    EXPECT_TRUE(targetInPain(p));
    EXPECT_EQ(p.parent(), mouth);
    expectNear(p.position(), mouth->position());
    EXPECT_TRUE(param("isBite"));
    EXPECT_TRUE(param("IsBitLoop"));
    EXPECT_FALSE(param("isRun"));
    EXPECT_FLOAT_EQ(ctl->speedmove, 0);
    EXPECT_EQ(ctl->_name, "");  // people are not name-tested and not recorded
    // The body parts are looked for one frame after the touch. That frame is part of the timeline,
    // which is why the next wait is 0.5 s less one frame.
    frames(1);
    EXPECT_EQ(p.getComponent<Collider>(), nullptr);
    EXPECT_EQ(p.getComponent<RigidBody>(), nullptr);

    runFor(0.5f - kFrame);
    EXPECT_FALSE(param("isBite"));
    runFor(1.0f);  // 1.5 s
    EXPECT_FALSE(splash50->activeSelf());

    // 1.5 s have passed, so this stops at 2.48 s with a frame of 0.02 s. The target count must
    // still be 5, although the gold was paid at the touch.
    runFor(1.0f - kFrame);  // one frame before 2.5 s
    EXPECT_EQ(gm->ActualTarget, 5);
    EXPECT_FALSE(mainCamera->activeSelf());
    frames(1);  // 2.5 s: the kill counts
    EXPECT_EQ(gm->ActualTarget, 4);
    EXPECT_TRUE(mainCamera->activeSelf());
    EXPECT_FALSE(eatCamera->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(blood->activeSelf());
    EXPECT_FALSE(param("IsBitLoop"));
    EXPECT_TRUE(param("isthrow"));

    // Goes from 2.5 s to one frame before 4.0 s. The cameras and controls are already back, but
    // the body is still held in the mouth during the throw.
    runFor(1.5f - kFrame);
    EXPECT_EQ(p.parent(), mouth);
    frames(1);  // 4.0 s: released as a ragdoll
    EXPECT_FALSE(param("isthrow"));
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(p.getComponent<Animator>(), nullptr);
    EXPECT_TRUE(p.getComponent<ActiveRagdoll>()->enabled());
    EXPECT_TRUE(p.findChild("DeathSound")->activeSelf());
    // The spine stands for the bones on active objects: released from kinematic control and given
    // a working collider, so that physics moves them.
    EXPECT_FALSE(spine->getComponent<RigidBody>()->isKinematic);
    EXPECT_TRUE(spine->getComponent<Collider>()->enabled());
    // A bone on an inactive descendant is left alone.
    EXPECT_TRUE(leg->getComponent<RigidBody>()->isKinematic);
    EXPECT_FALSE(leg->getComponent<Collider>()->enabled());
    EXPECT_EQ(gm->ActualTarget, 4);      // counted once
    EXPECT_FLOAT_EQ(health(), health0);  // people give no health

    // Counted from the release at 4.0 s, not from the touch, so the body goes 19.0 s after the
    // touch.
    runFor(15.0f - kFrame);
    EXPECT_TRUE(pr);
    frames(1);  // the ragdoll is removed 15 s after release
    EXPECT_FALSE(pr);
}

// Touches the same object twice with no frame in between and expects one payment, one health gain
// and one kill. It covers a person, who skips the name test, and an animal, which goes through it.
TEST_F(DinoContactTest, TargetWithTwoCollidersIsEatenOnce) {
    // Both colliders report a contact start in the same physics step.
    for (const char* tag : {"Human1", "Animal"}) {
        SCOPED_TRACE(tag);
        // The pass before this one left the count at 4, so it is put back for the check at the
        // end.
        gm->ActualTarget = 5;
        GameObject& t = std::string(tag) == "Animal" ? makeAnimal("Goat") : makePerson("Twin");
        const int gold0 = gold();
        const float health0 = health();
        ctl->_name = "Other";  // an animal would otherwise pass the name test once more
        touch(t);
        // The first touch recorded the animal's own name. Left there, it would make the name test
        // turn the second touch away, and the test would pass without showing that the object
        // itself is taken only once.
        ctl->_name = "Other";
        touch(t);
        EXPECT_EQ(gold(), gold0 + 50);
        EXPECT_FLOAT_EQ(health() - health0, std::string(tag) == "Animal" ? 10.0f : 0.0f);
        // Long enough to pass the kill at 2.5 s but not the release at 4.0 s. A meal started twice
        // would have brought the count to 3.
        runFor(3.0f);
        EXPECT_EQ(gm->ActualTarget, 4);
    }
}

TEST_F(DinoContactTest, SoldierLosesGunAndScriptAndIsEaten) {
    GameObject& s = makePerson("Sgt", {12, 0, 10}, "ArmyMan");
    // Fetched before the touch because the script is gone a frame later. The pointer is read only
    // before that frame runs.
    FakeSoldier* soldier = s.getComponent<FakeSoldier>();
    const int gold0 = gold();
    touch(s);
    EXPECT_TRUE(soldier->gunOff);
    EXPECT_EQ(ctl->_name, "Sgt");
    EXPECT_EQ(s.parent(), mouth);
    EXPECT_TRUE(param("isBite"));
    EXPECT_EQ(gold(), gold0 + 50);
    frames(1);
    EXPECT_EQ(s.getComponentByTypeName("ArmyManScript"), nullptr);
    // With the frame above this lands on 2.5 s, and the 1.5 s after it on 4.0 s, the same times as
    // for a person.
    runFor(2.5f - kFrame);
    EXPECT_EQ(gm->ActualTarget, 4);
    runFor(1.5f);
    EXPECT_EQ(s.parent(), nullptr);
    EXPECT_TRUE(s.getComponent<ActiveRagdoll>()->enabled());
}

// Runs short sequences of touches against one dinosaur. A body whose name equals the recorded
// ctl->_name is turned away; otherwise it is handled and its name recorded. People skip both
// steps. Each row gives the totals for its whole sequence, not for single touches.
TEST_F(DinoContactTest, ContactTableWithNameTest) {
    struct Hit {
        const char* tag;
        const char* name;
        // At -1 a new object is made. Otherwise the tag and name of the hit are not used, and the
        // index must point to an earlier hit of the same case, since objs holds only those.
        int reuse = -1;  // index of an earlier hit whose object is touched again
    };
    struct Case {
        const char* what;
        std::vector<Hit> hits;
        int gold;
        float health;
        int pushed;  // props and trees given a body and pushed
        // What ctl->_name must hold at the end. It stays empty when no touch recorded a name, as
        // each case starts with it cleared.
        const char* lastName;
    };
    // Two rows worth tracing. Crate, Bob, Crate: the crate pays 5 and is recorded, Bob pays 50 and
    // leaves the record alone, so the second crate is refused, giving 55 and one push. Crate, Oak
    // and the first crate again: Oak replaces the recorded name, so the crate passes the name test
    // and is recorded again, but an object already taken pays nothing, giving 10 and two pushes.
    const Case cases[] = {
        {"two props with one name",
         {{"EnvProps", "Crate"}, {"EnvProps", "Crate"}},
         5,
         0,
         1,
         "Crate"},
        {"another name in between",
         {{"EnvProps", "Crate"}, {"EnvProps", "Bench"}, {"EnvProps", "Crate"}},
         15,
         0,
         3,
         "Crate"},
        {"same prop again after another",
         {{"EnvProps", "Crate"}, {"Tree", "Oak"}, {"", "", 0}},
         10,
         0,
         2,
         "Crate"},
        {"two trees with one name", {{"Tree", "Oak"}, {"Tree", "Oak"}}, 5, 0, 1, "Oak"},
        {"two cars with one name", {{"TrafficCar", "Car"}, {"TrafficCar", "Car"}}, 5, 0, 0, "Car"},
        {"people are never name-tested", {{"Human1", "Bob"}, {"Human1", "Bob"}}, 100, 0, 0, ""},
        {"soldiers are", {{"ArmyMan", "Sgt"}, {"ArmyMan", "Sgt"}}, 50, 0, 0, "Sgt"},
        {"animals are, and give 10 health",
         {{"Animal", "Cow"}, {"Animal", "Cow"}},
         50,
         10,
         0,
         "Cow"},
        {"a person leaves the name memory alone",
         {{"EnvProps", "Crate"}, {"Human1", "Bob"}, {"EnvProps", "Crate"}},
         55,
         0,
         1,
         "Crate"},
        {"other tags change nothing",
         {{"Untagged", "Rock"},
          {"Truck", "T"},
          {"Gari", "G"},
          {"jet", "J"},
          {"Boat", "B"},
          {"UnderWaterSurface", "W"},
          {"Player", "P"},
          {"SwimingMan", "S"}},
         0,
         0,
         0,
         ""},
    };
    // Runs on across all cases, so new objects stand 3 units apart along x, at 30, 33, 36 and so
    // on, and do not share a place.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the first case would leave "Crate" recorded and the second, which starts
        // with a crate, would earn 10 instead of 15.
        ctl->_name.clear();
        // Keeps the count away from 1, where an animal is eaten as the last one and pays no gold.
        gm->ActualTarget = 5;
        const int gold0 = gold();
        const float health0 = health();
        std::vector<GameObject*> objs;
        for (const Hit& h : c.hits) {
            GameObject* t = nullptr;
            const Vec3 pos{30.0f + 3.0f * static_cast<float>(serial++), 0, 30};
            const std::string tag = h.tag;
            if (h.reuse >= 0)
                t = objs[static_cast<std::size_t>(h.reuse)];
            else if (tag == "Human1" || tag == "ArmyMan")
                t = &makePerson(h.name, pos, tag);
            else if (tag == "Animal")
                t = &makeAnimal(h.name, pos);
            else
                t = &makeProp(h.name, tag, pos);
            objs.push_back(t);
            touch(*t);
        }
        EXPECT_EQ(gold() - gold0, c.gold);
        EXPECT_FLOAT_EQ(health() - health0, c.health);
        EXPECT_EQ(ctl->_name, c.lastName);
        int pushed = 0;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            GameObject* o = objs[i];
            if (c.hits[i].reuse >= 0) continue;  // count each object once
            if (!o->compareTag("EnvProps") && !o->compareTag("Tree")) continue;
            // A prop that was turned away has no body or one at rest, so only those really pushed
            // are counted.
            if (const RigidBody* b = o->getComponent<RigidBody>())
                pushed += glm::length(b->velocity()) > 0 ? 1 : 0;
        }
        EXPECT_EQ(pushed, c.pushed);
        // Clear the world of this case so that no sequence of it runs into the next.
        frames(1);
        // A case that reuses a hit holds the same pointer twice in objs. The test for a pending
        // removal keeps it from being removed twice.
        for (GameObject* o : objs)
            if (!o->isBeingRemoved()) e.remove(*o);
        frames(1);
    }
}

// With one target left an animal is not carried: it keeps its parent and place, pays no gold and
// is not recorded. The kill still counts at 2.5 s; the carcass gets its body at 4 s and is gone at
// 9 s.
TEST_F(DinoContactTest, LastAnimalIsEatenInPlace) {
    gm->ActualTarget = 1;
    GameObject& a = makeAnimal("Deer");
    Ref<GameObject> ar = &a;
    GameObject* parent0 = a.parent();
    const Vec3 pos0 = a.position();
    const int gold0 = gold();
    const float health0 = health();
    // A name put in beforehand shows that this meal leaves the record untouched, which an empty
    // one could not show as clearly.
    ctl->_name = "Earlier";

    touch(a);
    EXPECT_EQ(gold(), gold0);  // no gold for the last animal
    EXPECT_FALSE(splash50->activeSelf());
    EXPECT_FLOAT_EQ(health(), health0 + 10);
    EXPECT_EQ(a.parent(), parent0);
    expectNear(a.position(), pos0);
    EXPECT_EQ(ctl->_name, "Earlier");
    EXPECT_TRUE(eatCamera->activeSelf());
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(param("IsBitLoop"));
    EXPECT_FALSE(param("isBite"));
    EXPECT_FALSE(walker(a)->enabled());
    EXPECT_TRUE(targetInPain(a));

    runFor(2.5f - kFrame);
    EXPECT_EQ(gm->ActualTarget, 1);
    frames(1);
    EXPECT_EQ(gm->ActualTarget, 0);
    EXPECT_TRUE(mainCamera->activeSelf());

    runFor(1.5f);  // 4 s: the carcass gets a body and shows blood
    const auto* capsule = a.getComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius, 1);
    EXPECT_NE(a.getComponent<RigidBody>(), nullptr);
    EXPECT_NE(a.getComponent<Animator>(), nullptr);  // an animal keeps its animator
    EXPECT_TRUE(a.findChild("Blood")->activeSelf());
    // The carcass lasts 5 s from here, against 15 s for a person's ragdoll.
    runFor(5.0f - kFrame);
    EXPECT_TRUE(ar);
    frames(1);
    EXPECT_FALSE(ar);
}

TEST_F(DinoContactTest, AnimalIsCarriedInTheSecondMouthWithoutABite) {
    GameObject& a = makeAnimal("Cow");
    const int gold0 = gold();
    // A value other than 0, so that the check below can tell that an animal does not stop the
    // dinosaur as a person does.
    ctl->speedmove = 12;
    touch(a);
    EXPECT_EQ(a.parent(), mouth2);
    expectNear(a.position(), mouth2->position());
    EXPECT_EQ(gold(), gold0 + 50);
    EXPECT_FALSE(param("isBite"));
    EXPECT_FLOAT_EQ(ctl->speedmove, 12);
    runFor(4.0f);
    EXPECT_EQ(gm->ActualTarget, 4);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(a.getComponent<AnimalDeath>()->enabled());
}

// The push is a fixed direction in world space. Four headings must all give the same velocity, so
// a push turned along with the dinosaur would fail.
TEST_F(DinoContactTest, PushDirectionIgnoresHeading) {
    // A unit vector, as 0.25 + 0.75 = 1, so the factors 15 and 10 below are the speeds themselves.
    // A prop leaves at about (-7.5, 12.99, 0) and a tree at about (-5, 8.66, 0).
    const Vec3 d{-0.5f, std::sqrt(3.0f) / 2, 0};
    expectNear(pushDirection(), d, 1e-6f);
    // Gives each object its own name and place. With one shared name the name test would refuse
    // all but the first.
    int n = 0;
    for (float yaw : {0.0f, 90.0f, 180.0f, -45.0f}) {
        for (const char* tag : {"EnvProps", "Tree"}) {
            SCOPED_TRACE(std::string(tag) + " yaw " + std::to_string(yaw));
            dino->setEulerAngles({0, yaw, 0});
            // The loop runs no frames, so the flag set by biting a tree would still be up when the
            // next prop is checked.
            anim->setBool("isBite", false);
            GameObject& t = makeProp("Thing" + std::to_string(n), tag, {50.0f + 4 * n, 0, 0});
            ++n;
            touch(t);
            RigidBody* body = t.getComponent<RigidBody>();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(ctl->rgb.get(), body);
            const bool tree = std::string(tag) == "Tree";
            expectNear(body->velocity(), d * (tree ? 10.0f : 15.0f));
            if (!tree) {
                EXPECT_FALSE(t.isStatic());
            }
            EXPECT_EQ(param("isBite"), tree);  // trees are bitten, props are not
            if (tree) {
                EXPECT_TRUE(t.child(0)->activeSelf());
            }
        }
    }
    // A spark per prop, each removed 2 s later.
    EXPECT_EQ(countNamed("Spark(Clone)"), 4);
    // No time passed in the loop, so the four sparks, one for each heading, run out together.
    runFor(2.0f);
    EXPECT_EQ(countNamed("Spark(Clone)"), 0);
}

TEST_F(DinoContactTest, CarBecomesWreckForTenSecondsAndPaysFive) {
    GameObject& car = build("Sedan", "TrafficCar", {0, 0, 60},
                            [](GameObject& o) { o.addComponent<BoxCollider>(); });
    // Turned so that the check of the wreck's heading means something; at yaw 0 a wreck that
    // ignored the car's rotation would pass too.
    car.setEulerAngles({0, 30, 0});
    const int gold0 = gold();
    touch(car);
    // The car is switched off, not removed, so its position and heading can still be compared with
    // the wreck's.
    EXPECT_FALSE(car.activeSelf());
    EXPECT_EQ(gold(), gold0 + 5);
    EXPECT_TRUE(splash5->activeSelf());
    EXPECT_TRUE(param("isBite"));
    GameObject* wreck = e.find("Wreck(Clone)");
    ASSERT_NE(wreck, nullptr);
    expectNear(wreck->position(), car.position());
    expectNear(wreck->forward(), car.forward());
    runFor(1.5f);
    EXPECT_FALSE(splash5->activeSelf());
    // Stops one frame short of 10 s: 1.5 + 8.5 less 0.02.
    runFor(8.5f - kFrame);
    EXPECT_NE(e.find("Wreck(Clone)"), nullptr);
    frames(1);
    EXPECT_EQ(e.find("Wreck(Clone)"), nullptr);
}

TEST_F(DinoContactTest, LeavingWaterSetsRunFlags) {
    GameObject& water = makeProp("Lake", "UnderWaterSurface");
    // Set by hand, since touching the water does not raise it. It has to be up for the end of the
    // contact to have something to clear.
    anim->setBool("inwater", true);
    touch(water);
    EXPECT_TRUE(param("inwater"));
    EXPECT_FALSE(param("isrun"));
    untouch(water);
    EXPECT_FALSE(param("inwater"));
    EXPECT_TRUE(param("isrun"));
    EXPECT_FALSE(param("isRun"));  // a different parameter

    // Ending a contact with anything else changes nothing.
    anim->setBool("isrun", false);
    GameObject& crate = makeProp("Crate");
    untouch(crate);
    EXPECT_FALSE(param("isrun"));
}

// Here the contact comes from the physics step while the joystick drives the dinosaur, so it also
// covers the path from a real collision to the handler.
TEST_F(DinoContactTest, WalkingIntoAPersonThroughPhysicsSeizesIt) {
    dino->setPosition({0, 0, 100});
    GameObject& p = makePerson("Jogger", {0, 0, 104});
    const int gold0 = gold();
    input.setAxis("Vertical", 1);
    // The limit ends the loop if no contact comes. Fifty frames cover about 12 units at walking
    // speed, against the 4 between the two.
    for (int f = 0; f < 50 && p.parent() != mouth; ++f) frames(1);
    EXPECT_EQ(p.parent(), mouth);
    EXPECT_EQ(gold(), gold0 + 50);
}

}  // namespace
}  // namespace jb::game::testing
