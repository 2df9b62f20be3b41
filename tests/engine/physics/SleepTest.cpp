// Sleep: resting bodies fall asleep, keep their contacts, and wake when something can move them
// (a moving wall or kinematic body, a velocity change, an explosion, a removed support).

#include "tests/engine/physics/PhysicsFixture.h"

namespace jb::test {
namespace {

// Builds small scenes, steps them until a crate is asleep, then disturbs the crate or its
// surroundings and checks whether it sleeps on, moves or reports contacts. The helpers supply the
// ground, the crates and the wait for sleep, while the world, the engine and the event journal
// come from the base fixture. Tests that read the journal empty it after the wait, so the lines
// they compare come from the steps that follow. Cases run in a loop share one world, so each
// builds its objects in a place of its own.
class SleepTest : public PhysicsTest {
protected:
    // The box is 1 thick and centred at y -0.5, which puts its top at y 0, so a crate centred at
    // 0.5 starts out resting instead of dropping.
    GameObject& ground() {
        GameObject& g = spawn("Ground", Kind::Static, {0, -0.5f, 0});
        g.getComponent<BoxCollider>()->size = {40, 1, 40};
        return g;
    }
    GameObject& crate(const std::string& name, const Vec3& pos) {
        return spawn(name, Kind::Dynamic, pos, 1, false, true);
    }
    RigidBody& body(GameObject& o) { return *o.getComponent<RigidBody>(); }
    /// Steps until the body sleeps (at most 5 s); false when it never does.
    bool sleepsWithin(GameObject& o, int steps = 250) {
        // The state is checked before each step, so a body already asleep costs no step; the check
        // after the loop catches one that fell asleep in the last step.
        for (int i = 0; i < steps && !world.isSleeping(body(o)); ++i) step();
        return world.isSleeping(body(o));
    }
};

TEST_F(SleepTest, RestingCrateSleepsAndKeepsReportingItsContact) {
    ground();
    GameObject& c = crate("Crate", {0, 0.5f, 0});
    ASSERT_TRUE(sleepsWithin(c));
    const Vec3 at = c.position();
    EXPECT_EQ(body(c).velocity(), Vec3(0));
    // Drops the events of settling, so that the next take holds those of the three steps below and
    // nothing else.
    j.take();
    step(3);
    // A sleeping pair is still reported once per step from both sides: 3 steps times 2 lines give
    // these 6, in this order.
    EXPECT_EQ(j.take(),
              (Lines{"Ground:lasting Crate", "Crate:lasting Ground", "Ground:lasting Crate",
                     "Crate:lasting Ground", "Ground:lasting Crate", "Crate:lasting Ground"}));
    // Exact equality is meant: a sleeping body must not drift even by a rounding error.
    EXPECT_EQ(c.position(), at);
    EXPECT_EQ(world.sleepingBodyCount(), 1);
}

TEST_F(SleepTest, MovingWallOrKinematicBodyPushesASleepingCrate) {
    ground();
    struct Case {
        const char* what;
        Kind kind;
    };
    for (const Case& k :
         {Case{"transform-driven wall", Kind::Static}, Case{"kinematic pusher", Kind::Kinematic}}) {
        SCOPED_TRACE(k.what);
        // The two cases run 20 apart in z, so the crate and wall left over from the first cannot
        // touch those of the second.
        const float z = k.kind == Kind::Static ? 10.0f : -10.0f;
        GameObject& c = crate(std::string("Crate") + k.what, {1.5f, 0.5f, z});
        GameObject& wall = spawn(std::string("Wall") + k.what, k.kind, {-1, 0.5f, z});
        // The wall stands clear, so nothing keeps the crate awake.
        ASSERT_TRUE(sleepsWithin(c));
        // 60 steps of 0.05 carry the wall 3 units, from x -1 to 2. That is past the crate's start
        // at 1.5, so the crate can only end beyond 2.4 if it woke and was pushed.
        for (int i = 0; i < 60; ++i) {
            wall.translate({0.05f, 0, 0});
            step();
        }
        EXPECT_GT(c.position().x, 2.4f) << "the crate ahead of the wall was shoved along";
    }
}

TEST_F(SleepTest, SweepWakesOnlyTheCrateItCrossesAmongOtherSleepers) {
    // A few sleeping bodies are looked at one by one, a crowd of them through the broad phase:
    // either way the swept crate wakes and the others sleep on.
    ground();
    struct Case {
        const char* what;
        Kind kind;
        int others;
        float z;
    };
    // Crates of earlier cases stay in the world, so the small cases come first. The totals grow 3,
    // 6, 27, 48; with a crowd in front, the later "few" cases would no longer have few bodies
    // around.
    const Case cases[] = {
        {"wall among a few", Kind::Static, 2, -16},
        {"pusher among a few", Kind::Kinematic, 2, -10},
        {"wall among a crowd", Kind::Static, 20, -2},
        {"pusher among a crowd", Kind::Kinematic, 20, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string tag = k.what;
        GameObject& c = crate("Crate " + tag, {1.5f, 0.5f, k.z});
        std::vector<GameObject*> others;
        // The row runs along x at 2 unit spacing, from -19 up to 19 for 20 crates, which just fits
        // the 40 wide ground. It lies 3 units in z beside the wall's path, out of its reach.
        for (int i = 0; i < k.others; ++i)
            others.push_back(&crate("Other " + std::to_string(i) + " " + tag,
                                    {2.0f * static_cast<float>(i) - 19, 0.5f, k.z + 3}));
        GameObject& wall = spawn("Wall " + tag, k.kind, {-1, 0.5f, k.z});
        ASSERT_TRUE(sleepsWithin(c));
        for (GameObject* o : others) ASSERT_TRUE(sleepsWithin(*o));
        // Positions are noted once all the crates sleep, since waiting for a later one steps the
        // whole world and could still move an earlier one.
        std::vector<Vec3> at;
        for (GameObject* o : others) at.push_back(o->position());
        for (int i = 0; i < 60; ++i) {
            wall.translate({0.05f, 0, 0});
            step();
        }
        EXPECT_GT(c.position().x, 2.4f) << "the swept crate was shoved along";
        for (std::size_t i = 0; i < others.size(); ++i) {
            EXPECT_TRUE(world.isSleeping(body(*others[i]))) << others[i]->name();
            EXPECT_EQ(others[i]->position(), at[i]) << others[i]->name();
        }
    }
}

TEST_F(SleepTest, VelocityChangeForceAndExplosionWakeASleepingBody) {
    ground();
    struct Case {
        const char* what;
        std::function<void(RigidBody&)> act;
    };
    const Case cases[] = {
        {"setVelocity",
         [](RigidBody& b) {
             b.setVelocity({0, 3, 0});
         }},
        {"velocity change",
         [](RigidBody& b) {
             b.addForce({0, 3, 0}, ForceMode::VelocityChange);
         }},
        {"force",
         [](RigidBody& b) {
             b.addForce({0, 600, 0});
         }},
        {"explosion",
         [](RigidBody& b) {
             // The centre lies 1 below the body's own centre, so the push points straight up and
             // the height check below can see it.
             b.addExplosionForce(10, b.gameObject().position() + Vec3(0, -1, 0), 5);
         }},
    };
    int i = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& c = crate(std::string("Crate") + k.what, {4.0f * i++ - 6, 0.5f, 0});
        ASSERT_TRUE(sleepsWithin(c));
        k.act(body(c));
        step();
        EXPECT_FALSE(world.isSleeping(body(c)));
        // One step is enough to show the rise: 3 units per second over 0.02 s is about 0.06 before
        // gravity, against the 0.01 asked for here.
        EXPECT_GT(c.position().y, 0.51f) << "the body moved up in the step after the call";
    }
}

TEST_F(SleepTest, SleepingBodyFallsWhenItsSupportGoes) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> removeSupport;
    };
    // There is no ground in this test, so the shelf is the crate's one support and nothing catches
    // it after the shelf goes.
    const Case cases[] = {
        {"support removed", [this](GameObject& s) { engine.remove(s); }},
        {"support collider disabled",
         [](GameObject& s) { s.getComponent<Collider>()->setEnabled(false); }},
        {"support moved away",
         [](GameObject& s) {
             s.setPosition({0, -50, 0});
         }},
    };
    int i = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const float x = 5.0f * i++;
        GameObject& shelf = spawn(std::string("Shelf") + k.what, Kind::Static, {x, 2, 0});
        GameObject& c = crate(std::string("Crate") + k.what, {x, 3, 0});
        ASSERT_TRUE(sleepsWithin(c));
        k.removeSupport(shelf);
        // 20 steps of 0.02 s are 0.4 s, in which the crate has to drop more than 0.5 from its rest
        // near y 3.
        step(20);
        EXPECT_LT(c.position().y, 2.5f) << "it falls";
    }
}

TEST_F(SleepTest, TriggerMovedOverASleepingCrateStillReportsEnterAndLeave) {
    ground();
    GameObject& c = crate("Crate", {0, 0.5f, 0});
    GameObject& zone = spawn("Zone", Kind::Trigger, {-5, 0.5f, 0}, 1);
    ASSERT_TRUE(sleepsWithin(c));
    j.take();
    zone.setPosition({0, 0.5f, 0});
    step();
    Lines got = j.take();
    // Searched for instead of compared as a whole list, because the crate's lasting contact with
    // the ground puts other lines in the same take.
    EXPECT_NE(std::find(got.begin(), got.end(), "Crate:enter Zone"), got.end());
    zone.setPosition({5, 0.5f, 0});
    step();
    got = j.take();
    EXPECT_NE(std::find(got.begin(), got.end(), "Crate:leave Zone"), got.end());
}

}  // namespace
}  // namespace jb::test
