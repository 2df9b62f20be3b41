// Waypoint movers: following chains and loops, when each mover takes a waypoint's next point,
// the noticing distances, speeds, run parameter and scream, and the set-up without a creature.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/world/BoatAiScript.h"
#include "game/world/CarAiScript.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/SwimingManScript.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

enum class Kind { Walker, Swimmer, Boat, Car };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Walker:
            return "MoveAiPointsScript";
        case Kind::Swimmer:
            return "SwimingManScript";
        case Kind::Boat:
            return "BoatAiScript";
        case Kind::Car:
            return "CarAiScript";
    }
    return "?";
}

/// Uniform access to the four movers' shared fields.
struct Mover {
    Kind kind;
    Component* c;
    Ref<GameObject>& target() const {
        switch (kind) {
            case Kind::Walker:
                return static_cast<MoveAiPointsScript*>(c)->target;
            case Kind::Swimmer:
                return static_cast<SwimingManScript*>(c)->target;
            case Kind::Boat:
                return static_cast<BoatAiScript*>(c)->target;
            case Kind::Car:
                break;
        }
        return static_cast<CarAiScript*>(c)->target;
    }
    float speed() const {
        switch (kind) {
            case Kind::Walker:
                return static_cast<MoveAiPointsScript*>(c)->speed;
            case Kind::Swimmer:
                return static_cast<SwimingManScript*>(c)->speed;
            case Kind::Boat:
                return static_cast<BoatAiScript*>(c)->speed;
            case Kind::Car:
                break;
        }
        return static_cast<CarAiScript*>(c)->speed;
    }
};

/// Adds the mover of a kind (scream clip "scream") to an object.
Mover addMover(GameObject& o, Kind kind) {
    switch (kind) {
        case Kind::Walker: {
            auto& s = o.addComponent<MoveAiPointsScript>();
            s.ScreamVoice = "scream";
            return {kind, &s};
        }
        case Kind::Swimmer: {
            auto& s = o.addComponent<SwimingManScript>();
            s.ScreamVoice = "scream";
            return {kind, &s};
        }
        case Kind::Boat: {
            auto& s = o.addComponent<BoatAiScript>();
            s.ScreamVoice = "scream";
            return {kind, &s};
        }
        case Kind::Car:
            break;
    }
    return {kind, &o.addComponent<CarAiScript>()};
}

using MoverTest = WorldFixture;

const std::vector<Kind> kAllKinds{Kind::Walker, Kind::Swimmer, Kind::Boat, Kind::Car};

TEST_F(MoverTest, EveryMoverFollowsAClosedLoopInOrderWithoutOvershooting) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        GameApp fresh(testOptions());
        // A square loop A -> B -> C -> D -> A, 10 units a side; the mover starts 5 units
        // before A. A creature far away lets the swimmer's start pick the first waypoint (A).
        Engine& en = fresh.engine();
        auto mk = [&](const char* n, Vec3 p) -> GameObject& {
            GameObject& w = en.createObject(n);
            w.setTag("AiPoint");
            w.setPosition(p);
            auto& z = w.addComponent<SphereCollider>();
            z.isTrigger = true;
            z.radius = 0.5f;
            w.addComponent<NextAiPointAssign>();
            return w;
        };
        GameObject& a = mk("A", {0, 0, 0});
        GameObject& b = mk("B", {10, 0, 0});
        GameObject& c = mk("C", {10, 0, 10});
        GameObject& d = mk("D", {0, 0, 10});
        link(a, b), link(b, c), link(c, d), link(d, a);
        GameObject& far = en.createObject("Dino");
        far.setTag("Player");
        far.setPosition({500, 0, 500});
        far.addComponent<StandInCreature>();

        GameObject& actor = en.createObject("Actor");
        actor.setPosition({0, 0, -5});
        actor.addComponent<BoxCollider>().size = Vec3(0.5f);
        auto& rb = actor.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        Mover m = addMover(actor, kind);
        m.target() = a.ref();
        const float speed = m.speed();

        // Half a second in: speed x 0.5 units travelled, facing A.
        for (int i = 0; i < 25; ++i) en.tick(0.02f);
        EXPECT_NEAR(glm::distance(actor.position(), Vec3(0, 0, -5)), speed * 0.5f, 1e-3f);
        EXPECT_NEAR(glm::dot(actor.forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);

        std::vector<std::string> seen{"A"};
        const int framesForLapAndAHalf = static_cast<int>((5 + 60) / speed / 0.02f);
        for (int i = 0; i < framesForLapAndAHalf; ++i) {
            en.tick(0.02f);
            GameObject* t = m.target().get();
            ASSERT_NE(t, nullptr);
            if (t->name() != seen.back()) seen.push_back(t->name());
            // Never off the square's edges (no overshoot past a corner).
            const Vec3 p = actor.position();
            EXPECT_GE(p.x, -1e-3f);
            EXPECT_LE(p.x, 10 + 1e-3f);
            EXPECT_LE(p.z, 10 + 1e-3f);
        }
        const std::vector<std::string> want{"A", "B", "C", "D", "A", "B", "C"};
        ASSERT_GE(seen.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 7), want);
    }
}

struct NoticeCase {
    Kind kind;
    float distance;
    float speed;
    bool running;
    bool screams;
};

TEST_F(MoverTest, NoticingDistanceSetsSpeedRunParameterAndScream) {
    const std::vector<NoticeCase> cases{
        {Kind::Walker, 20.0f, 8, true, true},    {Kind::Walker, 20.01f, 2, false, false},
        {Kind::Walker, 3.0f, 8, true, true},     {Kind::Swimmer, 8.0f, 3, true, true},
        {Kind::Swimmer, 8.01f, 1, false, false}, {Kind::Boat, 10.0f, 3, false, true},
        {Kind::Boat, 10.01f, 2, false, false},   {Kind::Car, 0.5f, 8, false, false},
        {Kind::Car, 100.0f, 8, false, false},
    };
    for (const NoticeCase& tc : cases) {
        SCOPED_TRACE(std::string(kindName(tc.kind)) + " at " + std::to_string(tc.distance));
        GameApp fresh(testOptions());
        Engine& en = fresh.engine();
        en.extension<AnimControllerLibrary>()->addFromText("actor", kActorController);
        en.extension<AudioSystem>()->clips().add(
            *AudioClip::fromFloat("scream", 1, 8000, std::vector<float>(8000, 0.1f)));
        // The mover stands on its goal (no waypoint zone), so its distance stays exact.
        GameObject& goal = en.createObject("Goal");
        GameObject& dino = en.createObject("Dino");
        dino.setTag("Player");
        dino.setPosition({tc.distance, 0, 0});
        dino.addComponent<StandInCreature>();
        GameObject& actor = en.createObject("Actor");
        actor.addComponent<Animator>().controller = "actor";
        auto& src = actor.addComponent<AudioSource>();
        src.playOnStart = false;
        Mover m = addMover(actor, tc.kind);
        m.target() = goal.ref();
        // The swimmer picks the first waypoint of the scene at start; there is none here.
        en.tick(0.02f);
        EXPECT_FLOAT_EQ(m.speed(), tc.speed);
        EXPECT_EQ(actor.getComponent<Animator>()->getBool("isrun"), tc.running);
        EXPECT_EQ(src.isPlaying(), tc.screams);

        // Walking away again (pedestrian and swimmer): back to the far speed and walk.
        if (tc.running) {
            dino.setPosition({500, 0, 0});
            en.tick(0.02f);
            EXPECT_FALSE(actor.getComponent<Animator>()->getBool("isrun"));
            EXPECT_LT(m.speed(), tc.speed);
        }
    }
}

TEST_F(MoverTest, WaypointSwitchOnceAtOverlapStartExceptBoatEveryStep) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        GameApp fresh(testOptions());
        Engine& en = fresh.engine();
        // The mover starts inside W's wide zone; W leads to X. No creature in the scene, so
        // the swimmer keeps the target the scene gave it.
        GameObject& x = en.createObject("X");
        x.setTag("AiPoint");
        x.setPosition({100, 0, 0});
        x.addComponent<NextAiPointAssign>();
        GameObject& w = en.createObject("W");
        w.setTag("AiPoint");
        auto& z = w.addComponent<SphereCollider>();
        z.isTrigger = true;
        z.radius = 5;
        w.addComponent<NextAiPointAssign>().nextPoint = x.ref();
        GameObject& y = en.createObject("Y");
        y.setPosition({-100, 0, 0});

        GameObject& actor = en.createObject("Actor");
        actor.addComponent<BoxCollider>();
        auto& rb = actor.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        Mover m = addMover(actor, kind);
        m.target() = w.ref();
        en.tick(0.02f);
        ASSERT_EQ(m.target().get(), &x);

        // Something else changes the target while the overlap lasts.
        m.target() = y.ref();
        for (int i = 0; i < 3; ++i) en.tick(0.02f);
        EXPECT_EQ(m.target().get(), kind == Kind::Boat ? &x : &y);
    }
}

TEST_F(MoverTest, OnlyAiPointZonesSwitchAndAnEmptyNextPointStrandsTheMover) {
    LogCapture log;
    // Z1 has the waypoint component but another tag: ignored. Z2 is tagged AiPoint without
    // the component: ignored with one warning. End has an empty nextPoint.
    GameObject& z1 = waypoint("Z1", {0, 0, 3}, 0.5f);
    z1.setTag("Untagged");
    GameObject& decoy = e.createObject("Decoy");
    link(z1, decoy);
    GameObject& z2 = e.createObject("Z2");
    z2.setTag("AiPoint");
    z2.setPosition({0, 0, 6});
    auto& zone = z2.addComponent<SphereCollider>();
    zone.isTrigger = true;
    GameObject& end = waypoint("End", {0, 0, 10}, 0.5f);

    GameObject& actor = body("Walker", "Human1", {0, 0, 0});
    auto& walker = actor.addComponent<MoveAiPointsScript>();
    walker.target = end.ref();
    GameObject& dino = creature({0, 0, 40});

    seconds(4.0f);  // 8 units at the walking speed: past Z1 and Z2
    EXPECT_EQ(walker.target.get(), &end);
    int warnings = 0;
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Warning && l.text.find("Z2") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);

    seconds(2.0f);  // reaches End: its empty nextPoint leaves the walker without a target
    EXPECT_FALSE(walker.target);
    const Vec3 stoppedAt = actor.position();
    dino.setPosition(actor.position() + Vec3(1, 0, 0));
    seconds(1.0f);
    EXPECT_EQ(actor.position(), stoppedAt);
    EXPECT_FLOAT_EQ(walker.speed, 2);  // no longer reacts to the creature
}

TEST_F(MoverTest, StartFindsTheCreatureControllerAndSwimmerTakesFirstWaypointOnlyWithOne) {
    struct Case {
        bool withCreature;
        const char* swimmerTarget;
        /// A "Player"-tagged object without a creature controller is not the creature.
        bool tagOnly = false;
    };
    for (const Case tc :
         {Case{true, "First"}, Case{false, "Second"}, Case{false, "Second", true}}) {
        SCOPED_TRACE(tc.withCreature ? "creature" : tc.tagOnly ? "tag only" : "no creature");
        GameApp fresh(testOptions());
        Engine& en = fresh.engine();
        GameObject& first = en.createObject("First");
        first.addComponent<NextAiPointAssign>();
        GameObject& second = en.createObject("Second");
        second.setPosition({0, 0, 50});
        second.addComponent<NextAiPointAssign>();
        GameObject* dino = nullptr;
        if (tc.withCreature || tc.tagOnly) {
            GameObject& d = en.createObject("Dino");
            d.setTag("Player");
            d.setPosition({0, 0, -2});
            if (tc.withCreature) {
                d.addComponent<StandInCreature>();
                dino = &d;
            }
        }
        GameObject& s = en.createObject("Swimmer");
        auto& swimmer = s.addComponent<SwimingManScript>();
        swimmer.target = second.ref();
        GameObject& p = en.createObject("Walker");
        auto& walker = p.addComponent<MoveAiPointsScript>();
        walker.target = second.ref();
        GameObject& b = en.createObject("Boat");
        auto& boat = b.addComponent<BoatAiScript>();
        boat.target = second.ref();
        en.tick(0.02f);

        EXPECT_EQ(swimmer.target->name(), tc.swimmerTarget);
        EXPECT_EQ(walker.Dinosaur.get(), dino);
        EXPECT_EQ(swimmer.crocodile.get(), dino);
        EXPECT_EQ(boat.crocodile.get(), dino);
        // Without a creature the movers walk on but never notice anything.
        EXPECT_FLOAT_EQ(walker.speed, tc.withCreature ? 8.0f : 2.0f);
    }
}

}  // namespace
}  // namespace jb::game::test
