// Removal is deferred to the end of the step; removed objects stay readable until then and get
// no callbacks but their teardown.

#include <gtest/gtest.h>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

using Removal = WorldTest;

// A comes before B in the frame walk, so a removal made from A's hook catches B before its own
// turn. The journal is not emptied before the tick, so the expected list begins with the
// activation lines.
TEST_F(Removal, RemovedObjectIsReadableUntilTheFlushAndSkipsLaterCallbacks) {
    GameObject& a = held("A");
    GameObject& b = held("B");
    GameObject& bChild = held("BC", &b);
    bChild.setActive(true);
    Recorder& ra = record(a, j, "A");
    record(b, j, "B");
    record(bChild, j, "BC");
    // The refs show when the objects are freed: they hold while B is only marked, and turn false
    // once the flush at the end of the tick has run. The child's ref shows that the whole subtree
    // goes with B.
    Ref<GameObject> bRef(&b);
    Ref<GameObject> childRef(&bChild);
    std::string seenName;
    ra.onFrameHook = [&](Recorder&) {
        engine.remove(b);
        seenName = b.name();  // still readable
        EXPECT_TRUE(b.isBeingRemoved());
        EXPECT_TRUE(bRef);
    };
    a.setActive(true);
    b.setActive(true);
    engine.tick(0.0f);
    // B was removed inside A's frame step: B gets no frame, late or gui step, only teardown.
    EXPECT_EQ(j.take(), (Lines{"A:create", "A:enable", "B:create", "B:enable", "BC:create",
                               "BC:enable", "A:start", "B:start", "BC:start", "A:frame", "A:late",
                               "A:gui", "B:disable", "B:destroy", "BC:disable", "BC:destroy"}));
    EXPECT_EQ(seenName, "B");
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.find("B"), nullptr);
}

TEST_F(Removal, DelayedRemovalCountsScaledTime) {
    GameObject& o = engine.createObject("O");
    Ref<GameObject> r(&o);
    engine.remove(o, 1.0f);
    // 49 * 0.02 = 0.98 s, just short of the one-second delay.
    for (int i = 0; i < 49; ++i) engine.tick(0.02f);
    EXPECT_TRUE(r);
    engine.clock().setTimeScale(0);
    for (int i = 0; i < 100; ++i) engine.tick(0.02f);
    EXPECT_TRUE(r) << "time scale 0 holds the removal";
    engine.clock().setTimeScale(1);
    engine.tick(0.02f);
    // The two ticks bring the scaled time to about 1.02 s. The second one makes sure the delay has
    // passed even if float rounding leaves the sum after the first slightly under 1.
    engine.tick(0.02f);
    EXPECT_FALSE(r);
}

TEST_F(Removal, ComponentRemovalKeepsTheObject) {
    GameObject& o = held("O");
    Recorder& a = record(o, j, "A");
    record(o, j, "B");
    o.setActive(true);
    engine.tick(0.0f);
    j.take();
    engine.remove(a);
    EXPECT_EQ(o.getComponents<Recorder>().size(), 2u) << "still there until the flush";
    // Called outside any walk, the flush tears the component down at once, with no tick needed.
    engine.flushRemovals();
    EXPECT_EQ(j.take(), (Lines{"A:disable", "A:destroy"}));
    ASSERT_EQ(o.getComponents<Recorder>().size(), 1u);
    EXPECT_EQ(o.getComponent<Recorder>()->label, "B");
}

TEST_F(Removal, TeardownMayRemoveAndCreateMore) {
    GameObject& a = held("A");
    GameObject& b = held("B");
    Recorder& ra = record(a, j, "A");
    record(b, j, "B");
    // This hook runs in the middle of a flush. B, marked from there, must be torn down by the same
    // flushRemovals() call, while the object created there must survive it.
    ra.onDestroyHook = [&](Recorder&) {
        engine.remove(b);
        engine.createObject("Spawned");
    };
    a.setActive(true);
    b.setActive(true);
    j.take();
    engine.remove(a);
    engine.flushRemovals();
    EXPECT_EQ(j.take(), (Lines{"A:disable", "A:destroy", "B:disable", "B:destroy"}));
    EXPECT_NE(engine.find("Spawned"), nullptr);
    EXPECT_EQ(engine.find("B"), nullptr);
}

TEST_F(Removal, RemovedOwnerDropsItsCallsAndRoutines) {
    GameObject& o = engine.createObject("O");
    Recorder& r = o.addComponent<Recorder>();
    int calls = 0;
    r.invoke("later", 0.1f, [&] { ++calls; });
    engine.remove(o);
    // The zero-length tick flushes the removal without moving the clock, so the call is still 0.1
    // s away when its owner goes. The ten ticks after it cover 0.2 s, well past the due time.
    engine.tick(0.0f);
    for (int i = 0; i < 10; ++i) engine.tick(0.02f);
    EXPECT_EQ(calls, 0);
    // An empty queue shows that the call was dropped along with its owner, not merely skipped when
    // it came due.
    EXPECT_EQ(engine.scheduler().pendingCallCount(), 0u);
}

TEST_F(Removal, InstantiateCopiesTheTreeAndRedirectsInnerReferences) {
    class Pointer : public Behaviour {
    public:
        Ref<GameObject> target;
        Ref<GameObject> outside;
        static void describe(TypeBuilder<Pointer>& t) {
            t.name("TestPointer")
                .field("target", &Pointer::target)
                .field("outside", &Pointer::outside);
        }
    };
    GameObject& world = engine.createObject("World");
    auto tmpl = Engine::makeDetached("Car");
    GameObject& wheel = tmpl->addChild("Wheel");
    auto& p = tmpl->addComponent<Pointer>();
    // One ref points inside the template's tree and one outside it, because the copy has to treat
    // them differently.
    p.target = Ref<GameObject>(&wheel);
    p.outside = Ref<GameObject>(&world);
    // The engine takes over the tree here, so tmpl must not be used afterwards.
    engine.addTemplate("Car", std::move(tmpl));

    GameObject* copy =
        engine.instantiate(engine.templateRef("Car"), {1, 2, 3}, eulerDegrees({0, 90, 0}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Car(Clone)");
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
    Pointer* cp = copy->getComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    // The inner ref has to follow the copy to its own Wheel. Left as it was, it would still point
    // at the template's Wheel, and every copy would share that one. The outer ref stays on World.
    EXPECT_EQ(cp->target.get(), copy->findChild("Wheel"));
    EXPECT_EQ(cp->outside.get(), &world);
    // The template itself never ran a callback and is not live.
    EXPECT_FALSE(engine.findTemplate("Car")->isLive());

    LogCapture logs;
    // An unknown template name gives null and an error in the log, so callers have to check the
    // result before using it.
    EXPECT_EQ(engine.instantiate(engine.templateRef("Missing"), {}, {}), nullptr);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Template not set or unknown: \"Missing\""));
}

}  // namespace
}  // namespace jb::test
