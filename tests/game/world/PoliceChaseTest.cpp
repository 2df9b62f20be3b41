// Police chases: the thief's 32-bit health fill and the knock-out on the sixth hit, the slow
// motion and its delays against the scaled and the real clock, the cut scene, CollisionTask,
// and the escaping car's hits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "game/core/AppState.h"
#include "game/world/AIPoliceChasing.h"
#include "game/world/PoliceCarChasing.h"
#include "game/world/TheifCarScript.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

// Drives a police car into a thief car through real physics contacts and checks what follows: the
// health bar, the launch, the slow motion and the cut scene. The fixture builds one level with its
// creature, fade image, cars and cut-scene template, then runs a frame so that the components have
// started before the first hit. Tests then move the cars by hand and read the outcome from the
// bar, the log, the two clocks and the cloned objects. Each hit needs the cars to have been apart
// in an earlier frame, because a lasting contact doesn't count again.
class PoliceChaseTest : public WorldFixture {
protected:
    // These pointers don't own anything: the engine holds the objects, and SetUp fills the
    // pointers before each test body runs.
    GameManager* gm = nullptr;
    GameObject* player = nullptr;
    GameObject* group = nullptr;
    Image* white = nullptr;
    Image* bar = nullptr;
    GameObject* theif = nullptr;
    PoliceCarChasing* police = nullptr;

    // The car boxes are 4 long, so they touch when their centres are within 4 units along z. At 30
    // the police car is well clear of a thief car at the origin.
    static constexpr Vec3 kAway{0, 0, 30};
    static constexpr Vec3 kCutScenePlace{40, 0, 5};

    void SetUp() override {
        gm = &levelController();
        player = &creature({200, 0, 0});
        group = &e.createObject("Level_00");
        white = &e.createObject("White").addComponent<Image>();
        gm->MainPlayers = {player->ref()};
        gm->Levels = {group->ref()};
        gm->whiteScreen = white;

        bar = &e.createObject("TheifHealthBar").addComponent<Image>();
        bar->setFillAmount(0.3f);  // the car sets it full when it starts
        theif = &e.createObject("TheifCar");
        theif->setTag("TheifPlayer");
        theif->addComponent<BoxCollider>().size = Vec3(2, 1, 4);
        auto& trb = theif->addComponent<RigidBody>();
        // The body isn't kinematic, so the knock-out can launch it. Without gravity it also
        // doesn't fall between hits.
        trb.useGravity = false;
        theif->addComponent<TheifCarScript>().TheifHealthBar = bar;

        GameObject& p = e.createObject("PoliceCar");
        p.setTag("TrafficCar");
        p.setPosition(kAway);
        p.addComponent<BoxCollider>().size = Vec3(2, 1, 4);
        auto& prb = p.addComponent<RigidBody>();
        prb.isKinematic = true;
        prb.useGravity = false;
        police = &p.addComponent<PoliceCarChasing>();
        police->gamemanager = gm;
        police->CutScenePlace = kCutScenePlace;
        // The cut scene is built outside the world and kept as a template, so the plain object is
        // never counted. Clones carry the "(Clone)" suffix that cutScenes() looks for.
        auto cut = Engine::makeDetached("CutScene");
        cut->addChild("ThiefArrested");
        e.addTemplate("CutScene", std::move(cut));
        // The list is indexed by the selected level, so this single entry serves level 0.
        police->CutSceneObj = {e.templateRef("CutScene")};
        frames(1);
    }

    RigidBody& theifBody() { return *theif->getComponent<RigidBody>(); }
    /// Drives the police car into the thief car (one new contact) and back out.
    void hit() {
        // An earlier hit may have thrown the car, so its place and speed are reset to make every
        // hit start alike. At z = 1 the boxes overlap by 3 units. The second frame, with the
        // police car away, ends the contact so that the next call makes a new one.
        theif->setPosition({0, 0, 0});
        theifBody().setVelocity(Vec3(0));
        police->gameObject().setPosition({0, 0, 1});
        frames(1);
        police->gameObject().setPosition(kAway);
        frames(1);
    }
    int cutScenes() {
        int n = 0;
        e.forEachObject([&](GameObject& o) { n += o.name() == "CutScene(Clone)"; });
        return n;
    }
};

TEST_F(PoliceChaseTest, FiveHitsLeaveAResidueAndTheSixthKnocksOut) {
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    LogCapture logs;
    for (int i = 1; i <= 5; ++i) {
        hit();
        EXPECT_FLOAT_EQ(e.clock().timeScale(), 1) << "hit " << i;
    }
    // Five hits use up the bar except for float rounding: taking 0.2f from 1 five times in 32 bits
    // leaves about 3e-8. The bar is then not yet empty, which is why the knock-out needs a sixth
    // hit.
    EXPECT_GT(bar->fillAmount(), 0.0f);
    EXPECT_LT(bar->fillAmount(), 1e-7f);
    EXPECT_EQ(logs.count("Police Car Hit Theif Car"), 5);
    EXPECT_EQ(logs.count("Player Health Is 0000"), 0);

    // The sixth hit is written out instead of calling hit(), because the police car has to stay in
    // contact for the check on lasting contacts below.
    theif->setPosition({0, 0, 0});
    theifBody().setVelocity(Vec3(0));
    police->gameObject().setPosition({0, 0, 1});
    frames(1);
    EXPECT_LE(bar->fillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(e.clock().timeScale(), 0.2f);
    EXPECT_EQ(logs.count("Player Health Is 0000"), 1);
    EXPECT_NEAR(theifBody().velocity().y, 3 + 8, 0.5f);  // both launches, less a step's drift
    EXPECT_EQ(logs.count("Police Car Hit Theif Car"), 6);

    // A lasting contact is no new hit.
    frames(5);
    EXPECT_EQ(logs.count("Police Car Hit Theif Car"), 6);
}

TEST_F(PoliceChaseTest, SlowMotionLastsHalfAGameSecondThenTheCutSceneFollowsInRealTime) {
    for (int i = 0; i < 5; ++i) hit();
    theif->setPosition({0, 0, 0});
    police->gameObject().setPosition({0, 0, 1});
    frames(1);
    ASSERT_FLOAT_EQ(e.clock().timeScale(), 0.2f);
    // Both clocks are read at the knock-out, as the same delay measures differently on each. The
    // loops below also have a real-time limit, so a scale that never recovers fails the checks
    // instead of hanging the test.
    const double real0 = e.clock().unscaledTime();
    const double game0 = e.clock().time();

    // 0.5 s of game time is 2.5 s of real time at 0.2.
    while (e.clock().timeScale() < 1 && e.clock().unscaledTime() - real0 < 5) frames(1);
    EXPECT_NEAR(e.clock().unscaledTime() - real0, 2.5, 0.03);
    EXPECT_NEAR(e.clock().time() - game0, 0.5, 0.01);
    // The creature is still active here, because the level is hidden by the later step and not
    // when the slow motion ends.
    EXPECT_TRUE(player->activeSelf());
    frames(1);
    EXPECT_GT(white->fadeAlpha(), 0.0f);  // timespace ran with ResetTimeScale: fading in

    // timespace2 one second later, now at normal speed.
    const double real1 = e.clock().unscaledTime();
    while (player->activeSelf() && e.clock().unscaledTime() - real1 < 3) frames(1);
    EXPECT_NEAR(e.clock().unscaledTime() - real1, 1.0, 0.05);
    EXPECT_FALSE(group->activeSelf());
    ASSERT_EQ(cutScenes(), 1);
    GameObject* cut = e.find("CutScene(Clone)");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->position(), kCutScenePlace);
    EXPECT_EQ(cut->rotation(), Quat(1, 0, 0, 0));

    // Every hit on the empty bar repeats the knock-out with a further cut scene.
    police->gameObject().setPosition(kAway);
    frames(1);
    // The bar is already empty, so one hit is enough. The 2.5 s of slow motion and the 1 s delay
    // add up to 3.5 s, which fits in the 4 s below.
    hit();
    EXPECT_FLOAT_EQ(e.clock().timeScale(), 0.2f);
    seconds(4);
    EXPECT_EQ(cutScenes(), 2);
}

TEST_F(PoliceChaseTest, OtherTagsAreNoHit) {
    // Only the tag changes; the contact itself is the same as in the other tests. The bar staying
    // full shows that the tag decides what counts as a hit.
    theif->setTag("TrafficCar");
    LogCapture logs;
    hit();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(logs.count("Police Car Hit Theif Car"), 0);
}

TEST_F(PoliceChaseTest, CollisionTaskHidesTheGlassAndPlacesTheCutSceneThreeSecondsLater) {
    GameObject& glass = e.createObject("GlassBreak");
    police->GlassBreak = glass.ref();
    // The saved place differs from kCutScenePlace, so the position check shows which of the two
    // this path uses.
    police->SaveColobjPosition = {1, 2, 3};
    police->SaveColobjRotation = {0, 90, 0};
    LogCapture logs;
    police->CollisionTask();
    EXPECT_FALSE(glass.activeSelf());
    // The checks at 2.9 s and 3.1 s bracket the three-second delay from both sides.
    seconds(2.9f);
    EXPECT_EQ(cutScenes(), 0);
    seconds(0.2f);
    EXPECT_TRUE(logs.contains("Calling InstantiateAfterTime Calling"));
    GameObject* cut = e.find("CutScene(Clone)");
    ASSERT_NE(cut, nullptr);
    EXPECT_NEAR(glm::distance(cut->position(), Vec3(1, 2, 3)), 0, 1e-5f);
    // A turn of 90 degrees about the up axis takes forward from +z to +x, which shows that the
    // saved angles are applied in degrees.
    EXPECT_NEAR(glm::dot(cut->forward(), Vec3(1, 0, 0)), 1, 1e-4f);

    // A level without a cut scene is reported, not a crash.
    appState(e).globalConstant.selectedlevel = 5;
    police->InstantiateCutScene();
    EXPECT_TRUE(logs.contains("PoliceCarChasing: no cut scene for level 5 (1 configured)"));
}

TEST_F(PoliceChaseTest, ThePoliceReportHitsOnTheEscapingCarOnly) {
    struct Case {
        const char* tag;
        int hits;
    };
    for (const Case& c : std::vector<Case>{{"EscPlayer", 1}, {"TheifPlayer", 0}, {"Player", 0}}) {
        SCOPED_TRACE(c.tag);
        GameObject& car = e.createObject(std::string("Escaper") + c.tag);
        car.setTag(c.tag);
        car.setPosition({-50, 0, 0});
        car.addComponent<BoxCollider>().size = Vec3(2, 1, 4);
        auto& rb = car.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        GameObject& cop = e.createObject(std::string("AIPolice") + c.tag);
        cop.setPosition({-50, 0, 10});
        cop.addComponent<BoxCollider>().size = Vec3(2, 1, 4);
        auto& crb = cop.addComponent<RigidBody>();
        crb.isKinematic = true;
        crb.useGravity = false;
        cop.addComponent<AIPoliceChasing>().gamemanager = gm;
        // The components start while the cars are 10 apart, so the contact below is a new one that
        // begins with everything running.
        frames(1);
        LogCapture logs;
        cop.setPosition({-50, 0, 1});
        frames(3);  // touching: one hit, however long
        EXPECT_EQ(logs.count("AIPolice Hit ESCPlayer"), c.hits);
        EXPECT_EQ(logs.count("Police Car Hit Theif Car"), c.hits);  // the controller's report
        // Every case uses the same spot. Both cars must be gone, with a frame run, before the next
        // pair is placed there, or leftovers could touch the new cars.
        e.remove(car);
        e.remove(cop);
        frames(1);
    }
}

}  // namespace
}  // namespace jb::game::test
