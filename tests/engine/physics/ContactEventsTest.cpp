// Pins which pairs report, the event sequences for each pair kind, the data a callback gets,
// and what removal, disabling and deactivation do to running contacts (PhysicsWorld.h).

#include <algorithm>

#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Static:
            return "static";
        case Kind::Dynamic:
            return "dynamic";
        case Kind::Kinematic:
            return "kinematic";
        case Kind::Trigger:
            return "trigger";
        case Kind::KinematicTrigger:
            return "kinematic trigger";
    }
    return "?";
}

Lines linesOf(const Lines& all, const std::string& a, const std::string& b) {
    Lines out;
    for (const auto& l : all)
        if (l.rfind(a + ":", 0) == 0 || l.rfind(b + ":", 0) == 0) out.push_back(l);
    return out;
}

TEST_F(PhysicsTest, EveryPairKindReportsItsSequence) {
    enum Report { None, Contact, Overlap };
    struct Case {
        Kind a, b;
        Report report;
    };
    const Case cases[] = {
        {Kind::Dynamic, Kind::Static, Contact},
        {Kind::Kinematic, Kind::Static, Contact},
        {Kind::Static, Kind::Dynamic, Contact},    // transform-driven collider vs body
        {Kind::Static, Kind::Kinematic, Contact},  // transform-driven walker vs creature
        {Kind::Dynamic, Kind::Trigger, Overlap},
        {Kind::Kinematic, Kind::Trigger, Overlap},
        {Kind::Static, Kind::Trigger, None},  // no body on either side: no report
        {Kind::Dynamic, Kind::Dynamic, Contact},
        {Kind::Kinematic, Kind::Kinematic, Contact},
        {Kind::KinematicTrigger, Kind::Static, Overlap},
        {Kind::Trigger, Kind::Trigger, None},
        {Kind::Static, Kind::Static, None},  // scenery never reports against scenery
    };
    const int n = static_cast<int>(std::size(cases));
    std::vector<GameObject*> as, bs;
    // All cases share one world, far apart; each A is made before its B, so A's side comes first.
    for (int i = 0; i < n; ++i) {
        const Vec3 base(0, 0, 20.0f * i);
        as.push_back(&spawn("A" + std::to_string(i), cases[i].a, base + Vec3(3, 0, 0), 0.5f, true));
        bs.push_back(&spawn("B" + std::to_string(i), cases[i].b, base));
    }
    // A sphere (r 0.5) is held apart, then 0.015 short of the unit box (a near miss: Bullet keeps
    // such points), then 0.1 inside for three steps, then short again, then apart.
    const float xs[] = {3, 1.015f, 0.9f, 0.9f, 0.9f, 1.015f, 3};
    const int kSteps = static_cast<int>(std::size(xs));
    std::vector<Lines> perStep;
    for (float x : xs) {
        for (int i = 0; i < n; ++i) {
            const Vec3 base(0, 0, 20.0f * i);
            as[i]->setPosition(base + Vec3(x, 0, 0));
            bs[i]->setPosition(base);
        }
        step();
        perStep.push_back(j.take());
    }
    for (int i = 0; i < n; ++i) {
        const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
        SCOPED_TRACE(std::string(kindName(cases[i].a)) + " vs " + kindName(cases[i].b));
        std::vector<Lines> expected(kSteps);
        if (cases[i].report == Contact) {
            expected[2] = {a + ":start " + b, b + ":start " + a};
            expected[3] = expected[4] = {a + ":lasting " + b, b + ":lasting " + a};
            expected[5] = {a + ":end " + b, b + ":end " + a};
        } else if (cases[i].report == Overlap) {
            expected[2] = {a + ":enter " + b, b + ":enter " + a};
            expected[3] = expected[4] = {a + ":stay " + b, b + ":stay " + a};
            expected[5] = {a + ":leave " + b, b + ":leave " + a};
        }
        for (int s = 0; s < kSteps; ++s)
            EXPECT_EQ(linesOf(perStep[s], a, b), expected[s]) << "step " << s;
    }
}

TEST_F(PhysicsTest, CollisionDescribesTheOtherSide) {
    GameObject& ground = spawn("Ground", Kind::Static, {0, -0.5f, 0}, 1);
    ground.getComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject& ball = spawn("Ball", Kind::Dynamic, {0, 0.6f, 0}, 0.5f, true, true);
    step(10);
    const Lines got = j.take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "Ground:start Ball");  // the ground's collider is older
    EXPECT_EQ(got[1], "Ball:start Ground");

    const Collision& seenByBall = ball.getComponent<Probe>()->last;
    const Collision& seenByGround = ground.getComponent<Probe>()->last;
    EXPECT_EQ(seenByBall.gameObject, &ground);
    EXPECT_EQ(seenByBall.collider, ground.getComponent<BoxCollider>());
    EXPECT_EQ(seenByBall.rigidBody, nullptr);
    EXPECT_EQ(seenByGround.collider, ball.getComponent<SphereCollider>());
    EXPECT_EQ(seenByGround.rigidBody, ball.getComponent<RigidBody>());
    // Normals point from the other object towards the receiver.
    EXPECT_NEAR(seenByBall.normal.y, 1, 1e-3);
    EXPECT_NEAR(seenByGround.normal.y, -1, 1e-3);
    EXPECT_NEAR(seenByBall.point.y, 0, 0.02);
    // The ball rests on the ground and keeps a lasting contact.
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    step();
    EXPECT_EQ(j.take(), (Lines{"Ground:lasting Ball", "Ball:lasting Ground"}));
}

TEST_F(PhysicsTest, CompoundChildCollidersReportToTheirObjectAndTheBodysObject) {
    GameObject& ground = spawn("Ground", Kind::Static, {0, -0.5f, 0}, 1);
    ground.getComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject& car = engine.createObject("Car");
    car.setPosition({0, 2.5f, 0});
    probe(car);
    auto& rb = car.addComponent<RigidBody>();
    GameObject& wheel = engine.createObject("Wheel", &car);
    wheel.setLocalPosition({0, -1, 0});
    probe(wheel);
    wheel.addComponent<SphereCollider>().radius = 0.5f;
    step(60);
    // Only the child has a collider; the body's object hears its events too.
    const Lines got = j.take();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ((Lines{got[0], got[1], got[2]}),
              (Lines{"Ground:start Wheel", "Wheel:start Ground", "Car:start Ground"}));
    EXPECT_NEAR(car.position().y, 1.5f, 0.02f);  // the wheel (1 below) rests on the ground
    EXPECT_EQ(wheel.getComponent<Probe>()->last.rigidBody, nullptr);
    EXPECT_EQ(ground.getComponent<Probe>()->last.rigidBody, &rb);
    EXPECT_EQ(ground.getComponent<Probe>()->last.gameObject, &wheel);
}

TEST_F(PhysicsTest, TwoCollidersOnOneObjectGiveOneEventEach) {
    GameObject& zone = spawn("Zone", Kind::Trigger, {0, 0, 0}, 4);
    GameObject& car = spawn("Car", Kind::Kinematic, {0, 0, 0}, 0.5f);
    car.addComponent<SphereCollider>().center = {1, 0, 0};
    step();
    EXPECT_EQ(j.take(),
              (Lines{"Zone:enter Car", "Car:enter Zone", "Zone:enter Car", "Car:enter Zone"}));
    (void)zone;
}

// --- Removal, disabling and deactivation while touching -------------------------------------

class Touching : public PhysicsTest {
protected:
    /// A kinematic "creature" overlapping a dynamic "prop" resting in place (no gravity).
    Touching()
        : creature(spawn("Creature", Kind::Kinematic, {0, 0, 0}, 0.5f, true)),
          prop(spawn("Prop", Kind::Dynamic, {0.9f, 0, 0})) {}
    void hold() {
        creature.setPosition({0, 0, 0});
        prop.setPosition({0.9f, 0, 0});
        prop.getComponent<RigidBody>()->setVelocity(Vec3{0});
    }
    void held(int n = 1) {
        for (int i = 0; i < n; ++i) {
            hold();
            step();
        }
    }
    GameObject& creature;
    GameObject& prop;
};

TEST_F(Touching, RemovingTheOtherCollidersComponentEndsTheContactNextStep) {
    creature.getComponent<Probe>()->onStartHook = [&](Probe& p, const Collision& c) {
        p.engine().remove(*c.collider);
    };
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Prop:start Creature"}));
    held();
    // The collider is gone but its object lives: both sides hear the end.
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop -collider", "Prop:end Creature"}));
    held(3);
    EXPECT_TRUE(j.take().empty());
    EXPECT_EQ(prop.getComponent<Collider>(), nullptr);
}

TEST_F(Touching, RemovingTheOtherObjectEndsTheContactAtOnceForTheSurvivorOnly) {
    creature.getComponent<Probe>()->onStartHook = [&](Probe& p, const Collision& c) {
        p.engine().remove(*c.gameObject);
    };
    held();
    // The prop is marked at once, so its behaviours hear nothing more (not even their own
    // start); the end reaches the creature during the removal, in the same tick.
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Creature:end Prop"}));
    creature.setPosition({0, 0, 0});
    step(3);
    EXPECT_TRUE(j.take().empty());
    EXPECT_EQ(world.colliderCount(), 1);
    EXPECT_EQ(world.touchingPairCount(), 0);
}

TEST_F(Touching, AColliderDisabledAndThenRemovedWithItsObjectStillEndsForTheSurvivor) {
    held();
    j.take();
    prop.getComponent<Collider>()->setEnabled(false);  // its end is due at the next step...
    engine.remove(prop);                               // ...but the object goes first
    engine.flushRemovals();
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop"}));
    creature.setPosition({0, 0, 0});
    step(2);
    EXPECT_TRUE(j.take().empty());
}

TEST_F(Touching, RemovingBodiesKeepsTheContactWhileTheRuleHoldsThenEndsIt) {
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Prop:start Creature"}));
    // The prop turns static; the creature still has a (kinematic) body: the pair still reports.
    engine.remove(*prop.getComponent<RigidBody>());
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:lasting Prop", "Prop:lasting Creature"}));
    EXPECT_EQ(world.bodyCount(), 1);
    // Now both become static colliders: the pair no longer reports and ends. The removal takes
    // effect at the flush after this tick's physics step, so the end comes one step later.
    engine.remove(*creature.getComponent<RigidBody>());
    step();
    EXPECT_EQ(j.take(), (Lines{"Creature:lasting Prop", "Prop:lasting Creature"}));
    step();
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop", "Prop:end Creature"}));
    EXPECT_EQ(world.bodyCount(), 0);
    const Vec3 before = prop.position();
    step(10);
    EXPECT_EQ(prop.position(), before);  // no body: nothing moves it any more
    EXPECT_TRUE(j.take().empty());
}

TEST_F(Touching, DisablingAColliderEndsAndEnablingStartsAgain) {
    held(2);
    j.take();
    prop.getComponent<Collider>()->setEnabled(false);
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop", "Prop:end Creature"}));
    held(2);
    EXPECT_TRUE(j.take().empty());
    EXPECT_TRUE(world.overlapSphere({0.9f, 0, 0}, 0.1f) ==
                std::vector<Collider*>{});  // disabled colliders are not found either
    prop.getComponent<Collider>()->setEnabled(true);
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Prop:start Creature"}));
}

TEST_F(Touching, DeactivatingAnObjectEndsItsContactsForTheOtherSideOnly) {
    held();
    j.take();
    prop.setActive(false);
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop"}));
    prop.setActive(true);
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Prop:start Creature"}));
}

TEST_F(Touching, DisablingAndEditingTheOtherColliderInsideACallbackIsSafe) {
    creature.getComponent<Probe>()->onStartHook = [&](Probe&, const Collision& c) {
        c.collider->setEnabled(false);
        static_cast<Collider*>(c.collider)->isTrigger = true;  // an edit while disabled
    };
    held(2);
    EXPECT_EQ(j.take(), (Lines{"Creature:start Prop", "Prop:start Creature", "Creature:end Prop",
                               "Prop:end Creature"}));
    prop.getComponent<Collider>()->setEnabled(true);
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:enter Prop", "Prop:enter Creature"}));
}

TEST_F(Touching, SwitchingTriggerEndsTheContactAndStartsAnOverlap) {
    held();
    j.take();
    prop.getComponent<Collider>()->isTrigger = true;
    held();
    EXPECT_EQ(j.take(), (Lines{"Creature:end Prop", "Prop:end Creature", "Creature:enter Prop",
                               "Prop:enter Creature"}));
}

TEST_F(Touching, InactiveReceiversAndRemovedComponentsHearNothing) {
    Probe& second = probe(prop, "Prop2");
    held();
    j.take();
    engine.remove(second);
    creature.setActive(false);
    held();
    EXPECT_EQ(j.take(), (Lines{"Prop:end Creature"}));
}

TEST_F(Touching, ABodyAddedInsideAContactCallbackFliesOff) {
    // A static prop struck by the creature gets a body and a velocity change in the callback.
    GameObject& crate = spawn("Crate", Kind::Static, {-0.9f, 0, 0});
    const Vec3 d(-0.5f, 0.866f, 0);
    RigidBody* added = nullptr;
    creature.getComponent<Probe>()->onStartHook = [&](Probe& p, const Collision& c) {
        if (c.gameObject != &crate) return;
        auto& rb = c.gameObject->addComponent<RigidBody>();
        rb.addForce(d * 15.0f, ForceMode::VelocityChange);
        added = &rb;
        (void)p;
    };
    creature.setPosition({0, 0, 0});
    step();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->velocity(), d * 15.0f) << "readable at once, before the body is built";
    EXPECT_EQ(crate.getComponent<Probe>()->journal, &j);
    step(30);
    EXPECT_GT(crate.position().y, 2.0f);
    EXPECT_LT(crate.position().x, -3.0f);
}

}  // namespace
}  // namespace jb::test

namespace jb::test {
namespace {

TEST_F(PhysicsTest, LayerMatrixKeepsLayersApartAndEndsPairsWhenChanged) {
    // A creature (kinematic) in a zone (kinematic trigger) and on a prop (static), all touching.
    GameObject& creature = spawn("Creature", Kind::Kinematic, {0, 0, 0});
    GameObject& zone = spawn("Zone", Kind::KinematicTrigger, {0.5f, 0, 0});
    GameObject& prop = spawn("Prop", Kind::Static, {-0.5f, 0, 0});
    creature.setLayer(3);
    zone.setLayer(12);
    prop.setLayer(9);
    world.setLayerCollision(12, 9, false);  // zones do not see scenery
    world.setLayerCollision(12, 9, false);  // a repeat changes nothing
    EXPECT_FALSE(world.layersCollide(9, 12));
    EXPECT_TRUE(world.layersCollide(3, 12));
    zone.setPosition({-0.25f, 0, 0});  // now overlaps the prop as well
    step();
    Lines got = j.take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Lines{"Creature:enter Zone", "Creature:start Prop", "Prop:start Creature",
                          "Zone:enter Creature"}));

    world.setLayerCollision(3, 9, false);  // at run time: the creature's pair with the prop ends
    step();
    got = j.take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Lines{"Creature:end Prop", "Creature:stay Zone", "Prop:end Creature",
                          "Zone:stay Creature"}));

    // An object moved to another layer at run time is judged under its new layer: the prop on
    // layer 4 meets the creature again, and the zone (which ignores layer 9 only) now sees it.
    prop.setLayer(4);
    step();
    got = j.take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Lines{"Creature:start Prop", "Creature:stay Zone", "Prop:enter Zone",
                          "Prop:start Creature", "Zone:enter Prop", "Zone:stay Creature"}));

    LogCapture logs;
    world.setLayerCollision(32, 0, false);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
}  // namespace jb::test
