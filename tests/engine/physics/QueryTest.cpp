// Sphere-overlap, ray and sphere-sweep queries: order, distance filter, triggers, layers, what is
// left out, and that they see transforms moved since the last step.

#include <functional>

#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

// Keeps the query's order and its duplicates, so the tests can check both: an object with two
// colliders in range appears twice.
std::vector<std::string> namesOf(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    return out;
}

// No step runs before the first query, so colliders must be found as soon as they are added. C1 is
// expected first although its near face is 3.5 from the origin and C4's is 0.5.
TEST_F(PhysicsTest, OverlapSphereReturnsCollidersInCreationOrder) {
    // Made in an order that matches neither distance nor position.
    spawn("C1", Kind::Static, {4, 0, 0});
    spawn("C2", Kind::Dynamic, {-2, 0, 0});
    spawn("C3", Kind::Trigger, {0, 3, 0});
    spawn("C4", Kind::Kinematic, {1, 0, 0});
    spawn("Far", Kind::Static, {40, 0, 0});
    GameObject& car = spawn("Car", Kind::Dynamic, {0, 0, -3});
    // The centre is relative to the car, so this sphere sits at z -2 while the box sits at z -3.
    // Both lie within 5, hence the two "Car" entries.
    car.addComponent<SphereCollider>().center = {0, 0, 1};  // a car with two colliders
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 5)),
              (Lines{"C1", "C2", "C3", "C4", "Car", "Car"}));
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 5, QueryTriggers::Ignore)),
              (Lines{"C1", "C2", "C4", "Car", "Car"}));
    // spawn leaves gravity off, so C2 and the car stay in range and only a change of order could
    // alter the result.
    step(3);
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 5)),
              (Lines{"C1", "C2", "C3", "C4", "Car", "Car"}))
        << "the same order after steps";
}

TEST_F(PhysicsTest, OverlapSphereCountsOnlyTouchingOrPenetratingShapes) {
    // Unit boxes whose near face lies `gap` beyond a sphere of radius 1 at the origin. Gaps
    // inside Bullet's contact margin (a few centimetres) must not count.
    struct Case {
        float gap;
        bool found;
    };
    const Case cases[] = {
        {0.5f, false}, {0.03f, false}, {0.005f, false}, {-0.005f, true}, {-0.3f, true}};
    for (const Case& c : cases) {
        // Half the box's edge is added to its centre so that the near face lands at 1 + gap: for
        // gap 0.03 the centre is at 1.53 and the face at 1.03.
        GameObject& box = spawn("Box", Kind::Static, {1 + c.gap + 0.5f, 0, 0});
        // The same gap along -y for a round shape of radius 0.5. Each case therefore expects both
        // shapes or neither, never one.
        GameObject& ball = spawn("Ball", Kind::Static, {0, -(1 + c.gap + 0.5f), 0}, 0.5f, true);
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1).size(), c.found ? 2u : 0u);
        // Without this cleanup the pair from gap -0.005 would still be touching in the -0.3 case,
        // which would then count 4 instead of 2.
        engine.remove(box);
        engine.remove(ball);
        engine.flushRemovals();
    }
}

// All four boxes lie well within radius 3, so only their state can leave one out. No step runs
// anywhere here: each change must show in the very next query.
TEST_F(PhysicsTest, OverlapSphereLeavesOutDisabledInactiveAndRemovedColliders) {
    GameObject& a = spawn("A", Kind::Static, {0, 0, 0});
    GameObject& b = spawn("B", Kind::Dynamic, {1, 0, 0});
    GameObject& c = spawn("C", Kind::Static, {-1, 0, 0});
    GameObject& d = spawn("D", Kind::Static, {0, 1, 0});
    a.getComponent<Collider>()->setEnabled(false);
    b.setActive(false);
    engine.remove(*c.getComponent<Collider>());  // marked: left out before the flush
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 3)), (Lines{"D"}));
    engine.remove(d);
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 3).empty());
    // Coming back does not move a collider to the end of the order: A and B are listed as they
    // were created, while C's collider and D stay gone.
    a.getComponent<Collider>()->setEnabled(true);
    b.setActive(true);
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 3)), (Lines{"A", "B"}));
}

TEST_F(PhysicsTest, QueriesSeeTransformsAndCollidersChangedSinceTheLastStep) {
    GameObject& mover = spawn("Mover", Kind::Static, {10, 0, 0});
    GameObject& body = spawn("Body", Kind::Kinematic, {20, 0, 0});
    GameObject& falling = spawn("Falling", Kind::Dynamic, {30, 5, 0}, 0.5f, true, true);
    // 20 ticks of 0.02 make 0.4 s of falling. The probe sphere below is only 0.1 wide in radius,
    // so the query must use where the body is now, not where it was spawned.
    step(20);  // the dynamic body moved during the steps; its bounds must follow
    EXPECT_EQ(namesOf(world.overlapSphere(falling.position(), 0.1f)), (Lines{"Falling"}));
    mover.setPosition({0, 0, 0});
    // The near face of this unit box is at z 0.5, just inside the query radius of 0.6. No step
    // follows the moves, so the query itself has to pick them up.
    body.setPosition({0, 0, 1});
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 0.6f)), (Lines{"Mover", "Body"}));
    GameObject& fresh = engine.createObject("Fresh");
    // With radius 0.5 the top of the sphere is at y -0.5, within 0.6 of the origin. After the
    // scaling below the top is at -0.95.
    fresh.setPosition({0, -1, 0});
    fresh.addComponent<SphereCollider>();
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 0.6f)), (Lines{"Mover", "Body", "Fresh"}));
    fresh.setLocalScale(Vec3(0.1f));  // the sphere shrinks to radius 0.05, out of reach
    EXPECT_EQ(namesOf(world.overlapSphere({0, 0, 0}, 0.6f)), (Lines{"Mover", "Body"}));
}

// Each case pairs a point just inside the expected surface with one outside it. The probe radius
// of 0.01 is smaller than the margins left, so a wrong extent flips one of the two counts.
TEST_F(PhysicsTest, ShapesFollowTheirFieldsAndTheObjectScale) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> make;
        Vec3 inside, outside;  // probe points relative to the object
    };
    const Case cases[] = {
        {"capsule along x",
         [](GameObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             // The height spans the whole capsule, caps included, so it reaches 2 from the centre
             // along its axis but only its radius of 0.5 sideways.
             c.height = 4;
             c.direction = 0;
         },
         {1.9f, 0, 0},
         {0, 1.9f, 0}},
        {"capsule along y",
         [](GameObject& o) { o.addComponent<CapsuleCollider>().height = 4; },
         {0, 1.9f, 0},
         {1.9f, 0, 0}},
        {"short capsule is a sphere",
         [](GameObject& o) { o.addComponent<CapsuleCollider>().height = 0.2f; },
         {0, 0.45f, 0},
         {0, 0.55f, 0}},
        {"capsule radius scales with the wider side axis",
         [](GameObject& o) {
             // The capsule stands along y, so x and z are its side axes. The larger factor wins
             // and the radius becomes 0.5 * 3 = 1.5 in x as well, between the probes at 1.4 and
             // 1.6.
             o.setLocalScale({1, 1, 3});
             o.addComponent<CapsuleCollider>();
         },
         {0, 0, 1.4f},
         {1.6f, 0, 0}},
        {"sphere radius scales with the largest axis",
         [](GameObject& o) {
             // The radius becomes 0.5 * 2 = 1 in every direction; probing along the unscaled y
             // axis shows that the shape stays round.
             o.setLocalScale({2, 1, 1});
             o.addComponent<SphereCollider>();
         },
         {0, 0.95f, 0},
         {0, 1.05f, 0}},
        {"box size and centre",
         [](GameObject& o) {
             auto& b = o.addComponent<BoxCollider>();
             b.size = {1, 2, 3};
             // The depth of 3 around z 1 covers -0.5 to 2.5, so both probes sit 0.05 from a face,
             // one on each side of it.
             b.center = {0, 0, 1};
         },
         {0, 0, 2.45f},
         {0, 0, -0.55f}},
        {"box scaled and turned",
         [](GameObject& o) {
             // Scaling happens in local space before the turn: the half depth of 2 ends up along
             // world x, leaving 0.5 along world z.
             o.setLocalScale({1, 1, 4});
             o.setEulerAngles({0, 90, 0});  // local z now points along world x
             o.addComponent<BoxCollider>();
         },
         {1.95f, 0, 0},
         {0, 0, 1.95f}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases are 30 apart and stay in the world, so no probe can reach the shape of another
        // case.
        const Vec3 base(0, 0, 30.0f * i++);
        GameObject& o = engine.createObject(c.what);
        o.setPosition(base);
        c.make(o);
        EXPECT_EQ(world.overlapSphere(base + c.inside, 0.01f).size(), 1u);
        EXPECT_EQ(world.overlapSphere(base + c.outside, 0.01f).size(), 0u);
    }
}

TEST_F(PhysicsTest, RaycastFindsTheClosestHit) {
    GameObject& ground = spawn("Ground", Kind::Static, {0, -0.5f, 0});
    ground.getComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject& crate = spawn("Crate", Kind::Kinematic, {0, 1, 0});
    spawn("Zone", Kind::Trigger, {0, 4, 0});

    // The distance is in world units, not in multiples of the direction: the zone's top is at 4.5,
    // giving 10 - 4.5 = 5.5 and not 2.75.
    auto hit = world.raycast({0, 10, 0}, {0, -2, 0});  // direction need not be normalised
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Zone");
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3);

    hit = world.raycast({0, 10, 0}, {0, -1, 0}, 100, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, crate.getComponent<Collider>());
    EXPECT_EQ(hit->rigidBody, crate.getComponent<RigidBody>());
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3);
    EXPECT_NEAR(hit->distance, 8.5f, 1e-3);

    // At x 3 the ray passes beside the crate and the zone, which reach only to 0.5, and meets the
    // ground's top at y 0. That is 10 away, so the 9.9 limit below just misses it.
    hit = world.raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
    EXPECT_EQ(hit->rigidBody, nullptr);
    EXPECT_NEAR(hit->point.y, 0, 1e-3);

    EXPECT_FALSE(world.raycast({3, 10, 0}, {0, -1, 0}, 9.9f)) << "beyond maxDistance";
    EXPECT_FALSE(world.raycast({3, 10, 0}, {0, 1, 0})) << "pointing away";
    EXPECT_FALSE(world.raycast({3, 10, 0}, {0, 0, 0})) << "no direction";
}

// The roof has no body of its own: a hit names the child's collider but the body of the car above
// it. The rays are cast before any step, so the compound must already be in place for queries.
TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfACompound) {
    GameObject& car = engine.createObject("Car");
    auto& rb = car.addComponent<RigidBody>();
    rb.useGravity = false;
    car.addComponent<BoxCollider>();
    GameObject& roof = engine.createObject("Roof", &car);
    roof.setLocalPosition({0, 0, 3});
    auto& roofCol = roof.addComponent<SphereCollider>();
    auto hit = world.raycast({0, 10, 3}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &roofCol);
    EXPECT_EQ(hit->rigidBody, &rb);
    // The sphere's top is at y 0.5, hence 10 - 0.5.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
    hit = world.raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, car.getComponent<BoxCollider>());
}

// The follow camera's sweep: only the layers asked for, the nearest along the way, nothing it
// starts inside, and a world left as it was (the same poses and events with or without sweeps).
TEST_F(PhysicsTest, SphereCastFindsTheFirstShapeOnItsLayersAndChangesNothing) {
    GameObject& wall = spawn("Wall", Kind::Static, {0, 0, 10});
    wall.getComponent<BoxCollider>()->size = {10, 10, 1};
    wall.setLayer(13);
    GameObject& nearer = spawn("Nearer", Kind::Static, {0, 0, 5});  // layer 0
    GameObject& start = spawn("Start", Kind::Static, {0, 0, 0});    // the sweep begins inside
    start.setLayer(13);
    world.setLayerCollision(13, 0, false);
    // A mask has one bit per layer, so bit 13 selects the wall and the start box, and LayerMask{1}
    // further down selects layer 0.
    const LayerMask sight = LayerMask{1} << 13;

    // The wall's near face is at z 9.5, so the centre of the sphere travels 9.5 - 0.5 = 9 while
    // the hit point lies on the face. A limit of 8.5 therefore ends short of it.
    auto hit = world.sphereCast({0, 0, 0}, 0.5f, {0, 0, 2}, 30, QueryTriggers::Ignore, sight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall.getComponent<Collider>()) << "layer 0 and the start left out";
    EXPECT_NEAR(hit->distance, 9.0f, 0.05f) << "the centre stops a radius short of the face";
    EXPECT_NEAR(hit->point.z, 9.5f, 0.05f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3);
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 8.5f, QueryTriggers::Ignore, sight))
        << "short of the wall";
    hit = world.sphereCast({0, 0, -3}, 0.5f, {0, 0, 1}, 30);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, start.getComponent<Collider>()) << "every layer by default";
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, 0, {0, 0, 1}, 30)) << "no radius";
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, 30)) << "no direction";
    hit = world.raycast({0, 0, -3}, {0, 0, 1}, 30, QueryTriggers::Ignore, sight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, start.getComponent<Collider>()) << "rays take a layer mask too";
    // The start box is closer to the origin of this ray, but the mask leaves it out and the ray
    // goes on to the box on layer 0.
    hit = world.raycast({0, 0, -3}, {0, 0, 1}, 30, QueryTriggers::Ignore, LayerMask{1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, nearer.getComponent<Collider>());

    // Sweeping every step through a falling body and a kinematic mover changes no pose.
    auto run = [&](bool sweep) {
        // Both runs must begin from identical poses, so each makes its own ball and pusher and
        // removes them at the end.
        GameObject& ball = spawn("Ball", Kind::Dynamic, {0, 6, 4}, 0.5f, true, true);
        GameObject& pusher = spawn("Pusher", Kind::Kinematic, {0, 0, 4});
        std::vector<Vec3> poses;
        for (int k = 0; k < 60; ++k) {
            pusher.setPosition({0.05f * k, 0, 4});
            // The sweep covers y 0.4 to 1.6 above the pusher, whose top is at 0.5, so it crosses
            // the space the ball falls into. Its result is dropped, as only side effects matter.
            if (sweep) world.sphereCast({0, 1, -5}, 0.6f, {0, 0, 1}, 20);
            step(1);
            poses.push_back(ball.position());
        }
        // Counted before the removals, which would end the pairs of the ball and the pusher.
        const int pairs = world.touchingPairCount();
        engine.remove(ball);
        engine.remove(pusher);
        // This tick flushes the removals, so the next run does not meet the old objects.
        step(1);
        return std::make_pair(poses, pairs);
    };
    const auto plain = run(false);
    const auto swept = run(true);
    // Compared exactly, without a tolerance: even a tiny disturbance of the simulation by a sweep
    // would fail here.
    EXPECT_EQ(plain.first, swept.first);
    EXPECT_EQ(plain.second, swept.second);
}

}  // namespace
}  // namespace jb::test
