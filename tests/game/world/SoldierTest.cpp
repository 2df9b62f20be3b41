// Soldiers (damage per physics step inside the zone, stop on leaving, no creature at start,
// Gunoff), the rescue vehicle's log line per step and the dead soldier's timed removal.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/world/AmbulanceScript.h"
#include "game/world/ArmyManScript.h"
#include "game/world/Armymandeath.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

// Runs soldiers, an ambulance and a dead soldier through simulated frames and checks the health,
// flags, log lines and object lifetimes that result. The helpers build a soldier whose trigger
// zone is a child object, then read its state back through the animator's startshoot flag and the
// muzzle effect. Tests place the creature, step frames, move it and step again, because zone entry
// and exit only show once physics has run. The damage table builds its own app for each case,
// while the other tests share the fixture's engine.
class SoldierTest : public WorldFixture {
protected:
    /// A soldier at pos with a child trigger zone of the given radius, a gun and an inactive
    /// muzzle effect.
    ArmyManScript& soldier(const std::string& name, Vec3 pos, float zoneRadius = 5) {
        GameObject& s = body(name, "ArmyMan", pos);
        GameObject& zone = s.addChild("ShootZone");
        auto& z = zone.addComponent<SphereCollider>();
        z.isTrigger = true;
        z.radius = zoneRadius;
        GameObject& gun = s.addChild("Gun");
        GameObject& fx = s.addChild("FireEffect");
        fx.setActive(false);
        auto& script = s.addComponent<ArmyManScript>();
        script.Gun = gun.ref();
        script.fireeffect = fx.ref();
        return script;
    }
    static bool shooting(ArmyManScript& s) {
        return s.gameObject().getComponent<Animator>()->getBool("startshoot");
    }
    static bool effectOn(ArmyManScript& s) { return s.fireeffect->activeSelf(); }
};

// The loss adds up per zone and per step: over 25 steps one zone takes 25 * 0.2 = 5 and leaves 95,
// two zones take 10 and leave 90.
TEST_F(SoldierTest, DamageIsOneShotPerPhysicsStepPerZoneHoldingTheCreature) {
    struct Case {
        const char* what;
        int soldiers;     // overlapping zones around the origin
        Vec3 bodyAt;      // where the body stands
        const char* tag;  // its tag
        float perStep;    // expected health lost per physics step
    };
    const std::vector<Case> cases{
        {"creature inside one zone", 1, {2, 0, 0}, "Player", 0.2f},
        {"creature inside two zones", 2, {2, 0, 0}, "Player", 0.4f},
        {"creature outside", 1, {20, 0, 0}, "Player", 0},
        {"a person inside", 1, {2, 0, 0}, "Human1", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new app per case starts health at 100 again and keeps one case's soldiers from
        // shooting in the next.
        GameApp fresh(testOptions());
        Engine& en = fresh.engine();
        en.extension<AnimControllerLibrary>()->addFromText("actor", kActorController);
        GameObject& gm = en.createObject("GameManager");
        gm.addComponent<GameManager>();
        GameObject& dino = en.createObject("Dino");
        dino.setTag(tc.tag);
        dino.setPosition(tc.bodyAt);
        if (std::string(tc.tag) == "Player") dino.addComponent<StandInCreature>();
        dino.addComponent<CapsuleCollider>();
        auto& rb = dino.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        if (std::string(tc.tag) != "Player") {
            // A soldier with no creature at its start never shoots, so without this distant one
            // the person case would lose no health whatever the tag check did.
            GameObject& far = en.createObject("FarDino");  // a creature for the set-up
            far.setTag("Player");
            far.setPosition({500, 0, 0});
            far.addComponent<StandInCreature>();
        }
        for (int i = 0; i < tc.soldiers; ++i) {
            GameObject& s = en.createObject("Soldier" + std::to_string(i));
            s.setTag("ArmyMan");
            // Soldiers stand one unit apart along z, so a body at x = 2 is 2 and about 2.24 units
            // from the two centres, well inside both radius 5 zones.
            s.setPosition({0, 0, static_cast<float>(i)});
            s.addComponent<BoxCollider>();
            auto& srb = s.addComponent<RigidBody>();
            srb.isKinematic = true;
            srb.useGravity = false;
            s.addComponent<Animator>().controller = "actor";
            auto& z = s.addChild("ShootZone").addComponent<SphereCollider>();
            z.isTrigger = true;
            z.radius = 5;
            s.addComponent<ArmyManScript>();
        }
        const std::int64_t steps0 = en.clock().physicsStepCount();
        for (int i = 0; i < 25; ++i) en.tick(0.02f);
        const auto steps = static_cast<float>(en.clock().physicsStepCount() - steps0);
        // The expected loss is scaled by the step count, so the case is only meaningful if each
        // 0.02 s tick ran one physics step.
        ASSERT_EQ(steps, 25);
        EXPECT_NEAR(GameManager::health(en), 100 - tc.perStep * steps, 1e-3f);
    }
}

TEST_F(SoldierTest, LeavingStopsInTheSameStepAndReenteringResumes) {
    levelController();
    GameObject& dino = creature({2, 0, 0});
    ArmyManScript& s = soldier("Soldier", {0, 0, 0});

    frames(5);
    EXPECT_NEAR(health(), 100 - 5 * 0.2f, 1e-4f);
    EXPECT_TRUE(shooting(s));
    EXPECT_TRUE(effectOn(s));
    EXPECT_EQ(s.player.get(), &dino);
    EXPECT_NEAR(glm::dot(s.gameObject().forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);  // aims at it

    // 30 units away is far outside the radius 5 zone, and a single frame must be enough to clear
    // both the flag and the effect.
    dino.setPosition({30, 0, 0});
    frames(1);
    EXPECT_FALSE(shooting(s));
    EXPECT_FALSE(effectOn(s));
    const float afterLeaving = health();
    EXPECT_NEAR(afterLeaving, 100 - 5 * 0.2f, 1e-4f);  // the leaving step costs nothing
    frames(10);
    EXPECT_FLOAT_EQ(health(), afterLeaving);

    dino.setPosition({0, 0, 3});
    frames(3);
    EXPECT_TRUE(shooting(s));
    EXPECT_TRUE(effectOn(s));
    // All three frames count, including the one of re-entry: 99 - 0.6 = 98.4.
    EXPECT_NEAR(health(), afterLeaving - 3 * 0.2f, 1e-4f);
}

TEST_F(SoldierTest, WithoutACreatureAtStartTheSoldierNeverShoots) {
    levelController();
    ArmyManScript& s = soldier("Soldier", {0, 0, 0});
    frames(2);
    EXPECT_FALSE(s.player);
    // One unit away is inside the zone, so a soldier that looked for its creature again would take
    // 10 * 0.2 = 2 health here.
    creature({1, 0, 0});  // arrives after the soldier's start
    frames(10);
    EXPECT_FLOAT_EQ(health(), 100);
    EXPECT_FALSE(effectOn(s));
}

TEST_F(SoldierTest, GunoffHidesTheGunAlsoAsABoundOperation) {
    ArmyManScript& s = soldier("Soldier", {0, 0, 0});
    frames(1);
    EXPECT_TRUE(s.Gun->activeSelf());
    // The call goes by the method's name as a string, so renaming Gunoff has to keep this bound
    // name in step.
    EXPECT_TRUE(s.type().invoke(s, "Gunoff"));
    EXPECT_FALSE(s.Gun->activeSelf());
}

TEST_F(SoldierTest, AmbulanceLogsOncePerEntryIntoAPickArea) {
    LogCapture log;
    GameObject& van = body("Ambulance", "Untagged", {0, 0, 0});
    auto& zone = van.addComponent<SphereCollider>();
    zone.isTrigger = true;
    zone.radius = 3;
    van.addComponent<AmbulanceScript>();
    GameObject& pick = e.createObject("PickArea");
    pick.setTag("PickingPoint");
    pick.setPosition({1, 0, 0});
    pick.addComponent<BoxCollider>();
    // In reach but without the PickingPoint tag, so it would raise the count if the tag were
    // ignored.
    GameObject& other = e.createObject("Bystander");
    other.setPosition({-1, 0, 0});
    other.addComponent<BoxCollider>();

    auto count = [&] {
        int n = 0;
        // Each exact match adds 1, so a changed wording of the message makes the count 0.
        for (const LogLine& l : log.lines()) n += l.text == "Ambulance Enter Pick Area";
        return n;
    };
    frames(7);
    EXPECT_EQ(count(), 1) << "not one line per physics step";
    pick.setPosition({40, 0, 0});
    frames(5);
    EXPECT_EQ(count(), 1);
    pick.setPosition({1, 0, 0});
    frames(3);
    EXPECT_EQ(count(), 2) << "a new entry is logged again";
}

TEST_F(SoldierTest, DeadSoldierPlaysDeathSoundOnFirstActivationAndGoesAfterTenSeconds) {
    GameObject& dead = e.createObject("DeadSoldier");
    dead.setActive(false);
    GameObject& sound = dead.addChild("DeathSound");
    sound.setActive(false);
    dead.addComponent<Armymandeath>().DeathSound = sound.ref();
    frames(50);  // nothing happens while it was never active
    EXPECT_FALSE(sound.activeSelf());

    // The handle turns false once the object is removed, whereas the plain reference must not be
    // used after that.
    Ref<GameObject> ref = dead.ref();
    dead.setActive(true);
    // No frame runs in between, so the sound has to start within the activation itself.
    EXPECT_TRUE(sound.activeSelf());
    // A second activation does not push the removal back.
    seconds(5);
    dead.setActive(false);
    dead.setActive(true);
    // 5 + 4.9 = 9.9 s is just short of the removal and the next 0.2 s passes 10; a timer restarted
    // at the second activation would last until 15 s.
    seconds(4.9f);
    ASSERT_TRUE(ref);
    seconds(0.2f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace jb::game::test
