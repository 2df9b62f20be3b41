// Field values of every kind, object flags and transforms, references and bound calls read
// from scene text.

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/engine/serial/SerialTestTypes.h"

namespace jb::test {
namespace {

// Loads valid scene text and compares the resulting objects and component fields with the values
// written in it. Most tests pass a scene through a common helper that fills the fixture's content,
// then find objects by root name or path and read an AllFields component holding a field of each
// kind. References are checked by comparing pointers with the objects found, and bound calls by
// running them and reading what the target recorded. Templates are registered before any load,
// because scene text refers to them by name. The last test builds one detached tree instead of a
// scene.
class SceneText : public ::testing::Test {
protected:
    void SetUp() override {
        registerSerialTestComponents();
        engine.addTemplate("Bullet", Engine::makeDetached("Bullet"));
        engine.addTemplate("Shell", Engine::makeDetached("Shell"));
    }

    /// Loads scene text that must succeed.
    void load(const std::string& json) {
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // test then goes on with whatever content holds, so the first failure reported is the one
        // to read.
        std::string error;
        ASSERT_TRUE(loadSceneJson(engine, json, content, error, "test.json")) << error;
    }
    // Returns a pointer the caller does not own: the object belongs to content. If two roots
    // shared a name, the first would be returned, so the scenes here give their roots different
    // names.
    GameObject* root(std::string_view name) const {
        for (auto& r : content.roots)
            if (r->name() == name) return r.get();
        return nullptr;
    }
    template <class T>
    T& comp(std::string_view path) const {
        // The first part of the path names a root and the rest is looked up below it:
        // "Other/Child" finds root Other, then Child. Without a slash, find returns npos, substr
        // takes the whole text and the root itself is used.
        const auto slash = path.find('/');
        GameObject* o = root(path.substr(0, slash));
        if (o != nullptr && slash != std::string_view::npos)
            o = o->findPath(path.substr(slash + 1));
        EXPECT_NE(o, nullptr) << path;
        T* c = o->getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // Declared before content, so it is destroyed after it: the loaded objects go away while the
    // engine they were loaded with still exists.
    Engine engine;
    SceneContent content;
};

TEST_F(SceneText, ScalarOfEveryKind) {
    load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "AllFields", "fields": {
        "b": true, "i": -2147483648, "f": 2.5, "s": "h\u00e9llo \"q\"",
        "v2": [1, -2], "v3": [1.5, 2, 3], "c": [0.1, 0.2, 0.3, 0.4],
        "e": "Full", "plainEnum": 2,
        "o": "/Other/Child", "comp": "/Other", "t": "Bullet",
        "call": {"target": "/Other", "component": "CallTarget", "op": "TakeInt", "arg": 42}
      }}]},
      {"name": "Other", "components": [{"type": "CallTarget"}], "children": [{"name": "Child"}]}
    ]})");
    auto& a = comp<AllFields>("Holder");
    GameObject* other = root("Other");
    EXPECT_TRUE(a.b);
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be the
    // negation of a wider literal. The value is the smallest a 32-bit int can hold.
    EXPECT_EQ(a.i, -2147483647 - 1);
    EXPECT_EQ(a.f, 2.5f);
    EXPECT_EQ(a.s, "h\xc3\xa9llo \"q\"");
    EXPECT_EQ(a.v2, Vec2(1, -2));
    EXPECT_EQ(a.v3, Vec3(1.5f, 2, 3));
    EXPECT_EQ(a.c, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(a.e, Mode::Full);
    // The same value reached in two ways: the field e was given the name "Full", while plainEnum
    // was given the index 2. A field without names takes indices only.
    EXPECT_EQ(a.plainEnum, Mode::Full);
    EXPECT_EQ(a.o.get(), other->findChild("Child"));
    EXPECT_EQ(a.comp.get(), other->getComponent<CallTarget>());
    EXPECT_EQ(a.t.name, "Bullet");
    // A template reference holds both the name from the text and the prototype found in the
    // engine, so the two are checked separately.
    EXPECT_EQ(a.t.prototype, engine.findTemplate("Bullet"));
    EXPECT_EQ(a.call.target.get(), other);
    EXPECT_EQ(a.call.component, "CallTarget");
    EXPECT_EQ(a.call.op, "TakeInt");
    // Running the call shows that target, component, operation and argument fit together, which
    // comparing the stored strings would not. No argument is passed here, so the 42 must come from
    // the scene text.
    ASSERT_TRUE(a.call.call());
    EXPECT_EQ(other->getComponent<CallTarget>()->lastInt, 42);
}

TEST_F(SceneText, ArrayOfEveryKind) {
    load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "AllFields", "fields": {
        "bs": [true, false, true], "is": [1, -2, 3], "fs": [0.5, 2], "ss": ["a", ""],
        "v2s": [[1, 2], [3, 4]], "v3s": [[1, 2, 3]], "cs": ["#ff000080", [0, 1, 0]],
        "es": ["Dim", 0, "Full"],
        "os": ["/Other", null, "/Holder"],
        "comps": ["/Other", {"object": "/Sub", "component": "SubTarget"}, null],
        "ts": ["Shell", null, "Bullet"],
        "calls": [{"target": "/Other", "op": "Hit"},
                  {"target": "/Other", "component": "CallTarget", "op": "TakeString", "arg": "x"}]
      }}]},
      {"name": "Other", "components": [{"type": "CallTarget"}]},
      {"name": "Sub", "components": [{"type": "SubTarget"}]}
    ]})");
    auto& a = comp<AllFields>("Holder");
    GameObject* other = root("Other");
    EXPECT_EQ(a.bs, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(a.is, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(a.fs, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(a.ss, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(a.v2s, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(a.v3s, (std::vector<Vec3>{{1, 2, 3}}));
    ASSERT_EQ(a.cs.size(), 2u);
    // Hex channels are divided by 255, so the alpha pair 80, which is 128, becomes 128 / 255 and
    // not exactly one half.
    EXPECT_EQ(a.cs[0], (Color{1, 0, 0, 128 / 255.0f}));
    // Three numbers are enough for a colour, and alpha then becomes 1.
    EXPECT_EQ(a.cs[1], (Color{0, 1, 0, 1}));
    // Names and indices may be mixed in one array: the middle element was written as 0, which is
    // Off.
    EXPECT_EQ(a.es, (std::vector<Mode>{Mode::Dim, Mode::Off, Mode::Full}));
    ASSERT_EQ(a.os.size(), 3u);
    EXPECT_EQ(a.os[0].get(), other);
    // A null keeps its place as an empty reference. If it were dropped, "/Holder" would move to
    // index 1.
    EXPECT_FALSE(a.os[1]);
    EXPECT_EQ(a.os[2].get(), root("Holder"));
    ASSERT_EQ(a.comps.size(), 3u);
    EXPECT_EQ(a.comps[0].get(), other->getComponent<CallTarget>());
    // The object form names the component type, here SubTarget, in a list of CallTarget
    // references. This works because a SubTarget is accepted wherever a CallTarget is expected.
    EXPECT_EQ(a.comps[1].get(), root("Sub")->getComponent<SubTarget>());
    EXPECT_FALSE(a.comps[2]);
    ASSERT_EQ(a.ts.size(), 3u);
    EXPECT_EQ(a.ts[0].prototype, engine.findTemplate("Shell"));
    EXPECT_FALSE(a.ts[1]);
    EXPECT_EQ(a.ts[2].prototype, engine.findTemplate("Bullet"));
    ASSERT_EQ(a.calls.size(), 2u);
    // Runs both calls in the list. The first names no component, so its "Hit" is looked up among
    // the components of Other.
    callAll(a.calls);
    EXPECT_EQ(other->getComponent<CallTarget>()->hits, 1);
    EXPECT_EQ(other->getComponent<CallTarget>()->lastString, "x");
}

// An empty array is a value and must be stored as one, while a key missing from the text leaves
// the field as the component initialised it.
TEST_F(SceneText, EmptyArraysReplaceDefaultsAndUnsetFieldsKeepThem) {
    load(R"({"objects": [{"name": "H", "components": [
      {"type": "AllFields", "fields": {"is": [], "os": []}},
      {"type": "CallTarget", "enabled": false}
    ]}]})");
    auto& a = comp<AllFields>("H");
    EXPECT_TRUE(a.is.empty());
    EXPECT_EQ(a.f, 0.0f);
    EXPECT_EQ(a.c, Color{});
    // "enabled" is a key of the component entry itself, next to "fields", and a component that
    // omits it stays enabled.
    EXPECT_FALSE(comp<CallTarget>("H").enabled());
    EXPECT_TRUE(a.enabled());
}

TEST_F(SceneText, ColourForms) {
    struct Case {
        const char* json;
        Color expected;
    };
    // Hex digits may be in either case. A form without alpha, three numbers or six digits, gives
    // alpha 1, and eight digits set it: 40 is 64, so 64 / 255.
    const Case cases[] = {
        {R"([0.25, 0.5, 0.75, 0.5])", {0.25f, 0.5f, 0.75f, 0.5f}},
        {R"([0.25, 0.5, 0.75])", {0.25f, 0.5f, 0.75f, 1}},
        {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},
        {R"("#FF800040")", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {R"("#00000000")", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A local engine and output for each colour, so that roots[0] is the object from this
        // case. The object has no name, which is allowed.
        Engine e;
        SceneContent out;
        std::string error;
        const std::string json =
            std::string(R"({"objects": [{"components": [{"type": "AllFields", "fields": {"c": )") +
            c.json + "}}]}]}";
        ASSERT_TRUE(loadSceneJson(e, json, out, error)) << c.json << ": " << error;
        EXPECT_EQ(out.roots[0]->getComponent<AllFields>()->c, c.expected) << c.json;
    }
}

TEST_F(SceneText, ObjectKeysAndTransform) {
    load(R"({"objects": [
      {"name": "A", "tag": "Player", "layer": 31, "active": false, "static": true,
       "position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [1, 2, 4],
       "children": [{"name": "B", "scale": 3}, {}]}
    ]})");
    GameObject* a = root("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 31);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(a->isStatic());
    // A loaded object belongs to the returned content and has not entered the engine, so it is not
    // live yet.
    EXPECT_FALSE(a->isLive());
    EXPECT_EQ(a->localPosition(), Vec3(1, 2, 3));
    const Quat expected = eulerDegrees(Vec3(10, 20, 30));
    // The dot product of two unit quaternions is 1 when they are equal. Comparing it with a
    // tolerance allows for float rounding in the conversion from degrees, which an exact
    // comparison would not.
    EXPECT_NEAR(glm::dot(a->localRotation(), expected), 1.0f, 1e-6f);
    EXPECT_EQ(a->localScale(), Vec3(1, 2, 4));
    ASSERT_EQ(a->childCount(), 2u);
    // A single number scales all three axes, so 3 becomes (3, 3, 3).
    EXPECT_EQ(a->child(0)->localScale(), Vec3(3));
    // The second child was written as {}, so its name and tag show the defaults.
    EXPECT_EQ(a->child(1)->name(), "GameObject");
    EXPECT_EQ(a->child(1)->tag(), "Untagged");
}

// First refers to an object that comes later in the text, so a reference cannot depend on the
// order of the roots. A path may be written with or without its leading slash. The "." forms start
// at the root of the tree, and here the components using them sit on that root.
TEST_F(SceneText, ReferencesPointForwardBackwardAndRelative) {
    load(R"({"objects": [
      {"name": "First", "components": [{"type": "CallTarget"}, {"type": "AllFields", "fields": {
        "o": "Last/Deep/Leaf",
        "os": [".", "./Kid", "/First/Kid"],
        "comp": "./Kid"
      }}], "children": [{"name": "Kid", "components": [{"type": "SubTarget"}]}]},
      {"name": "Last", "components": [{"type": "AllFields", "fields": {
        "o": "/First/Kid", "os": ["./Deep/Leaf"], "comp": "/First"
      }}], "children": [{"name": "Deep", "children": [{"name": "Leaf"}]}]}
    ]})");
    GameObject* first = root("First");
    GameObject* last = root("Last");
    GameObject* kid = first->findChild("Kid");
    GameObject* leaf = last->findPath("Deep/Leaf");
    auto& f = comp<AllFields>("First");
    EXPECT_EQ(f.o.get(), leaf);  // forward
    ASSERT_EQ(f.os.size(), 3u);
    EXPECT_EQ(f.os[0].get(), first);
    EXPECT_EQ(f.os[1].get(), kid);
    EXPECT_EQ(f.os[2].get(), kid);
    EXPECT_EQ(f.comp.get(), kid->getComponent<SubTarget>());  // a derived type is accepted
    auto& l = comp<AllFields>("Last");
    EXPECT_EQ(l.o.get(), kid);  // backward
    EXPECT_EQ(l.os[0].get(), leaf);
    EXPECT_EQ(l.comp.get(), first->getComponent<CallTarget>());
}

TEST_F(SceneText, BoundCallArgumentsOfEveryKind) {
    load(R"({"objects": [
      {"name": "T", "components": [{"type": "CallTarget"}, {"type": "OtherTarget"}]},
      {"name": "H", "components": [{"type": "AllFields", "fields": {"calls": [
        {"target": "/T", "component": "CallTarget", "op": "TakeInt", "arg": -5},
        {"target": "/T", "component": "CallTarget", "op": "TakeFloat", "arg": 3},
        {"target": "/T", "component": "CallTarget", "op": "TakeString", "arg": "go"},
        {"target": "/T", "component": "CallTarget", "op": "TakeBool", "arg": true},
        {"target": "/T", "component": "CallTarget", "op": "TakeObject", "arg": "/H"},
        {"target": "/T", "component": "CallTarget", "op": "TakeObject", "arg": null},
        {"target": "/T", "op": "Ping"}
      ]}}]}
    ]})");
    auto& h = comp<AllFields>("H");
    GameObject* t = root("T");
    ASSERT_EQ(h.calls.size(), 7u);
    // The argument was written as 3, without a fraction, yet it is stored as a float because
    // TakeFloat takes one. The operation decides the kind, not the spelling in the text.
    EXPECT_TRUE(std::holds_alternative<float>(h.calls[1].arg));
    // An explicit null for an object operation is stored as an empty reference. It must stay
    // different from having no argument, which would let the caller's argument in.
    EXPECT_TRUE(std::holds_alternative<Ref<GameObject>>(h.calls[5].arg));
    callAll(h.calls);
    auto& ct = *t->getComponent<CallTarget>();
    EXPECT_EQ(ct.lastInt, -5);
    EXPECT_EQ(ct.lastFloat, 3.0f);
    EXPECT_EQ(ct.lastString, "go");
    EXPECT_TRUE(ct.lastBool);
    // Both TakeObject calls have to run, the null one included. The count is needed because
    // lastObject shows only the latest.
    EXPECT_EQ(ct.objectCalls, 2);
    EXPECT_FALSE(ct.lastObject);  // the null argument came last
    // Ping was bound without a component, and the operation was found on OtherTarget, the second
    // component of T.
    EXPECT_EQ(t->getComponent<OtherTarget>()->hits, 1);
}

TEST_F(SceneText, BoundCallWithoutArgumentTakesTheCallersArgument) {
    load(R"({"objects": [
      {"name": "T", "components": [{"type": "CallTarget"}, {"type": "AllFields", "fields": {
        "call": {"target": ".", "component": "CallTarget", "op": "TakeInt"}}}]}
    ]})");
    auto& a = comp<AllFields>("T");
    // monostate marks a call with no argument of its own, and this is what lets the caller's value
    // through. With an argument in the text, as in the 42 of ScalarOfEveryKind, call() needs none.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(a.call.arg));
    ASSERT_TRUE(a.call.call(OpArg{7}));
    EXPECT_EQ(comp<CallTarget>("T").lastInt, 7);
}

TEST_F(SceneText, BuildObjectFromJsonMakesOneDetachedTree) {
    std::string error;
    // The text is one object, without an "objects" list around it. Both "./Arm" and "/Spawn/Arm"
    // must resolve inside the new tree itself, since Spawn is not a root of any loaded scene.
    auto tree = buildObjectFromJson(engine, R"({"name": "Spawn", "components": [
        {"type": "AllFields", "fields": {"o": "./Arm", "t": "Bullet",
          "call": {"target": "/Spawn/Arm", "op": "Hit"}}}],
        "children": [{"name": "Arm", "components": [{"type": "CallTarget"}]}]})",
                                    error);
    ASSERT_NE(tree, nullptr) << error;
    // The caller owns the returned tree and it stays outside the engine, so its references must
    // already work while it is detached.
    EXPECT_FALSE(tree->isLive());
    auto* a = tree->getComponent<AllFields>();
    EXPECT_EQ(a->o.get(), tree->findChild("Arm"));
    EXPECT_EQ(a->t.prototype, engine.findTemplate("Bullet"));
    EXPECT_EQ(a->call.target.get(), tree->findChild("Arm"));

    // The last argument labels the source in messages, just as a file name does for a scene. The
    // error then names the object and the key: "spawn: X: tag".
    EXPECT_EQ(buildObjectFromJson(engine, R"({"name": "X", "tag": 3})", error, "spawn"), nullptr);
    EXPECT_EQ(error, "spawn: X: tag: expected a string, got 3");
}

}  // namespace
}  // namespace jb::test
