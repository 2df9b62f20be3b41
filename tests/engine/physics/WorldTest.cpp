// The world as a whole: same inputs give the same results, scene-file registration and
// template copies, and scene loads.

#include <random>

#include "engine/scene/TypeInfo.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

// Runs physics scenes through a whole engine and checks what comes out: logged collision events, a
// state hash and object positions. runPile builds one seeded scene, ticks it 150 times and returns
// these three results, which the determinism tests compare between two runs. The later tests cover
// a world installed after its colliders exist, the registered scene fields, template copies and a
// scene load with a kept object. The PhysicsTest cases share the fixture's engine, world and
// journal; taking the journal empties it, so a check sees what was logged since the last take.
struct RunResult {
    Lines events;
    std::uint64_t hash = 0;
    std::vector<Vec3> positions;
};

/// A pile of mixed bodies dropped on the ground through a trigger zone, with a kinematic
/// sweeper and a transform-driven wall moving through it.
RunResult runPile(std::uint32_t seed, const PhysicsWorldDesc& desc = {}) {
    // Declared outside the inner block because the probes hold a pointer to it. The engine and its
    // objects are destroyed at that block's end, and the journal must still exist then.
    Journal j;
    RunResult out;
    {
        Engine engine(seed);
        PhysicsWorld::install(engine, desc);
        auto probe = [&](GameObject& o) {
            auto& p = o.addComponent<Probe>();
            p.journal = &j;
            p.label = o.name();
        };
        GameObject& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {30, 1, 30};
        probe(ground);
        GameObject& zone = engine.createObject("Zone");
        zone.setPosition({0, 2, 0});
        auto& zc = zone.addComponent<BoxCollider>();
        zc.size = {6, 1, 6};
        zc.isTrigger = true;
        probe(zone);
        // One generator, seeded from the argument, feeds every random draw below, so two runs with
        // the same seed place and turn the bodies alike.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> spread(-2.5f, 2.5f);
        std::vector<GameObject*> bodies;
        for (int i = 0; i < 30; ++i) {
            GameObject& o = engine.createObject("P" + std::to_string(i));
            // Braces evaluate left to right, so x is drawn before z in a fixed order. Heights rise
            // by 0.7 per body, from 4 to 24.3 for the last, so the pile starts above the zone,
            // whose top is at 2.5.
            o.setPosition({spread(rng), 4.0f + i * 0.7f, spread(rng)});
            o.setEulerAngles({spread(rng) * 20, spread(rng) * 20, 0});
            switch (i % 3) {
                case 0:
                    o.addComponent<BoxCollider>().size = {0.8f, 0.5f, 0.6f};
                    break;
                case 1:
                    o.addComponent<SphereCollider>().radius = 0.4f;
                    break;
                default:
                    // Reached for i = 2, 5, 8 and so on, which alternate between even and odd, so
                    // the capsules alternate between direction 0 and direction 2.
                    o.addComponent<CapsuleCollider>().direction = i % 2 == 0 ? 0 : 2;
                    break;
            }
            o.addComponent<RigidBody>().mass = 1.0f + static_cast<float>(i % 4);
            probe(o);
            bodies.push_back(&o);
        }
        GameObject& sweeper = engine.createObject("Sweeper");
        sweeper.setPosition({-8, 0.5f, 0});
        sweeper.addComponent<BoxCollider>().size = {1, 1, 8};
        sweeper.addComponent<RigidBody>().isKinematic = true;
        probe(sweeper);
        GameObject& wall = engine.createObject("Wall");
        wall.setPosition({0, 0.5f, -8});
        wall.addComponent<BoxCollider>().size = {8, 1, 1};
        probe(wall);
        for (int s = 0; s < 150; ++s) {
            // Steps 61 to 149 make 89 moves of 0.08, or 7.12 in total: the sweeper goes from x =
            // -8 to -0.88 and the wall from z = -8 to -0.88.
            if (s > 60) {
                sweeper.translate({0.08f, 0, 0});
                wall.translate({0, 0, 0.08f});
            }
            if (s == 90)
                bodies[5]->getComponent<RigidBody>()->addExplosionForce(30, {0, 0, 0}, 10, 2);
            // The object's pointer stays in the list but must not be followed after this; the
            // positions below are read from the engine's roots instead.
            if (s == 100) engine.remove(*bodies[7]);
            engine.tick(0.02f);
        }
        // The hash and the positions have to be read while the engine is alive. The events can
        // wait, since the journal outlives it.
        out.hash = engine.stateHash();
        for (GameObject* o : engine.roots()) out.positions.push_back(o->position());
    }
    out.events = j.lines;
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameEventsAndState) {
    log::setStderrEnabled(false);
    const RunResult a = runPile(7);
    const RunResult b = runPile(7);
    // Two empty logs would compare equal as well, so the size is checked first.
    EXPECT_GT(a.events.size(), 200u) << "the pile should produce plenty of events";
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.hash, b.hash);
    // A length mismatch ends the test here, because the loop indexes both lists. Positions are
    // compared exactly, with no tolerance for drift between the runs.
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) EXPECT_EQ(a.positions[i], b.positions[i]);
    log::setStderrEnabled(true);
}

// Bullet takes what does not fit its pools from the heap: a world with pools far smaller than
// the pile's touching pairs simulates exactly what one with the default pools does.
TEST(PhysicsDeterminism, PoolSizesChangeNothingSimulated) {
    log::setStderrEnabled(false);
    const RunResult full = runPile(7);
    PhysicsWorldDesc tiny;
    tiny.manifoldPoolSize = 1;
    tiny.algorithmPoolSize = 1;
    // The seed is the same as above, which leaves the pool sizes as the one difference between the
    // runs.
    const RunResult small = runPile(7, tiny);
    EXPECT_EQ(full.events, small.events);
    EXPECT_EQ(full.hash, small.hash);
    ASSERT_EQ(full.positions.size(), small.positions.size());
    for (std::size_t i = 0; i < full.positions.size(); ++i)
        EXPECT_EQ(full.positions[i], small.positions[i]);
    log::setStderrEnabled(true);
}

TEST(PhysicsLateInstall, AWorldMadeLaterAdoptsActiveCollidersAndBodies) {
    Engine engine;
    GameObject& ground = engine.createObject("Ground");
    ground.addComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& ball = engine.createObject("Ball");
    ball.setPosition({0, 5, 0});
    ball.addComponent<SphereCollider>();
    ball.addComponent<RigidBody>();
    GameObject& off = engine.createObject("Off");
    off.addComponent<SphereCollider>().setEnabled(false);
    // Installed after the objects are set up, so the world has to find the existing components
    // itself.
    PhysicsWorld& world = PhysicsWorld::install(engine);
    EXPECT_EQ(&world, &PhysicsWorld::install(engine)) << "one world per engine";
    // Ground and ball count. The disabled sphere does not, and the ground has no rigid body, hence
    // a single body.
    EXPECT_EQ(world.colliderCount(), 2);
    EXPECT_EQ(world.bodyCount(), 1);
    for (int i = 0; i < 100; ++i) engine.tick(0.02f);
    // Two seconds are enough for the 4 m fall. The ball rests with its centre at 1.0: the ground's
    // top at 0.5 plus a radius of 0.5.
    EXPECT_NEAR(ball.position().y, 1.0f, 0.02f);
}

TEST_F(PhysicsTest, ComponentsAreRegisteredWithTheirSceneFields) {
    registerPhysicsComponents();
    const std::pair<const char*, Lines> expected[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"RigidBody",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation"}},
    };
    for (const auto& [name, fields] : expected) {
        const TypeInfo* t = findComponentType(name);
        ASSERT_NE(t, nullptr) << name;
        Lines got;
        for (const FieldInfo& f : t->fields) got.push_back(f.name);
        // Compares whole lists, so the order of the fields matters as well as their names.
        EXPECT_EQ(got, fields) << name;
    }
    // A component made by its factory (as scene loading does) takes part.
    GameObject& o = engine.createObject("Made");
    o.addComponent(findComponentType("SphereCollider")->create());
    EXPECT_EQ(world.overlapSphere({0, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(PhysicsTest, TemplateCopiesGetTheirOwnBodies) {
    // Built outside the engine: the template itself adds no body, which is why the count below is
    // 2 and not 3.
    auto tmpl = Engine::makeDetached("Crate");
    tmpl->addComponent<BoxCollider>().size = {1, 1, 1};
    auto& trb = tmpl->addComponent<RigidBody>();
    trb.mass = 3;
    engine.addTemplate("Crate", std::move(tmpl));
    GameObject* a = engine.instantiate(engine.templateRef("Crate"), {0, 10, 0}, Quat(1, 0, 0, 0));
    GameObject* b = engine.instantiate(engine.templateRef("Crate"), {5, 10, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(world.bodyCount(), 2);
    // Only the first copy is thrown upwards. After one step it is above 10 while the other has
    // begun to fall, so the two do not share a body.
    a->getComponent<RigidBody>()->setVelocity({0, 5, 0});
    step();
    EXPECT_GT(a->position().y, 10);
    EXPECT_LT(b->position().y, 10);
    EXPECT_EQ(b->getComponent<RigidBody>()->mass, 3);
    // Ids grow in the order the copies were made.
    EXPECT_LT(a->getComponent<Collider>()->physicsId(), b->getComponent<Collider>()->physicsId());
}

TEST_F(PhysicsTest, SceneLoadEndsContactsOfObjectsKeptAcrossLoads) {
    // This scene's loader adds nothing, so after a load just the kept objects remain.
    engine.addScene({"Level", {}, [](Engine&, SceneContent&, std::string&) { return true; }});
    engine.loadScene("Level");
    GameObject& player = spawn("Player", Kind::Kinematic, {0, 0, 0});
    spawn("Ground", Kind::Static, {0, -0.9f, 0});
    spawn("Zone", Kind::Trigger, {0, 1, 0}, 1.5f);  // clear of the ground
    engine.keepAcrossLoads(player);
    step();
    EXPECT_EQ(j.take(), (Lines{"Player:start Ground", "Ground:start Player", "Player:enter Zone",
                               "Zone:enter Player"}));
    engine.loadScene("Level");
    // The load itself reports the ends, before another step runs. Ground and Zone are gone, so the
    // player's side alone is logged.
    EXPECT_EQ(j.take(), (Lines{"Player:end Ground", "Player:leave Zone"}));
    // Further steps must not report the same endings a second time.
    step(2);
    EXPECT_TRUE(j.take().empty());
    EXPECT_EQ(world.colliderCount(), 1);
}

}  // namespace
}  // namespace jb::test
