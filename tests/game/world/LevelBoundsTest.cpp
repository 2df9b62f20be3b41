// The map's edge: the creature is held inside its rectangle after the frame steps, and the
// level's bodies that leave the map (past the edge margin, below the floor) are removed while
// the ones on the map stay.

#include <gtest/gtest.h>

#include <string>

#include "game/world/LevelBounds.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

class LevelBoundsTest : public WorldFixture {
protected:
    /// A level group with its edge at centre (10, 0, -5), the creature's area 20 x 30 half
    /// sizes, 5 units of margin for bodies and a floor 4 units down.
    GameObject& level = e.createObject("Level");
    LevelBounds* bounds = nullptr;

    void makeBounds() {
        GameObject& b = e.createObject("Bounds", &level);
        b.setPosition(Vec3(10, 0, -5));
        bounds = &b.addComponent<LevelBounds>();
        bounds->halfSize = Vec2(20, 30);
        bounds->edgeMargin = 5;
        bounds->fallDepth = 4;
        bounds->level = level.ref();
    }

    GameObject& kinematicIn(const std::string& name, GameObject& parent, Vec3 pos) {
        GameObject& o = e.createObject(name, &parent);
        o.setPosition(pos);
        o.addComponent<BoxCollider>().size = Vec3(0.5f);
        auto& rb = o.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        return o;
    }
};

TEST_F(LevelBoundsTest, HoldsTheCreatureInsideItsRectangleAndKeepsItsHeight) {
    GameObject& dino = creature(Vec3(10, 0, -5));
    makeBounds();
    struct Case {
        Vec3 from;
        Vec3 expected;
    };
    // x in [-10, 30], z in [-35, 25].
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},          // inside: untouched
        {{30, 0, 25}, {30, 0, 25}},      // on the corner: untouched
        {{45, 0, 0}, {30, 0, 0}},        // past +x
        {{-30, 2, 10}, {-10, 2, 10}},    // past -x, height kept
        {{5, 0, 90}, {5, 0, 25}},        // past +z
        {{5, -1, -80}, {5, -1, -35}},    // past -z
        {{100, 0, -100}, {30, 0, -35}},  // past a corner
    };
    frames(1);
    for (const Case& c : cases) {
        dino.setPosition(c.from);
        frames(1);
        const Vec3 p = dino.position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << "from " << c.from.x << ", " << c.from.z;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << "from " << c.from.x << ", " << c.from.z;
        EXPECT_FLOAT_EQ(p.z, c.expected.z) << "from " << c.from.x << ", " << c.from.z;
    }
}

TEST_F(LevelBoundsTest, RemovesBodiesThatLeaveTheMapAndKeepsTheOthers) {
    creature(Vec3(10, 0, -5));
    GameObject& actors = e.createObject("People", &level);
    GameObject& walker = kinematicIn("Walker", actors, Vec3(12, 0, 0));
    GameObject& pushed = kinematicIn("Pushed", actors, Vec3(25, 0, 0));
    GameObject& edgeWalker = kinematicIn("EdgeWalker", actors, Vec3(34, 0, 0));
    // A person whose model becomes a ragdoll after the person was carried out of the group.
    GameObject& person = kinematicIn("Person", actors, Vec3(0, 1, 0));
    GameObject& model = kinematicIn("Model", person, Vec3(0, 1, 0));
    // A prop has no body until it is struck; scenery without a body is never watched.
    GameObject& prop = e.createObject("Prop", &level);
    prop.setTag("EnvProps");
    prop.setPosition(Vec3(0, 0, 10));
    prop.addComponent<BoxCollider>().size = Vec3(1);
    GameObject& building = e.createObject("Building", &level);
    makeBounds();
    frames(2);
    EXPECT_EQ(bounds->watchedCount(), 6u);
    const Ref<GameObject> walkerRef = walker.ref(), pushedRef = pushed.ref(),
                          edgeRef = edgeWalker.ref(), personRef = person.ref(),
                          modelRef = model.ref(), propRef = prop.ref(),
                          buildingRef = building.ref();

    pushed.setPosition(Vec3(36, 0, 0));  // 1 unit past the margin
    person.setParent(nullptr);
    auto& ragdoll = *model.getComponent<RigidBody>();
    ragdoll.isKinematic = false;
    ragdoll.useGravity = true;
    RigidBody& struck = prop.addComponent<RigidBody>();
    struck.setVelocity(Vec3(0, 0, 80));
    building.setPosition(Vec3(500, 0, 0));
    seconds(2);

    EXPECT_TRUE(walkerRef) << "a body on the map stays";
    EXPECT_TRUE(edgeRef) << "a body inside the margin stays";
    EXPECT_FALSE(pushedRef) << "a body past the margin is removed";
    EXPECT_FALSE(modelRef) << "a body that fell below the floor is removed";
    EXPECT_TRUE(personRef) << "only the body that left is removed";
    EXPECT_FALSE(propRef) << "a struck prop thrown off the map is removed";
    EXPECT_TRUE(buildingRef) << "scenery without a body is left alone";
    EXPECT_EQ(bounds->watchedCount(), 3u);
}

}  // namespace
}  // namespace jb::game::test
