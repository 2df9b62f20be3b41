// Transform hierarchy, look-ups and reparenting.

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <iterator>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

// Checks each axis on its own against eps, so a large error on one axis cannot hide behind the
// others. A NaN component fails too, since its difference is never below eps.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << "," << b.z
        << ")";
}

TEST(Transform, WorldAndLocalFollowTheConventions) {
    Engine engine;
    GameObject& parent = engine.createObject("P");
    GameObject& child = engine.createObject("C", &parent);
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});  // +z turns toward +x
    parent.setLocalScale({2, 2, 2});
    child.setLocalPosition({0, 0, 1});
    expectNear(parent.forward(), {1, 0, 0});
    // Scale first, then turn, then move: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0) and
    // lands at (12, 0, 0).
    expectNear(child.position(), {12, 0, 0});
    // The same steps undone: the offset from the parent is (0, 0, -4), turning it back gives (4,
    // 0, 0), and halving it gives the local (2, 0, 0).
    child.setPosition({10, 0, -4});
    expectNear(child.localPosition(), {2, 0, 0});
    expectNear(parent.inverseTransformPoint(child.position()), child.localPosition());

    // Reparenting keeps the world pose by default.
    Vec3 before = child.position();
    // The local values have to be rewritten here, since the parent's move, turn and scale no
    // longer apply.
    child.setParent(nullptr);
    expectNear(child.position(), before);
    EXPECT_EQ(child.parent(), nullptr);
}

TEST(Transform, LookAtRotateAroundAndEuler) {
    Engine engine;
    GameObject& o = engine.createObject("O");
    o.setPosition({0, 0, 0});
    o.lookAt({0, 0, -5});
    expectNear(o.forward(), {0, 0, -1});
    o.lookAt({3, 0, 0});
    expectNear(o.forward(), {1, 0, 0});
    // Facing +x is a yaw of 90 with no pitch or roll. The tolerance is wider because the angles
    // are recovered from a quaternion and measured in degrees.
    expectNear(o.eulerAngles(), {0, 90, 0}, 1e-3f);

    o.setPosition({1, 0, 0});
    // Back to identity, so that what is read afterwards comes from rotateAround alone. It must
    // change both the position and the facing.
    o.setRotation(Quat{1, 0, 0, 0});
    o.rotateAround({0, 0, 0}, kUp, 90);
    expectNear(o.position(), {0, 0, -1});  // +x turns toward -z
    expectNear(o.forward(), {1, 0, 0});    // +z turns toward +x

    // The same rotation can be written with different angles, so the triples are not compared
    // directly. Turning the forward and up axes by both and comparing the results settles it,
    // since two axes fix a rotation.
    for (Vec3 e : {Vec3{30, 45, 10}, Vec3{0, 270, 0}, Vec3{80, 10, 350}}) {
        o.setEulerAngles(e);
        Vec3 back = o.eulerAngles();
        expectNear(eulerDegrees(back) * kForward, eulerDegrees(e) * kForward, 1e-3f);
        expectNear(eulerDegrees(back) * kUp, eulerDegrees(e) * kUp, 1e-3f);
    }
}

TEST(Transform, NonFiniteValuesAreRefused) {
    Engine engine;
    GameObject& o = engine.createObject("O");
    o.setPosition({1, 2, 3});
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    LogCapture logs;
    // Each value is tried on position, scale and rotation. One bad component refuses the whole
    // call, and each refusal logs one line: 3 values x 3 setters make the 9 expected below.
    for (float b : bad) {
        o.setPosition({b, 0, 0});
        o.setLocalScale({1, b, 1});
        o.setRotation(Quat{b, 0, 0, 0});
    }
    // Compared exactly, because a refused call must leave the earlier value untouched. Scale and
    // rotation were never set, so they keep their defaults.
    EXPECT_EQ(o.position(), Vec3(1, 2, 3));
    EXPECT_EQ(o.localScale(), Vec3(1));
    EXPECT_EQ(o.rotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(logs.lines().size(), 9u);
}

// The world pose composed from local values up the chain: what the cache must always equal.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
// Recurses to the root using local values and parent links only, never a world getter, so it does
// not depend on the cache it is used to check. Scale is multiplied axis by axis, as in lossyScale.
// With A at (1, 2, 3), unturned, and B at local (0, 0, 2), B comes out at (1, 2, 5).
Pose composed(const GameObject& o) {
    if (o.parent() == nullptr) return {o.localPosition(), o.localRotation(), o.localScale()};
    const Pose p = composed(*o.parent());
    return {p.position + p.rotation * (p.scale * o.localPosition()), p.rotation * o.localRotation(),
            p.scale * o.localScale()};
}

TEST(Transform, CachedWorldPoseFollowsEveryChange) {
    Engine engine;
    GameObject& a = engine.createObject("A");
    GameObject& b = engine.createObject("B", &a);
    GameObject& c = engine.createObject("C", &b);
    GameObject& o = engine.createObject("O");
    a.setPosition({1, 2, 3});
    b.setLocalPosition({0, 0, 2});
    b.setLocalEulerAngles({0, 30, 0});
    c.setLocalPosition({1, 0, 0});
    o.setPosition({-5, 0, 0});
    o.setEulerAngles({10, 0, 0});
    // O is a second root beside the chain A, B, C, so that B can be moved between two trees.
    GameObject* all[] = {&a, &b, &c, &o};

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<GameObject*> readFirst;  // objects read before the change (the rest stay stale)
    };
    const std::vector<GameObject*> everyone(std::begin(all), std::end(all));
    // The cases run in order on the same four objects, each starting from what the last one left.
    // Moving a case or adding one in the middle changes what the later ones test, and the two that
    // move B back and free C rely on the steps before them.
    const Case cases[] = {
        {"root moved",
         [&] {
             a.setPosition({4, 0, 0});
         },
         everyone},
        {"root turned",
         [&] {
             a.setEulerAngles({0, 90, 0});
         },
         everyone},
        {"root scaled",
         [&] {
             a.setLocalScale({2, 1, 3});
         },
         everyone},
        {"middle local changed",
         [&] {
             b.setLocalPosition({0, 1, 1});
         },
         everyone},
        {"leaf local changed",
         [&] {
             c.setLocalEulerAngles({0, 0, 45});
         },
         everyone},
        {"root moved twice, no read between",
         [&] {
             a.translate({1, 0, 0}), a.translate({0, 1, 0});
         },
         everyone},
        {"only the leaf read, then the root moved",
         [&] {
             a.setPosition({0, 0, 7});
         },
         {&c}},
        {"only the middle read, then the leaf changed",
         [&] {
             c.setLocalPosition({0, 3, 0});
         },
         {&b}},
        {"middle moved to another root, keeping its world pose", [&] { b.setParent(&o); },
         everyone},
        {"new parent moved",
         [&] {
             o.setPosition({9, 9, 9});
         },
         everyone},
        {"middle moved back, keeping its local pose", [&] { b.setParent(&a, false); }, everyone},
        {"leaf made a root", [&] { c.setParent(nullptr); }, everyone},
        {"leaf moved under a stale parent",
         [&] {
             a.setPosition({-1, -1, -1});
             c.setParent(&b, false);
         },
         {&c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Reading a world position brings that object's cached pose up to date. Objects not listed
        // may stay stale, which is the state in which a missed invalidation would show.
        for (GameObject* r : k.readFirst) (void)r->position();
        std::vector<Pose> before;
        std::vector<std::uint64_t> versions;
        for (GameObject* x : all) {
            // Safe to take here without spoiling the set-up, since composing from local values
            // does not ask any object for its world pose.
            before.push_back(composed(*x));
            versions.push_back(x->poseVersion());
        }
        k.change();
        // All four are checked after each change, including those that should not have moved, so a
        // change that leaks into another tree is caught as well.
        for (std::size_t i = 0; i < std::size(all); ++i) {
            const GameObject& x = *all[i];
            const Pose want = composed(x);
            // Bit for bit: the cache does the same arithmetic as composing on each read.
            EXPECT_EQ(x.position(), want.position) << x.name();
            EXPECT_EQ(x.rotation(), want.rotation) << x.name();
            EXPECT_EQ(x.lossyScale(), want.scale) << x.name();
            // The version has to change when the pose does. The reverse is not required: a version
            // may change while the pose stays the same, as when B moves to O and keeps its world
            // pose.
            const bool moved = want.position != before[i].position ||
                               want.rotation != before[i].rotation || want.scale != before[i].scale;
            if (moved) {
                EXPECT_NE(x.poseVersion(), versions[i]) << x.name() << " moved unseen";
            }
        }
        EXPECT_EQ(c.forward(), composed(c).rotation * kForward);
    }
}

TEST(LookUp, ByNamePathTagAndType) {
    Engine engine;
    GameObject& canvas = engine.createObject("Canvas");
    GameObject& panel = engine.createObject("Panel", &canvas);
    GameObject& button = engine.createObject("Button", &panel);
    button.setTag("Player");
    GameObject& hidden = engine.createObject("Hidden", &panel);
    hidden.setTag("Player");
    hidden.addComponent<Recorder>().label = "hidden";
    // Switched off only after its tag and component are in place, so the look-ups below skip it
    // for being inactive and not for lacking what they search for.
    hidden.setActive(false);
    button.addComponent<Recorder>().label = "button";

    EXPECT_EQ(engine.find("Button"), &button);
    EXPECT_EQ(engine.find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(engine.find("Hidden"), nullptr) << "find sees active objects only";
    // A full path reaches inactive objects, unlike find, which refuses the same object by name
    // above.
    EXPECT_EQ(engine.findPath("Canvas/Panel/Hidden"), &hidden);
    EXPECT_EQ(engine.findWithTag("Player"), &button);
    EXPECT_EQ(engine.findAllWithTag("Player").size(), 1u);
    // Hidden has a Recorder too; it is counted only when inactive objects are asked for with true,
    // as on the next line.
    EXPECT_EQ(engine.findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(engine.findObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(canvas.getComponentInChildren<Recorder>()->label, "button");
    EXPECT_EQ(canvas.getComponentsInChildren<Recorder>(true).size(), 2u);
    // The search upward starts at the object itself, so the button finds its own Recorder. The
    // panel has none on itself or above it, and the ones on its children do not count.
    EXPECT_EQ(button.getComponentInParent<Recorder>()->label, "button");
    EXPECT_EQ(panel.getComponentInParent<Recorder>(), nullptr);
    EXPECT_EQ(button.path(), "Canvas/Panel/Button");

    LogCapture logs;
    canvas.setParent(&button);  // a cycle is refused
    // The refused call leaves the canvas a root and logs one line, so the tree stays as it was.
    EXPECT_EQ(canvas.parent(), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(Bindings, OperationsByNameWithArguments) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject& o = engine.createObject("O");
    Recorder& r = o.addComponent<Recorder>();
    // Attached after addComponent, so the journal holds only what the messages below cause.
    r.journal = &j;
    r.label = "R";
    LogCapture logs;
    // The result is the number of components that ran the operation. A wrong argument kind and an
    // unknown name both give 0.
    EXPECT_EQ(o.sendMessage("Ping"), 1);
    EXPECT_EQ(o.sendMessage("Count", OpArg{3}), 1);
    EXPECT_EQ(o.sendMessage("Count", OpArg{std::string("x")}), 0);  // wrong argument kind
    EXPECT_EQ(o.sendMessage("Nope"), 0);
    // Only the two accepted calls left a line, so the call with the wrong argument was stopped
    // before it reached the Recorder.
    EXPECT_EQ(j.take(), (Lines{"R:Ping", "R:Count 3"}));
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "Operation TestRecorder.Count takes a integer argument"));
}

}  // namespace
}  // namespace jb::test
