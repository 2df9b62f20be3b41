// The fire attack's area damage, the explosion impulse, and the effect receiver of the
// attack-only model.

#include <vector>

#include "engine/scene/TypeInfo.h"
#include "game/creatures/MMGorilaEffect.h"
#include "tests/game/creatures/CreatureFixture.h"

namespace jb::game::testing {
namespace {

// Checks what attacks do to the bodies around them, by placing targets at chosen distances,
// setting off an effect and stepping the engine in 0.02 s frames. The fire attack comes from a
// template and acts through the live scene, the two explosion types share one typed test, and the
// attack-only model is driven by messages. Delays are pinned by looking one frame before and one
// frame after the expected moment. Objects that may be removed are watched through a Ref, which
// turns false, since a plain reference would dangle.
class AttackEffectsTest : public CreatureTest {
protected:
    // Walks every object and compares the full name, so a spawned copy must be asked for with its
    // "(Clone)" suffix.
    int countNamed(const std::string& name) {
        int n = 0;
        e.forEachObject([&](GameObject& o) { n += o.name() == name ? 1 : 0; });
        return n;
    }
    GameObject& loose(const std::string& name, const std::string& tag, Vec3 pos, float mass = 2) {
        return build(name, tag, pos, [&](GameObject& o) {
            o.addComponent<SphereCollider>();
            auto& b = o.addComponent<RigidBody>();
            // Without gravity the velocity read later is purely what the attack gave, and zero
            // means no push at all.
            b.useGravity = false;
            b.mass = mass;
        });
    }
};

TEST_F(AttackEffectsTest, FireAttackAreaEffect) {
    // A person with two colliders, a car with two, a loose prop, a prop that already has a
    // body, the player's own creature, and a person outside the radius.
    GameObject& bob = makePerson("Bob", {5, 0, 0});
    // With this second collider an area query can find Bob twice, and the target count must still
    // drop by one only.
    bob.addComponent<SphereCollider>().center = {0, 1, 0};
    Ref<GameObject> bobRef = &bob;
    GameObject& car = build("Sedan", "TrafficCar", {-6, 0, 6}, [](GameObject& o) {
        o.addComponent<BoxCollider>().center = {0, 0, -1};
        o.addComponent<BoxCollider>().center = {0, 0, 1};
    });
    Ref<GameObject> carRef = &car;
    GameObject& crate = makeProp("Crate", "EnvProps", {0, 0, 9});
    GameObject& barrel = loose("Barrel", "EnvProps", {0, 0, -9});
    GameObject& self = loose("Self", "Player", {3, 0, 3});
    GameObject& far = makePerson("Far", {45, 0, 0});
    const int gold0 = gold();
    const float health0 = health();

    GameObject* attack = e.instantiate(e.templateRef("FireAttack"), {0, 0, 0}, Quat{1, 0, 0, 0});
    ASSERT_NE(attack, nullptr);
    // Four frames are 0.08 s, so nothing has happened yet; the fifth reaches 0.1 s. The count of 5
    // comes from the fixture's SetUp.
    frames(4);
    EXPECT_EQ(gm->ActualTarget, 5);
    EXPECT_TRUE(walker(bob)->enabled());
    frames(1);                       // 0.1 s after creation
    EXPECT_EQ(gm->ActualTarget, 4);  // counted at once, and once for two colliders
    EXPECT_FALSE(walker(bob)->enabled());
    // The animator and the root body go, and the bone bodies, kinematic until now, are released.
    // Left in place, the animator would go on posing the bones that physics should move.
    EXPECT_EQ(bob.getComponent<Animator>(), nullptr);
    EXPECT_EQ(bob.getComponent<RigidBody>(), nullptr);
    EXPECT_TRUE(bob.getComponent<ActiveRagdoll>()->enabled());
    EXPECT_FALSE(bob.findPath("Bones/Spine")->getComponent<RigidBody>()->isKinematic);
    EXPECT_FALSE(carRef);
    EXPECT_EQ(countNamed("Wreck(Clone)"), 2);  // one wreck per car collider

    // makeProp gives the crate no body and marks it static, so both the body and the cleared
    // static flag are the attack's work.
    RigidBody* crateBody = crate.getComponent<RigidBody>();
    ASSERT_NE(crateBody, nullptr);
    EXPECT_FALSE(crate.isStatic());
    expectNear(crateBody->velocity(), pushDirection() * 15.0f);
    EXPECT_EQ(glm::length(barrel.getComponent<RigidBody>()->velocity()),
              0);  // no second body, no push
    EXPECT_EQ(barrel.getComponents<RigidBody>().size(), 1u);
    EXPECT_EQ(glm::length(self.getComponent<RigidBody>()->velocity()), 0);
    EXPECT_TRUE(walker(far)->enabled());
    // Gold and health stay put: the area attack lowers the target count but gives none of the
    // rewards itself.
    EXPECT_EQ(gold(), gold0);
    EXPECT_FLOAT_EQ(health(), health0);

    // The prop's body goes 5 s later and the prop stays where it landed.
    runFor(5.0f - kFrame);
    // 249 frames after the push the body is still there, and the 250th takes it away.
    EXPECT_NE(crate.getComponent<RigidBody>(), nullptr);
    frames(1);
    EXPECT_EQ(crate.getComponent<RigidBody>(), nullptr);
    const Vec3 landed = crate.position();
    frames(10);
    EXPECT_EQ(crate.position(), landed);

    // The frames so far are 5 + 249 + 1 + 10 = 265, or 5.3 s. These 250 more reach 10.3 s after
    // creation, 10.2 s after the wrecks appeared, while Bob's ragdoll still has almost 5 s left.
    runFor(5.0f);  // 10 s: the wrecks go
    EXPECT_EQ(countNamed("Wreck(Clone)"), 0);
    EXPECT_TRUE(bobRef);
    runFor(5.0f);  // 15 s after the ragdoll started, the body is removed
    EXPECT_FALSE(bobRef);
}

// The base class brings the scene, but as a template the typed test must reach inherited members
// through "this->".
template <class T>
class ExplosionTest : public AttackEffectsTest {};
using ExplosionTypes = ::testing::Types<ExploreBody, ExploreBody2>;
// Each typed test is compiled once per listed type, so a type added to the list needs the fields
// radius, power and upforce with the same defaults.
TYPED_TEST_SUITE(ExplosionTest, ExplosionTypes);

TYPED_TEST(ExplosionTest, ImpulseFallsOffToZeroAtRadiusAndSparesPlayer) {
    Engine& e = this->e;
    GameObject& nearBody = this->loose("Near", "Untagged", {5, 0, 0});
    GameObject& farBody = this->loose("Farther", "Untagged", {0, 0, 15});
    GameObject& outside = this->loose("Outside", "Untagged", {25, 0, 0});
    // At distance 5, the same as "Near", so its tag is the reason it is not pushed.
    GameObject& player = this->loose("Self", "Player", {0, 0, -5});
    // A collider on a child whose body sits on the parent is not pushed.
    GameObject& parent = this->build("Cart", "Untagged", {-5, 0, 0}, [](GameObject& o) {
        auto& b = o.addComponent<RigidBody>();
        b.useGravity = false;
        o.addChild("Wheel").addComponent<SphereCollider>();
    });

    GameObject& boom = e.createObject("Boom");
    // Added to an inactive object, the component does not go off before its defaults are read;
    // activating the object starts it.
    boom.setActive(false);
    auto& ex = boom.template addComponent<TypeParam>();
    EXPECT_FLOAT_EQ(ex.radius, 20);
    EXPECT_FLOAT_EQ(ex.power, 20);
    EXPECT_FLOAT_EQ(ex.upforce, 10);
    boom.setActive(true);
    this->frames(1);  // 0.01 s later

    // The push is aimed from a point upforce = 10 under the blast, which is what tilts it upward:
    // for the near body the direction is (5, 10, 0) before normalising.
    const Vec3 below{0, -10, 0};
    // Strength falls in a straight line to zero at the radius. At 5 units it is 20 * (1 - 5/20) =
    // 15, a speed of 7.5 for 2 kg; at 15 units it is 5, a speed of 2.5.
    auto expected = [&](const GameObject& o, float distance) {
        const float strength = 20 * (1 - distance / 20);
        return glm::normalize(o.position() - below) * (strength / 2);  // impulse on 2 kg
    };
    expectNear(nearBody.getComponent<RigidBody>()->velocity(), expected(nearBody, 5));
    expectNear(farBody.getComponent<RigidBody>()->velocity(), expected(farBody, 15));
    EXPECT_GT(glm::length(nearBody.getComponent<RigidBody>()->velocity()),
              glm::length(farBody.getComponent<RigidBody>()->velocity()));
    EXPECT_GT(nearBody.getComponent<RigidBody>()->velocity().y, 0);  // thrown upward
    EXPECT_EQ(glm::length(outside.getComponent<RigidBody>()->velocity()), 0);
    EXPECT_EQ(glm::length(player.getComponent<RigidBody>()->velocity()), 0);
    EXPECT_EQ(glm::length(parent.getComponent<RigidBody>()->velocity()), 0);

    // Once only.
    const Vec3 v = nearBody.getComponent<RigidBody>()->velocity();
    // Gravity is off, so a second impulse is what would change the velocity here.
    this->frames(5);
    expectNear(nearBody.getComponent<RigidBody>()->velocity(), v);
}

TEST_F(AttackEffectsTest, AttackOnlyModelSpawnsItsAttackForTwoSeconds) {
    e.addTemplate("Swipe", Engine::makeDetached("Swipe"));
    GameObject& ape = e.createObject("Ape");
    GameObject& fp = ape.addChild("FirePoint");
    fp.setLocalPosition({0, 2, 3});
    auto& fx = ape.addComponent<MMGorilaEffect>();
    fx.AttackPrefeb = e.templateRef("Swipe");
    fx.FirePoint = &fp;
    // The camera events resolve and leave the cameras alone.
    EXPECT_EQ(ape.sendMessage("ComboAttackCamOn"), 1);
    // A result of 1 means one receiver took the message, so the event name resolves even though
    // this model has no camera to switch.
    EXPECT_EQ(ape.sendMessage("AngerRoarEffect"), 1);
    EXPECT_TRUE(mainCamera->activeSelf());
    EXPECT_EQ(ape.sendMessage("AttackEffect"), 1);
    GameObject* swipe = e.find("Swipe(Clone)");
    ASSERT_NE(swipe, nullptr);
    expectNear(swipe->position(), fp.position());
    // 99 frames, 1.98 s: the copy must outlive them and be gone on the hundredth.
    runFor(2.0f - kFrame);
    EXPECT_NE(e.find("Swipe(Clone)"), nullptr);
    frames(1);
    EXPECT_EQ(e.find("Swipe(Clone)"), nullptr);
}

// Components and their events are looked up by text, so renaming a class or method without keeping
// its registered name would break lookups that the compiler cannot check.
TEST_F(AttackEffectsTest, EveryCreatureTypeIsRegisteredForSceneFiles) {
    for (const char* name : {"DinoSaurController", "OnAttactEffect", "ExploreBody", "ExploreBody2",
                             "ActiveRagdoll", "AnimalDeath", "MMGorilaEffect"}) {
        SCOPED_TRACE(name);
        const TypeInfo* t = findComponentType(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, name);
    }
    const TypeInfo* dinoType = findComponentType("DinoSaurController");
    for (const char* op :
         {"AttackEffect", "ComboAttackCamOn", "ComboAttackCamOff", "AngerRoarEffect",
          "offAngerRoarEffect", "CrocodileDied", "SpeedRunTrue"})
        EXPECT_NE(dinoType->findOp(op), nullptr) << op;
}

}  // namespace
}  // namespace jb::game::testing
