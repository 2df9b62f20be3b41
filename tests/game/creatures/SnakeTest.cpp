// The snake: movement before the bite test, the held fire attack with its camera, meals that
// count nothing and end in a spat-out ragdoll, props knocked along the world forward axis.

#include "engine/render/ModelRenderer.h"
#include "game/creatures/SnakeController.h"
#include "tests/game/creatures/OtherCreatureFixture.h"

namespace jb::game::testing {
namespace {

// Feeds contacts, axes and keys to the snake and follows the delayed steps that each of them
// starts. SetUp wires cameras, sounds, templates and anchors into an inactive creature and
// activates it last. A meal hides the person, shows the mouth model and, 4 s later, swaps that
// model for a ragdoll copy, while held fire starts overlapping delayed routines frame after frame.
// The tests therefore add up elapsed frames and look just before and just after a deadline.
class SnakeTest : public OtherCreatureTest {
protected:
    SnakeController* snake = nullptr;
    GameObject* attackCam = nullptr;
    GameObject* attackCam2 = nullptr;
    GameObject* mouthMan = nullptr;
    GameObject* ragdollPoint = nullptr;
    GameObject* hitSound = nullptr;
    GameObject* vehicleSound = nullptr;
    GameObject* levCam = nullptr;
    GameObject* levSound = nullptr;
    GameObject* bg = nullptr;

    void SetUp() override {
        OtherCreatureTest::SetUp();
        // The template gets a model and tint of its own, so a copy that took over the swallowed
        // person's look can be told from one that kept the default.
        std::unique_ptr<GameObject> rag = Engine::makeDetached("RagdollPerson");
        ModelRenderer& ragModel = rag->addChild("Model").addComponent<ModelRenderer>();
        ragModel.model = "person_average";
        ragModel.tint = {0.5f, 0.1f, 0.6f, 1};
        // Ownership passes to the engine here, so rag is empty afterwards and the model has to be
        // set up before this call.
        e.addTemplate("RagdollPerson", std::move(rag));
        GameObject& s = creatureObject("Snake");
        mouthMan = &s.addChild("MouthMan");
        mouthMan->setActive(false);
        ragdollPoint = &s.addChild("RagdollInstPoint");
        // Set off from the body's origin, so a ragdoll dropped at the snake's own position would
        // fail the position check.
        ragdollPoint->setLocalPosition({1, 0, 2});
        GameObject& attackPoint = s.addChild("AttackPoint");
        attackPoint.setLocalPosition({0, 0, 3});
        attackCam = &inactive("AttackCam");
        attackCam2 = &inactive("AttackCam2");
        hitSound = &inactive("EnvPropsHitSound");
        vehicleSound = &inactive("VehiclesExplosionSound");
        levCam = &inactive("LevCompCam");
        levSound = &inactive("LevCompSound");
        // Unlike the objects made by inactive(), this one starts active, which lets the
        // level-complete test see it being switched off.
        bg = &e.createObject("BGSound");
        snake = &s.addComponent<SnakeController>();
        // Both fields point to the same touch layer, so hiding it through either one shows up in
        // controls.
        snake->CFController = controls;
        snake->controlfreak = controls;
        snake->AttackCam = attackCam;
        snake->AttackCam2 = attackCam2;
        snake->Human1Ragdoll = e.templateRef("RagdollPerson");
        snake->EnvPropsHitSpark = e.templateRef("Spark");
        snake->EnvPropsHitSound = hitSound;
        snake->VehiclesExplosionSound = vehicleSound;
        snake->MouthMan = mouthMan;
        snake->AttackPrefeb = e.templateRef("FireAttack");
        snake->AttackPoint = &attackPoint;
        snake->RagdollInstPoint = ragdollPoint;
        snake->LevCompCam = levCam;
        snake->LevCompSound = levSound;
        snake->BGSound = bg;
        s.setActive(true);
        frames(1);
    }
};

// The meal runs on three clocks from the first contact: the bite flag has dropped by 0.5 s, the
// speed is back to 15 by 0.9 s, and the ragdoll appears at 4 s.
TEST_F(SnakeTest, EatingAPersonCountsNothingAndSpitsARagdollAtFourSeconds) {
    GameObject& p = makePerson("Walker", {0, 0, 60});
    const int gold0 = gold();
    const float health0 = health();
    snake->onContactStart(with(p));
    snake->onContactStart(with(p));  // a second collider: already gone
    // The person is hidden and not removed, and the repeated contact starts nothing further.
    EXPECT_FALSE(p.activeSelf());
    EXPECT_TRUE(mouthMan->activeSelf());
    EXPECT_TRUE(attackCam->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(param("isBite"));
    EXPECT_TRUE(param("IsBitLoop"));
    EXPECT_FLOAT_EQ(snake->speedmove, 0);

    runFor(0.5f);
    EXPECT_FALSE(param("isBite"));
    runFor(0.4f);
    EXPECT_FLOAT_EQ(snake->speedmove, 15);
    // 0.5 + 0.4 + 3.1 s less one frame is the last frame before 4 s, where the mouth model must
    // still show and no copy may exist.
    runFor(3.1f - kFrame);
    EXPECT_TRUE(mouthMan->activeSelf());
    EXPECT_EQ(countNamed("RagdollPerson(Clone)"), 0);
    frames(1);  // 4 s
    EXPECT_FALSE(mouthMan->activeSelf());
    GameObject* rag = findNamed("RagdollPerson(Clone)");
    ASSERT_NE(rag, nullptr);
    expectNear(rag->position(), ragdollPoint->position());
    EXPECT_FALSE(attackCam->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(param("IsBitLoop"));
    runFor(10.0f);
    // The copy is temporary as well: within 10 s of being spat out it is gone.
    EXPECT_EQ(countNamed("RagdollPerson(Clone)"), 0);

    EXPECT_EQ(gm->ActualTarget, 5);
    EXPECT_EQ(gold(), gold0);
    EXPECT_FLOAT_EQ(health(), health0);
}

// Three looks are in play, the template's, the eaten person's and a bystander's, so a copy dressed
// from the wrong source is caught by its model name.
TEST_F(SnakeTest, TheSpatOutCopyLooksLikeTheSwallowedPerson) {
    GameObject& p = makePerson("Walker", {0, 0, 60});
    ModelRenderer& look = p.addChild("Model").addComponent<ModelRenderer>();
    look.model = "person_stocky";
    look.tint = {0.1f, 0.7f, 0.2f, 1};
    AnimPose last;
    last.state = "inpain";
    last.clipTime = 0.4f;
    last.speed = 1;
    // The pose is stored by hand because the look is copied from the last kept pose. Its speed is
    // 1 here and must come out as 0, while state and clip time pass through unchanged.
    look.keepPose(last);  // what a drawn frame leaves behind
    GameObject& bystander = makePerson("Bystander", {0, 0, 80});
    bystander.addChild("Model").addComponent<ModelRenderer>().model = "person_slim";

    snake->onContactStart(with(p));
    runFor(4.0f);
    const GameObject* rag = findNamed("RagdollPerson(Clone)");
    ASSERT_NE(rag, nullptr);
    const ModelRenderer* drawn = rag->getComponentInChildren<ModelRenderer>(true);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->model, "person_stocky");
    EXPECT_FLOAT_EQ(drawn->tint.g, 0.7f);
    ASSERT_TRUE(drawn->keptPose().has_value());
    EXPECT_EQ(drawn->keptPose()->state, "inpain");
    EXPECT_FLOAT_EQ(drawn->keptPose()->clipTime, 0.4f);
    EXPECT_EQ(drawn->keptPose()->speed, 0) << "held still";
}

// Covers both ways of having no look to copy: a person removed during the meal, and one that has
// no model from the start.
TEST_F(SnakeTest, ACopyOfAPersonGoneOrWithoutAModelKeepsTheTemplateLook) {
    GameObject& gone = makePerson("Gone", {0, 0, 60});
    GameObject& plain = makePerson("Plain", {0, 0, 70});
    snake->onContactStart(with(gone));
    frames(1);
    // Removed one frame after the bite, well before the copy is made at 4 s, so the snake has to
    // cope with a victim that no longer exists.
    e.remove(gone);
    runFor(4.0f);
    runFor(4.0f);
    snake->onContactStart(with(plain));
    // The first copy is about 8 s old at this point and the second has just appeared, so both can
    // be counted together.
    runFor(4.0f);
    int copies = 0;
    e.forEachObject([&](GameObject& rag) {
        if (rag.name() != "RagdollPerson(Clone)" || rag.isBeingRemoved()) return;
        // A failed assertion leaves just the lambda for this object, so the copy goes uncounted
        // and the total below falls short too.
        const ModelRenderer* drawn = rag.getComponentInChildren<ModelRenderer>(true);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->model, "person_average");
        EXPECT_FALSE(drawn->keptPose().has_value());
        ++copies;
    });
    EXPECT_EQ(copies, 2) << "the person removed and the person without a model";
}

TEST_F(SnakeTest, HoldingFireForTwoSecondsFreezesThenMovesAgainUnderTheAttackCamera) {
    // The stick stays forward throughout, so standing still can come only from the speed being
    // held at 0.
    axes(1, 0);
    input.pressKey(Key::H);
    frames(1);
    ASSERT_TRUE(input.key(Key::H));
    // Read after the first held frame, so movement made before fire took hold of the speed does
    // not count.
    float z0 = body->position().z;
    // The first 0.9 s: no movement (every held frame sets the speed to 0).
    for (int f = 0; f < 44; ++f) {
        frames(1);
        ASSERT_TRUE(param("IsFireAttack"));
        ASSERT_TRUE(attackCam2->activeSelf());
    }
    EXPECT_NEAR(body->position().z, z0, 1e-4f);
    // Then the routines launched 0.9 s earlier keep restoring 15 for a frame at a time.
    z0 = body->position().z;
    runFor(1.0f);
    EXPECT_GT(body->position().z, z0);
    EXPECT_TRUE(param("IsFireAttack"));

    input.releaseKey(Key::H);
    frames(1);
    EXPECT_FALSE(param("IsFireAttack"));
    // Long enough for the routine launched by the last held frame to finish, after which nothing
    // sets the speed back to 0.
    runFor(0.9f);  // 140 frames after the first held one
    EXPECT_FLOAT_EQ(snake->speedmove, 15);
    // The first held frame's AttackCamOff closes the camera 4 s (200 frames) after it, though
    // later ones were launched until the release.
    frames(57);
    // 140 + 57 puts this at 197 frames after the first held one, and the next 6 make 203, so the
    // two checks enclose the close at 200 with 3 frames to spare on either side.
    EXPECT_TRUE(attackCam2->activeSelf());
    frames(6);
    EXPECT_FALSE(attackCam2->activeSelf());
}

TEST_F(SnakeTest, PropFliesAlongWorldForwardAndGoesAfterThreeSeconds) {
    // The snake is turned away from the world axis on purpose. A push along its heading at 135
    // degrees would give about (21.2, 0, -21.2), not the (0, 0, 30) expected below.
    body->setEulerAngles({0, 135, 0});
    GameObject& p = build("Barrel", "EnvProps", {40, 0, 40}, [](GameObject& o) {
        o.addComponent<BoxCollider>();
        o.addComponent<RigidBody>().useGravity = false;
    });
    Ref<GameObject> pr = &p;
    snake->onContactStart(with(p));
    EXPECT_TRUE(param("isBite"));
    EXPECT_TRUE(hitSound->activeSelf());
    expectNear(p.getComponent<RigidBody>()->velocity(), {0, 0, 30});
    EXPECT_EQ(countNamed("Spark(Clone)"), 1);

    // The same name again right after: ignored. A prop without a body: no push, no spark.
    GameObject& twin = build("Barrel", "EnvProps", {-40, 0, 40}, [](GameObject& o) {
        o.addComponent<BoxCollider>();
        o.addComponent<RigidBody>().useGravity = false;
    });
    // The name matches the remembered one, so this barrel gets no spark and, as the end of the
    // test shows, is never removed.
    snake->onContactStart(with(twin));
    EXPECT_EQ(countNamed("Spark(Clone)"), 1);
    GameObject& bare = makeProp("Bare");
    snake->onContactStart(with(bare));
    // The remembered name has changed, which proves that the contact was handled although no spark
    // appeared.
    EXPECT_EQ(snake->_name, "Bare");
    EXPECT_EQ(countNamed("Spark(Clone)"), 1);

    runFor(2.0f);
    EXPECT_FALSE(hitSound->activeSelf());
    // Brings the total to one frame short of 3 s; the next frame removes the barrel.
    runFor(1.0f - kFrame);
    EXPECT_TRUE(pr);
    frames(1);
    EXPECT_FALSE(pr);
    EXPECT_EQ(countNamed("Spark(Clone)"), 0);
    EXPECT_FALSE(twin.isBeingRemoved());
}

// The dinosaur stands still in this state, but the snake moves first and tests for the bite
// afterwards, so it advances while "isRun" reads false.
TEST_F(SnakeTest, BiteStateStillMovesButReadsNotRunning) {
    canim->setBool("freeze", true);
    frames(1);
    ASSERT_EQ(canim->currentStateName(0), "bite 0");
    axes(1, 0);
    const float z0 = body->position().z;
    frames(1);
    EXPECT_GT(body->position().z, z0);
    EXPECT_FALSE(param("isRun"));
    canim->setBool("freeze", false);
    // Two frames are needed: the animator leaves "bite 0" at the end of the first, and the frame
    // step sees the new state in the second.
    frames(2);
    EXPECT_TRUE(param("isRun"));
}

TEST_F(SnakeTest, LevelCompleteAndLossPoses) {
    snake->LevComp();
    EXPECT_FLOAT_EQ(snake->speedmove, 0);
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(levCam->activeSelf());
    EXPECT_TRUE(levSound->activeSelf());
    EXPECT_TRUE(param("IsFireAttack"));

    // Shown again by hand, because LevComp has already hidden the controls and the loss must be
    // seen to hide them itself.
    controls->setActive(true);
    loseTheRun();
    EXPECT_TRUE(gm->isover);
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FLOAT_EQ(snake->speedmove, 0);
}

}  // namespace
}  // namespace jb::game::testing
