// Bodies: one fixed step per physics step, force modes, explosion falloff, kinematic and
// transform-driven motion, run-time field changes and refused bad input.

#include <cmath>
#include <limits>

#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

// Must equal the 0.02 that the fixture's step() passes to engine.tick, because the expected speeds
// and distances below are computed from it.
constexpr float kDt = 0.02f;
// Magnitude of the world's default gravity, which points along -y. The refused-values test at the
// end checks the same default, (0, -9.81, 0).
constexpr float kG = 9.81f;

// Keeps the order and any duplicates of the query result, so comparing the names also checks which
// collider comes first.
std::vector<std::string> namesOf(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    return out;
}

TEST_F(PhysicsTest, EachPhysicsStepIsOneFixedStepOfTheSimulation) {
    GameObject& ball = spawn("Ball", Kind::Dynamic, {0, 100, 0}, 0.5f, true, true);
    auto& rb = *ball.getComponent<RigidBody>();
    // Semi-implicit Euler with one 0.02 s step per physics step: v = -g n dt and
    // y = y0 - g dt^2 n (n + 1) / 2. Sub-stepping at another rate would miss these.
    int done = 0;
    // The counts are totals, so each round steps only the difference: 1, then 9, then 40. At n =
    // 10 the speed is -9.81 * 10 * 0.02 = -1.962 and the height is 100 - 9.81 * 0.0004 * 55 =
    // 99.784.
    for (int n : {1, 10, 50}) {
        step(n - done);
        done = n;
        SCOPED_TRACE(n);
        EXPECT_NEAR(rb.velocity().y, -kG * n * kDt, 1e-4);
        EXPECT_NEAR(ball.position().y, 100 - kG * kDt * kDt * n * (n + 1) / 2, 1e-3);
    }
    EXPECT_EQ(ball.position().x, 0);
}

// Impulse and VelocityChange show in velocity() as soon as the call returns, while Force and
// Acceleration wait for the step. Only Force and Impulse divide by mass: with mass 2 and a push of
// 10, Force gives 10 / 2 * 0.02 = 0.1, Acceleration 0.2, Impulse 5 and VelocityChange 10.
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float immediate;  // velocity x right after the call
        float afterStep;  // and after one step
    };
    // Mass 2, vector (10, 0, 0).
    const Case cases[] = {
        {ForceMode::Force, 0, 10.0f / 2 * kDt},
        {ForceMode::Acceleration, 0, 10.0f * kDt},
        {ForceMode::Impulse, 5, 5},
        {ForceMode::VelocityChange, 10, 10},
    };
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 4; ++i) {
        GameObject& o = spawn("B" + std::to_string(i), Kind::Dynamic, {0, 0, 10.0f * i});
        RigidBody* rb = o.getComponent<RigidBody>();
        // The mass is written just before the push with no step between, so the immediate 5 of the
        // Impulse case also shows that the call uses the new mass at once.
        rb->mass = 2;
        rb->addForce({10, 0, 0}, cases[i].mode);
        bodies.push_back(rb);
        EXPECT_FLOAT_EQ(rb->velocity().x, cases[i].immediate) << i;
    }
    step();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].afterStep, 1e-5) << i;
    // A force that stayed applied would bring the first body to 0.2 here; it has to stay at 0.1.
    step();  // forces last one step only
    EXPECT_NEAR(bodies[0]->velocity().x, cases[0].afterStep, 1e-5);

    GameObject& k = spawn("K", Kind::Kinematic, {0, 0, 50});
    k.getComponent<RigidBody>()->addForce({10, 0, 0}, ForceMode::VelocityChange);
    step();
    EXPECT_EQ(k.position(), Vec3(0, 0, 50)) << "forces do not move kinematic bodies";
}

// The strength depends on the distance to the real centre, but the direction is taken from a point
// upforce below it. For the body at (1, 0, 0) the strength is 20 * (1 - 1/20) = 19 and the
// direction is (1, 10, 0) normalised, so the velocity is about (1.9, 18.9, 0): mostly upwards.
TEST_F(PhysicsTest, ExplosionFallsOffLinearlyAndLiftsFromBelowTheCentre) {
    struct Case {
        Vec3 pos;
        float mass;
        ForceMode mode;
        float upforce;
    };
    const float power = 20, radius = 20;
    const Vec3 centre(0, 0, 0);
    const Case cases[] = {
        {{1, 0, 0}, 1, ForceMode::Impulse, 10},
        {{5, 0, 0}, 1, ForceMode::Impulse, 10},
        {{10, 0, 0}, 1, ForceMode::Impulse, 10},
        {{15, 0, 0}, 1, ForceMode::Impulse, 10},
        {{0, 0, -10}, 2, ForceMode::Impulse, 10},  // impulse: halved by mass 2
        {{0, 0, -10}, 2, ForceMode::VelocityChange, 10},
        {{10, 0, 0}, 1, ForceMode::Impulse, 0},   // no lift: straight away from the centre
        {{20, 0, 0}, 1, ForceMode::Impulse, 10},  // at the radius: nothing
        {{30, 0, 0}, 1, ForceMode::Impulse, 10},  // beyond: nothing
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        GameObject& o = spawn("E" + std::to_string(i++), Kind::Dynamic, c.pos);
        RigidBody& rb = *o.getComponent<RigidBody>();
        rb.mass = c.mass;
        rb.addExplosionForce(power, centre, radius, c.upforce, c.mode);
        const float d = glm::length(c.pos - centre);
        // Without the cut-off the formula would turn negative beyond the radius and pull bodies
        // in: at 30 m it would give 20 * (1 - 1.5) = -10.
        const float strength = d >= radius ? 0 : power * (1 - d / radius);
        const Vec3 dir = glm::normalize(c.pos - (centre - Vec3(0, c.upforce, 0)));
        // VelocityChange ignores mass, so the two cases at (0, 0, -10) differ by a factor of two:
        // about (0, 3.54, -3.54) for the impulse and (0, 7.07, -7.07) for the velocity change.
        const float m = c.mode == ForceMode::VelocityChange ? 1 : c.mass;
        const Vec3 expected = dir * strength / m;
        EXPECT_NEAR(glm::length(rb.velocity() - expected), 0, 1e-5)
            << rb.velocity().x << "," << rb.velocity().y << "," << rb.velocity().z;
        o.setActive(false);  // keep the bodies from meeting
    }
    // The falloff itself: 19 at 1 m, 15 at 5 m, 10 at 10 m, 5 at 15 m.
    GameObject& probeBody = spawn("Near", Kind::Dynamic, {0, 0, 1});
    RigidBody& rb = *probeBody.getComponent<RigidBody>();
    // The mode is left at its default, which must change the velocity at once for the next check
    // to hold. With no upforce the push goes straight along +z.
    rb.addExplosionForce(power, centre, radius, 0);
    EXPECT_NEAR(rb.velocity().z, 19, 1e-5);
    // And the simulation receives the change.
    step();
    EXPECT_NEAR(rb.velocity().z, 19, 1e-4);
    EXPECT_NEAR(probeBody.position().z, 1 + 19 * kDt, 1e-4);
}

// The ground's top face is at y = 0, so a ball of radius 0.5 rests at y = 0.5. The 200 steps are 4
// s, longer than Bullet's default sleeping delay of 2 s.
TEST_F(PhysicsTest, TeleportedDynamicBodyMovesAndStaysAwake) {
    GameObject& ground = spawn("Ground", Kind::Static, {0, -0.5f, 0});
    ground.getComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject& ball = spawn("Ball", Kind::Dynamic, {0, 0.55f, 0}, 0.5f, true, true);
    step(200);  // long enough for a sleeping body to fall asleep
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    j.take();
    // The jump has to end the contact in the very next step, with no lasting event first. A height
    // below 2 after that step shows that gravity still acts on the ball, which a sleeping body
    // would not feel.
    ball.setPosition({3, 2, 0});
    step();
    EXPECT_EQ(j.take(), (Lines{"Ground:end Ball", "Ball:end Ground"}));
    EXPECT_NEAR(ball.position().x, 3, 1e-4);
    EXPECT_LT(ball.position().y, 2.0f);
    // One second is enough to land: the drop of 1.5 m takes about 0.55 s.
    step(50);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball.position().x, 3, 1e-3);
    const Lines back = j.take();
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ((Lines{back[0], back[1]}), (Lines{"Ground:start Ball", "Ball:start Ground"}));
}

// The two lanes lie 10 m apart in z and differ only in the pusher: a kinematic body in one, a
// collider without a body in the other. Each pusher starts with its front face at x = 0.5 and the
// crate's near face at x = 1, so the first half metre is free travel.
TEST_F(PhysicsTest, KinematicAndTransformDrivenObjectsPushDynamicBodies) {
    GameObject& ground = spawn("Ground", Kind::Static, {0, -0.5f, 0});
    ground.getComponent<BoxCollider>()->size = {40, 1, 40};
    GameObject& crateK = spawn("CrateK", Kind::Dynamic, {1.5f, 0.5f, 0}, 1, false, true);
    GameObject& crateT = spawn("CrateT", Kind::Dynamic, {1.5f, 0.5f, 10}, 1, false, true);
    GameObject& pusher = spawn("Pusher", Kind::Kinematic, {0, 0.5f, 0});
    GameObject& wall = spawn("Wall", Kind::Static, {0, 0.5f, 10});
    step(150);  // the crates have rested long enough to fall asleep if bodies could sleep
    for (int i = 0; i < 50; ++i) {
        // The moves are small and each is followed by a step, so the pushers sweep through the gap
        // instead of jumping into the crates. 0.05 m per 0.02 s is 2.5 m/s, the speed the
        // kinematic body has to report below.
        pusher.translate({0.05f, 0, 0});
        wall.translate({0.05f, 0, 0});
        step();
    }
    // Both pushers moved 2.5 m; the crates ahead of them were shoved along.
    EXPECT_GT(crateK.position().x, 2.9f);
    EXPECT_GT(crateT.position().x, 2.9f);
    EXPECT_NEAR(pusher.position().x, 2.5f, 1e-4) << "kinematic bodies follow their transform";
    EXPECT_GT(pusher.getComponent<RigidBody>()->velocity().x, 2.4f)
        << "a kinematic body reports the velocity of its moves";
}

TEST_F(PhysicsTest, ReparentingAColliderUnderABodyMakesItPartOfTheBody) {
    GameObject& body = spawn("Body", Kind::Dynamic, {0, 10, 0}, 0.5f, true, true);
    GameObject& loose = spawn("Loose", Kind::Static, {5, 10, 0});
    step(5);
    EXPECT_EQ(loose.position().y, 10) << "a static collider stays put";
    // The world position has to survive the change of parent. The body already falls at about 0.98
    // m/s, so five more steps take both down by about 0.16 m, to roughly y = 9.84 for the loose
    // box.
    loose.setParent(&body);
    step(5);
    EXPECT_LT(loose.position().y, 9.9f) << "now it falls with the body";
    EXPECT_NEAR(loose.position().x - body.position().x, 5, 1e-3);
    EXPECT_EQ(namesOf(world.overlapSphere(loose.position(), 0.1f)), (Lines{"Loose"}));
    // Detaching also keeps the world position. The height is read after it and compared exactly,
    // since a collider without a body must not drift at all.
    loose.setParent(nullptr);
    const float y = loose.position().y;
    step(5);
    EXPECT_EQ(loose.position().y, y) << "static again once detached";
}

// The fields are plain members written directly, so a new value reaches the simulation only when
// the next step picks it up. The stages build on each other: drag, mass and the frozen rotation
// carry over into the later ones.
TEST_F(PhysicsTest, FieldChangesTakeEffectAtTheNextStep) {
    GameObject& o = spawn("Body", Kind::Kinematic, {0, 50, 0}, 0.5f, true, true);
    RigidBody& rb = *o.getComponent<RigidBody>();
    step(5);
    EXPECT_EQ(o.position().y, 50) << "kinematic: held";
    // One step of gravity gives exactly -0.1962, which also shows that the five kinematic steps
    // before it stored up no speed.
    rb.isKinematic = false;
    step();
    EXPECT_NEAR(rb.velocity().y, -kG * kDt, 1e-5) << "dynamic: falls";
    rb.useGravity = false;
    rb.setVelocity({0, 0, 0});
    step(3);
    EXPECT_EQ(rb.velocity(), Vec3(0));
    rb.drag = 1;
    rb.setVelocity({10, 0, 0});
    step(50);  // one second: the speed falls by e^-1
    EXPECT_NEAR(rb.velocity().x, 10 * std::exp(-1.0f), 0.05f);
    rb.freezeRotation = true;
    rb.setAngularVelocity({0, 5, 0});
    step();
    EXPECT_EQ(rb.angularVelocity(), Vec3(0));
    rb.isKinematic = true;
    const Vec3 held = o.position();
    rb.setVelocity({0, 10, 0});
    step(3);
    EXPECT_EQ(o.position(), held) << "back to kinematic: velocities no longer move it";
    rb.mass = 4;
    rb.isKinematic = false;
    // Clears the (0, 10, 0) set while the body was kinematic. The impulse then gives 8 / 4 = 2,
    // and one step of drag 1 leaves 2 * e^-0.02 = 1.9604; the tight tolerance would reject a
    // linear factor of 0.98, which gives 1.96.
    rb.setVelocity({0, 0, 0});
    rb.addForce({8, 0, 0}, ForceMode::Impulse);
    step();
    EXPECT_NEAR(rb.velocity().x, 2 * std::exp(-0.02f), 1e-4) << "new mass, drag still 1";
    // Resizing a collider resizes the shape: the ball now reaches the ground it missed.
    GameObject& ground = spawn("Ground", Kind::Static, {0, -10, 0}, 1);
    rb.useGravity = false;
    rb.drag = 0;
    // The ball's underside is at -8.5 and the ground's top at -9.5, a gap of 1 m. With radius 2
    // the underside reaches -10, half a metre into the ground.
    o.setPosition({0, -8, 0});
    rb.setVelocity({0, 0, 0});
    step();
    EXPECT_TRUE(j.take().empty());
    o.getComponent<SphereCollider>()->radius = 2;
    step();
    EXPECT_EQ(j.take(), (Lines{"Body:start Ground", "Ground:start Body"}));
    (void)ground;
}

// Bad input is caught at two points. Method calls refuse it at once and log one error each, which
// gives the six lines; plain fields can only be checked at the step, which puts the last valid
// value back.
TEST_F(PhysicsTest, BadValuesAreRefusedAndLoseNothing) {
    LogCapture logs;
    GameObject& o = spawn("Body", Kind::Dynamic, {0, 0, 0}, 0.5f, true);
    RigidBody& rb = *o.getComponent<RigidBody>();
    rb.setVelocity({1, 2, 3});
    step();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // Starts the count afresh for each bad value, so that the exact count of six below holds
        // in every round.
        logs.clear();
        rb.setVelocity(Vec3(bad));
        rb.setAngularVelocity({0, bad, 0});
        rb.addForce({bad, 0, 0}, ForceMode::Impulse);
        rb.addExplosionForce(bad, {0, 0, 0}, 10);
        rb.addExplosionForce(10, {0, bad, 0}, 10);
        rb.addExplosionForce(10, {0, 0, 0}, bad);
        EXPECT_EQ(rb.velocity(), Vec3(1, 2, 3));
        EXPECT_EQ(logs.lines().size(), 6u);
        rb.mass = bad;
        rb.drag = bad;
        o.getComponent<SphereCollider>()->radius = bad;
        world.setGravity(Vec3(bad));
        step();
        EXPECT_EQ(rb.mass, 1);
        EXPECT_EQ(rb.drag, 0);
        EXPECT_EQ(o.getComponent<SphereCollider>()->radius, 0.5f);
        EXPECT_EQ(world.gravity(), Vec3(0, -9.81f, 0));
        EXPECT_NEAR(glm::length(rb.velocity() - Vec3(1, 2, 3)), 0, 1e-5);
        EXPECT_TRUE(isFinite(o.position()));
        EXPECT_GE(logs.lines().size(), 10u);
        for (const auto& l : logs.lines()) EXPECT_EQ(l.level, LogLevel::Error) << l.text;
    }
    logs.clear();
    // Finite but negative values are refused in the same way, and the fields fall back to the last
    // valid ones, 1 and 0.5.
    rb.mass = -1;
    o.getComponent<SphereCollider>()->radius = -2;
    step();
    EXPECT_TRUE(logs.contains(LogLevel::Error, "RigidBody on Body: invalid mass refused; kept 1"));
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "SphereCollider on Body: invalid size, radius, height, direction or "
                              "centre refused; kept the last valid values"));
    EXPECT_EQ(rb.mass, 1);
    EXPECT_EQ(o.getComponent<SphereCollider>()->radius, 0.5f);
    EXPECT_TRUE(world.overlapSphere(Vec3(std::numeric_limits<float>::quiet_NaN()), 1).empty());
}

}  // namespace
}  // namespace jb::test
