// Change tracking: the world hears of every kind of change that must reach Bullet (field writes
// by code and through the field table, moves of an object or of any ancestor, reparenting,
// receivers added later), also on copied components and on objects it never saw move before.

#include "engine/scene/FieldText.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

Lines namesOf(const std::vector<Collider*>& cs) {
    Lines out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    return out;
}

TEST_F(PhysicsTest, FieldWritesReachTheWorldByCodeTextAndOnCopies) {
    struct Case {
        const char* what;
        std::function<void(SphereCollider&)> grow;  // to radius 2
    };
    const Case cases[] = {
        {"assignment", [](SphereCollider& s) { s.radius = 2; }},
        {"field table",
         [](SphereCollider& s) {
             std::string error;
             ASSERT_TRUE(fieldFromText(s, *s.type().findField("radius"), "2", error)) << error;
         }},
    };
    auto tmpl = Engine::makeDetached("Ball");
    tmpl->addComponent<SphereCollider>().radius = 0.5f;
    engine.addTemplate("Ball", std::move(tmpl));
    float x = 0;
    for (const Case& k : cases)
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (copied ? ", template copy" : ""));
            x += 20;
            GameObject* ball =
                copied ? engine.instantiate(engine.templateRef("Ball"), {x, 0, 0}, Quat(1, 0, 0, 0))
                       : &spawn("Ball", Kind::Static, {x, 0, 0}, 0.5f, true);
            ASSERT_NE(ball, nullptr);
            step();
            EXPECT_TRUE(world.overlapSphere({x + 1.5f, 0, 0}, 0.1f).empty());
            k.grow(*ball->getComponent<SphereCollider>());
            step();
            EXPECT_EQ(world.overlapSphere({x + 1.5f, 0, 0}, 0.1f).size(), 1u)
                << "the grown sphere reaches the probe";
        }
}

TEST_F(PhysicsTest, MovesOfAnyAncestorMoveTheColliderAlsoAfterReparenting) {
    GameObject& grand = engine.createObject("Grand");
    GameObject& parent = grand.addChild("Parent");
    GameObject& leaf = parent.addChild("Leaf");
    leaf.addComponent<BoxCollider>();
    step(3);  // nothing has moved for a while
    grand.setPosition({10, 0, 0});
    step();
    EXPECT_EQ(namesOf(world.overlapSphere({10, 0, 0}, 0.1f)), (Lines{"Leaf"}));
    // Moved under an object the world has never had reason to watch, then moved with it.
    GameObject& holder = engine.createObject("Holder");
    GameObject& arm = holder.addChild("Arm");
    parent.setParent(&arm, false);
    step();
    holder.setPosition({0, 0, -30});
    step();
    EXPECT_EQ(namesOf(world.overlapSphere(leaf.position(), 0.1f)), (Lines{"Leaf"}));
    EXPECT_NEAR(leaf.position().z, -30, 1e-4);
    EXPECT_TRUE(world.overlapSphere({10, 0, 0}, 0.1f).empty());
}

TEST_F(PhysicsTest, CollidersJoinABodyWhenAnAncestorIsMovedUnderIt) {
    // A ledge under the part only: the body falls past it unless the part belongs to the body.
    GameObject& ledge = spawn("Ledge", Kind::Static, {5, 10, 0});
    GameObject& body = spawn("Body", Kind::Dynamic, {0, 20, 0}, 1, false, true);
    body.getComponent<RigidBody>()->freezeRotation = true;  // so it cannot tip off the ledge
    GameObject& group = engine.createObject("Group");
    group.setPosition({5, 20, 0});
    GameObject& part = group.addChild("Part");
    part.addComponent<BoxCollider>();
    step(3);
    group.setParent(&body);
    step(100);
    EXPECT_GT(body.position().y, 9) << "held up by its part resting on the ledge";
    EXPECT_NEAR(part.position().y, 11, 0.1f);
    (void)ledge;
}

TEST_F(PhysicsTest, KinematicBodyMovedThroughItsParentPushesAndReports) {
    GameObject& rig = engine.createObject("Rig");
    GameObject& hand = rig.addChild("Hand");
    hand.addComponent<BoxCollider>();
    auto& rb = hand.addComponent<RigidBody>();
    rb.isKinematic = true;
    probe(hand);
    spawn("Wall", Kind::Static, {5, 0, 0});
    step(2);
    EXPECT_TRUE(j.take().empty());
    rig.setPosition({4.5f, 0, 0});
    step();
    EXPECT_EQ(j.take(), (Lines{"Hand:start Wall", "Wall:start Hand"}));
}

TEST_F(PhysicsTest, ReceiverAddedWhereNoneWasStartsTheEvents) {
    // No object has a receiver at first, so no pair is tracked; a receiver added later to an
    // object that is already touching hears the contact from the next step on.
    GameObject& ground = engine.createObject("Ground");
    ground.addComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& crate = engine.createObject("Crate");
    crate.setPosition({0, 1, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>().useGravity = false;
    step(3);
    EXPECT_EQ(world.touchingPairCount(), 0);
    probe(crate);
    step();
    EXPECT_EQ(j.take(), (Lines{"Crate:start Ground"}));
    EXPECT_EQ(world.touchingPairCount(), 1);
}

}  // namespace
}  // namespace jb::test
