// Template files: the library, copies made by the engine and nested in files, cycles, name
// clashes and all-or-nothing loading.

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/engine/serial/SerialTestTypes.h"

namespace jb::test {
namespace {

// A turret whose fields all point inside itself, and a bullet; they refer to each other.
const char* kTurretFile = R"({"uses": ["bullet.json"], "templates": [
  {"name": "Turret", "components": [{"type": "AllFields", "fields": {
     "o": "./Gun", "os": ["/Turret/Gun/Muzzle", "."], "comp": "./Gun", "comps": ["./Gun"],
     "call": {"target": "./Gun", "component": "CallTarget", "op": "Hit"},
     "calls": [{"target": "./Gun", "component": "CallTarget", "op": "TakeObject", "arg": "./Gun/Muzzle"}],
     "t": "Bullet"}}],
   "children": [{"name": "Gun", "components": [{"type": "CallTarget"}],
                 "children": [{"name": "Muzzle"}]}]}
]})";
// Lists no "uses" of its own, so the name Turret resolves only against the whole set of files
// loaded together. Loading turret.json brings this file in, and each template then finds the
// other.
const char* kBulletFile = R"({"templates": [
  {"name": "Bullet", "components": [{"type": "AllFields", "fields": {"t": "Turret"}}]}
]})";

// Made from scene data, never copied.
class Pinned : public Behaviour {
public:
    // Declaring the copy constructor, even as deleted, suppresses the implicit default one, so it
    // has to be asked for here.
    Pinned() = default;
    // Makes the type impossible to copy while it can still be created from file data, the split
    // that ComponentsThatCannotBeCopied depends on.
    Pinned(const Pinned&) = delete;
    static void describe(TypeBuilder<Pinned>& t) { t.name("Pinned"); }
};

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// engine. Failed and repeated loads inside one test share that engine, which is how the tests see
// whether a failure left anything behind.
class Templates : public ::testing::Test {
protected:
    // Only writes the files; nothing is loaded until a test asks for it. The counter is static and
    // outlives the fixture, so it is reset for each test.
    void SetUp() override {
        registerSerialTestComponents();
        Probe::callbacks = 0;
        dir.write("templates/turret.json", kTurretFile);
        dir.write("templates/bullet.json", kBulletFile);
    }
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    // Every reference of a turret's AllFields points inside the turret tree rooted at t.
    static void expectSelfContained(GameObject& t) {
        // The comparisons are by address, since a reference still pointing into the prototype
        // would reach an object with the same name. A failed ASSERT returns from this helper only,
        // and the calling test carries on.
        auto* a = t.getComponent<AllFields>();
        ASSERT_NE(a, nullptr);
        GameObject* gun = t.findChild("Gun");
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(a->o.get(), gun);
        ASSERT_EQ(a->os.size(), 2u);
        // Written as "/Turret/Gun/Muzzle", a path from the template's own root. It must still land
        // in this tree when the copy's root has another name, such as T1 or Left.
        EXPECT_EQ(a->os[0].get(), gun->findChild("Muzzle"));
        // The path "." means the object that holds the component, here the root itself.
        EXPECT_EQ(a->os[1].get(), &t);
        // The file gives only the path of an object; the reference ends up at the CallTarget on
        // that object.
        EXPECT_EQ(a->comp.get(), gun->getComponent<CallTarget>());
        ASSERT_EQ(a->comps.size(), 1u);
        EXPECT_EQ(a->comps[0].get(), gun->getComponent<CallTarget>());
        EXPECT_EQ(a->call.target.get(), gun);
        ASSERT_EQ(a->calls.size(), 1u);
        EXPECT_EQ(a->calls[0].target.get(), gun);
        // The argument is a variant, so get_if gives null if it was loaded as another kind. That
        // is checked before the object itself is compared.
        const auto* arg = std::get_if<Ref<GameObject>>(&a->calls[0].arg);
        ASSERT_NE(arg, nullptr);
        EXPECT_EQ(arg->get(), gun->findChild("Muzzle"));
    }

    TempDir dir;
    Engine engine;
    // Filled in by a load that fails, and streamed into the assertions so that an unexpected
    // result shows its reason.
    std::string error;
};

TEST_F(Templates, FolderLoadsIntoTheLibraryWithReferencesResolved) {
    // bullet.json is reached twice, through the folder and through turret.json's "uses". It must
    // count as one file, or Bullet would clash with itself.
    ASSERT_TRUE(loadTemplates(engine, path("templates"), error)) << error;
    const GameObject* turret = engine.findTemplate("Turret");
    const GameObject* bullet = engine.findTemplate("Bullet");
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(bullet, nullptr);
    EXPECT_FALSE(turret->isLive());
    // The cast only fits the helper's signature; the helper compares and changes nothing.
    expectSelfContained(const_cast<GameObject&>(*turret));
    // Template references may form cycles: each points at the other's prototype.
    EXPECT_EQ(turret->getComponent<AllFields>()->t.prototype, bullet);
    EXPECT_EQ(bullet->getComponent<AllFields>()->t.prototype, turret);
    EXPECT_EQ(Probe::callbacks, 0);
}

TEST_F(Templates, EngineCopiesKeepTheirReferencesInsideEachCopy) {
    ASSERT_TRUE(loadTemplates(engine, path("templates/turret.json"), error)) << error;
    const GameObject& proto = *engine.findTemplate("Turret");
    GameObject& a = engine.instantiate(proto, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
    // The second copy takes its prototype from templateRef instead of findTemplate. Having two
    // copies side by side lets a reference or call that strays into the wrong one show up.
    GameObject& b = engine.instantiate(*engine.templateRef("Turret").prototype, Vec3(2, 0, 0),
                                       Quat(1, 0, 0, 0));
    EXPECT_EQ(a.name(), "Turret(Clone)");
    EXPECT_TRUE(a.isLive());
    // The root is now called "Turret(Clone)", so a path starting at /Turret no longer spells its
    // name; the references must have been carried over to the copy's own objects.
    expectSelfContained(a);
    expectSelfContained(b);

    // Calls bound inside the template reach the copy's own target, never the prototype.
    ASSERT_TRUE(a.getComponent<AllFields>()->call.call());
    callAll(a.getComponent<AllFields>()->calls);
    auto* aGun = a.findChild("Gun")->getComponent<CallTarget>();
    // One hit comes from the single call with op Hit. The list run by callAll holds only
    // TakeObject, which sets lastObject and leaves this count at 1.
    EXPECT_EQ(aGun->hits, 1);
    EXPECT_EQ(aGun->lastObject.get(), a.findPath("Gun/Muzzle"));
    EXPECT_EQ(b.findChild("Gun")->getComponent<CallTarget>()->hits, 0);
    EXPECT_EQ(proto.findChild("Gun")->getComponent<CallTarget>()->hits, 0);
    EXPECT_EQ(proto.findChild("Gun")->getComponent<CallTarget>()->objectCalls, 0);
}

TEST_F(Templates, SceneCopiesTakeOverridesAndAdditions) {
    // T1 overrides its name, position, tag and active flag, and adds a child and a second
    // AllFields. The other copy gives only a position, so it keeps the template's name and can be
    // addressed as /Level/Turret.
    const std::string scene = dir.write("level.json", R"({"uses": ["templates"], "objects": [
      {"name": "Level", "children": [
        {"template": "Turret", "name": "T1", "position": [1, 0, 0], "tag": "Enemy", "active": false,
         "children": [{"name": "Extra"}],
         "components": [{"type": "AllFields", "fields": {"o": "/Level/T1/Gun/Muzzle"}}]},
        {"template": "Turret", "position": [2, 0, 0]}
      ]},
      {"name": "Watcher", "components": [{"type": "AllFields", "fields": {
        "os": ["/Level/T1/Gun", "/Level/Turret/Gun/Muzzle", "Level/T1/Extra"]}}]}
    ]})");
    SceneContent out;
    ASSERT_TRUE(loadSceneFile(engine, scene, out, error)) << error;
    ASSERT_EQ(out.roots.size(), 2u);
    GameObject& level = *out.roots[0];
    ASSERT_EQ(level.childCount(), 2u);
    GameObject& t1 = *level.child(0);
    GameObject& t2 = *level.child(1);
    EXPECT_EQ(t1.name(), "T1");
    EXPECT_EQ(t2.name(), "Turret");
    EXPECT_EQ(t1.tag(), "Enemy");
    EXPECT_FALSE(t1.activeSelf());
    EXPECT_TRUE(t2.activeSelf());
    EXPECT_EQ(t1.localPosition(), Vec3(1, 0, 0));
    // Gun comes from the template and Extra from the scene, in that order: additions follow what
    // was copied.
    ASSERT_EQ(t1.childCount(), 2u);
    EXPECT_EQ(t1.child(1)->name(), "Extra");
    // The scene's AllFields is added beside the template's one, not merged into it, although the
    // type is the same.
    ASSERT_EQ(t1.components().size(), 2u);
    // Works with two AllFields present because getComponent returns the first, which is the
    // template's.
    expectSelfContained(t1);
    expectSelfContained(t2);
    // Index 1 is the component added by the scene. Its path runs through the copy to Muzzle, an
    // object the scene file never lists itself.
    EXPECT_EQ(t1.getComponents<AllFields>()[1]->o.get(), t1.findPath("Gun/Muzzle"));
    EXPECT_EQ(t1.getComponent<AllFields>()->t.prototype, engine.findTemplate("Bullet"));

    auto* w = out.roots[1]->getComponent<AllFields>();
    ASSERT_EQ(w->os.size(), 3u);
    EXPECT_EQ(w->os[0].get(), t1.findChild("Gun"));
    EXPECT_EQ(w->os[1].get(), t2.findPath("Gun/Muzzle"));
    // The third path has no leading slash and still resolves from the top of the scene, though
    // Watcher is not under Level.
    EXPECT_EQ(w->os[2].get(), t1.findChild("Extra"));
    EXPECT_NE(engine.findTemplate("Turret"), nullptr);
}

TEST_F(Templates, TemplatesNestInTemplatesAndCopiesStaySelfContained) {
    // Battery uses BigTurret before the file defines it, so the order of entries must not matter.
    // BigTurret is itself a copy of Turret with one override.
    dir.write("templates/battery.json", R"({"uses": ["turret.json"], "templates": [
      {"name": "Battery", "children": [
        {"template": "Turret", "name": "Left"},
        {"template": "BigTurret", "name": "Right"}]},
      {"name": "BigTurret", "template": "Turret", "scale": 2}
    ]})");
    ASSERT_TRUE(loadTemplates(engine, path("templates/battery.json"), error)) << error;
    const GameObject* big = engine.findTemplate("BigTurret");
    ASSERT_NE(big, nullptr);
    // A single number for "scale" applies to all three axes.
    EXPECT_EQ(big->localScale(), Vec3(2));
    expectSelfContained(const_cast<GameObject&>(*big));
    const GameObject& battery = *engine.findTemplate("Battery");
    expectSelfContained(*battery.findChild("Left"));
    expectSelfContained(*battery.findChild("Right"));
    // The scale was set on BigTurret, so the override must survive being copied again into
    // Battery.
    EXPECT_EQ(battery.findChild("Right")->localScale(), Vec3(2));

    GameObject& copy = engine.instantiate(battery, Vec3(0), Quat(1, 0, 0, 0));
    expectSelfContained(*copy.findChild("Left"));
    // This tree has been through every level: Turret to BigTurret, to Battery's Right, to the
    // run-time copy. References must be moved over at each step.
    expectSelfContained(*copy.findChild("Right"));
}

TEST_F(Templates, NestingCyclesAndOverlongChainsFail) {
    // Neither file lists the other in "uses"; loading the folder is what makes both names known,
    // so the cycle spans two files.
    dir.write("cycle/a.json", R"({"templates": [{"name": "A", "children": [{"template": "B"}]}]})");
    dir.write(
        "cycle/b.json",
        R"({"templates": [{"name": "B", "children": [{"name": "X", "children": [{"template": "A"}]}]}]})");
    EXPECT_FALSE(loadTemplates(engine, path("cycle"), error));
    // The path shows where the cycle closes: from A into B, down to its child X, and there to A
    // again. The inner copy has no name of its own, so it appears under its template's name.
    EXPECT_NE(
        error.find("/cycle/b.json: B/X/A: template: templates nested in a cycle: A -> B -> A"),
        std::string::npos)
        << error;

    dir.write("self.json", R"({"templates": [{"name": "S", "children": [{"template": "S"}]}]})");
    EXPECT_FALSE(loadTemplates(engine, path("self.json"), error));
    EXPECT_NE(error.find("self.json: S/S: template: templates nested in a cycle: S -> S"),
              std::string::npos)
        << error;

    // T(n) is a copy of T(n-1): the chain is too deep whatever order the file lists it in.
    auto chain = [](int length, bool reversed) {
        // Builds length entries, T0 up to T(length-1). For length 3 these are T0, T1 copying T0,
        // and T2 copying T1, which makes two copy steps.
        std::vector<std::string> entries{R"({"name": "T0"})"};
        for (int i = 1; i < length; ++i)
            entries.push_back(R"({"name": "T)" + std::to_string(i) + R"(", "template": "T)" +
                              std::to_string(i - 1) + "\"}");
        // Reversed, each entry stands before the one it copies, so the depth cannot be found by
        // simply reading downwards.
        if (reversed) std::reverse(entries.begin(), entries.end());
        std::string json = R"({"templates": [)";
        for (std::size_t i = 0; i < entries.size(); ++i) json += (i ? ", " : "") + entries[i];
        return json + "]}";
    };
    for (bool reversed : {false, true}) {
        // With the limit at 32 this gives 34 templates, T0 to T33. The last is 33 copy steps from
        // T0, one more than allowed.
        dir.write("chain.json", chain(kMaxTemplateNesting + 2, reversed));
        EXPECT_FALSE(loadTemplates(engine, path("chain.json"), error));
        EXPECT_NE(error.find("templates nested more than 32 deep"), std::string::npos) << error;
    }
    // One entry fewer: T32 is exactly 32 steps from T0, and the limit itself is still accepted.
    // The names were all used by the failed loads above, which must have left none of them in the
    // library.
    dir.write("chain.json", chain(kMaxTemplateNesting + 1, true));
    EXPECT_TRUE(loadTemplates(engine, path("chain.json"), error)) << error;
    EXPECT_NE(engine.findTemplate("T32"), nullptr);

    // Copies count toward the hierarchy depth where they are placed.
    std::string tall = "{\"name\": \"Tall\"";
    // Tall is 41 levels high: its root and 40 nested children. The second loop closes the children
    // only; the root's brace is closed where the file is put together.
    for (int i = 0; i < 40; ++i) tall += ", \"children\": [{\"name\": \"N\"";
    for (int i = 0; i < 40; ++i) tall += "}]";
    std::string deep = R"({"template": "Tall"})";
    // Puts 30 objects above the copy, and Deep itself makes 31. With Tall's 41 levels that comes
    // to 72, over the limit of 64, while neither part passes it alone.
    for (int i = 0; i < 30; ++i) deep = R"({"name": "D", "children": [)" + deep + "]}";
    deep = "{\"name\": \"Deep\", \"children\": [" + deep + "]}";
    dir.write("tall.json", R"({"templates": [)" + tall + "}, " + deep + "]}");
    EXPECT_FALSE(loadTemplates(engine, path("tall.json"), error));
    EXPECT_NE(error.find("template \"Tall\" makes the object hierarchy deeper than 64 levels"),
              std::string::npos)
        << error;

    // Tall breaks no rule by itself, yet it is missing too, because it was loaded together with
    // Deep.
    for (const char* name : {"A", "B", "S", "Tall", "Deep"})
        EXPECT_EQ(engine.findTemplate(name), nullptr) << name;
}

TEST_F(Templates, NameClashesFail) {
    dir.write("clash/one.json", R"({"templates": [{"name": "Enemy"}]})");
    dir.write("clash/two.json", R"({"templates": [{"name": "Enemy"}]})");
    EXPECT_FALSE(loadTemplates(engine, path("clash"), error));
    // The blame falls on two.json, since one.json was listed first and had already claimed the
    // name. The message goes on with the place of the first definition, which is not compared
    // here.
    EXPECT_NE(error.find("clash/two.json: templates[0]: template \"Enemy\" is also defined in "),
              std::string::npos)
        << error;
    // The first definition is dropped along with the second.
    EXPECT_EQ(engine.findTemplate("Enemy"), nullptr);

    // Now the name is taken by a template added from code. The file one.json is sound by itself,
    // so only the check against the library can refuse it.
    engine.addTemplate("Enemy", Engine::makeDetached("Enemy"));
    EXPECT_FALSE(loadTemplates(engine, path("clash/one.json"), error));
    EXPECT_NE(
        error.find("one.json: templates[0]: template \"Enemy\" is already in the template library"),
        std::string::npos)
        << error;

    // The name is the key in the library, so a template cannot do without it, unlike a scene
    // object.
    dir.write("noname.json", R"({"templates": [{"tag": "x"}]})");
    EXPECT_FALSE(loadTemplates(engine, path("noname.json"), error));
    EXPECT_NE(error.find("noname.json: templates[0]: a template needs a \"name\""),
              std::string::npos)
        << error;
}

// Files are read side by side but judged in the order they are listed: the first broken one
// in that order is the one reported, however many others are broken too.
TEST_F(Templates, TheFirstBrokenFileInListOrderIsReported) {
    // Becomes the list "../many/t0.json", "../many/t1.json" and so on. The "../" is needed because
    // the scene file lies in scenes/ and paths start from the listing file.
    std::string uses;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "many/t" + std::to_string(i) + ".json";
        // t3 and every later file fail to parse; only t3 fails on its line 2.
        dir.write(name, i < 3    ? R"({"templates": [{"name": "T)" + std::to_string(i) + R"("}]})"
                        : i == 3 ? "{\"templates\": [\n {\"name\": \"T3\",, }]}"
                                 : R"({"templates": [)");
        uses += (i ? ", \"" : "\"") + std::string("../") + name + "\"";
    }
    const std::string scene =
        dir.write("scenes/many.json", "{\"uses\": [" + uses + "], \"objects\": []}");
    SceneContent out;
    // Repeated because the files are read side by side: a result that depended on which read
    // finished first could come out right once by luck.
    for (int run = 0; run < 3; ++run) {
        EXPECT_FALSE(loadSceneFile(engine, scene, out, error));
        EXPECT_NE(error.find("many/t3.json: line 2, column 16: syntax error"), std::string::npos)
            << error;
    }
    // t0.json parses and comes before the broken file, but its template is not kept either.
    EXPECT_EQ(engine.findTemplate("T0"), nullptr);
}

TEST_F(Templates, LoadIsAllOrNothingAndFilesLoadOnce) {
    dir.write("set/good.json", R"({"templates": [{"name": "Good"}]})");
    dir.write("set/worse.json", R"({"templates": [{"name": "Worse", "components": [
      {"type": "AllFields", "fields": {"o": "./Missing"}}]}]})");
    // good.json has no fault; the missing object in worse.json fails the folder as a whole.
    EXPECT_FALSE(loadTemplates(engine, path("set"), error));
    EXPECT_NE(error.find("set/worse.json: Worse: AllFields.o: no object at \"./Missing\""),
              std::string::npos)
        << error;
    EXPECT_EQ(engine.findTemplate("Good"), nullptr);

    // Nothing was recorded as loaded: once the file is fixed the same folder loads.
    dir.write("set/worse.json", R"({"templates": [{"name": "Worse"}]})");
    ASSERT_TRUE(loadTemplates(engine, path("set"), error)) << error;
    const GameObject* good = engine.findTemplate("Good");
    ASSERT_NE(good, nullptr);

    // Loading again (directly or through a scene's "uses") keeps the first prototypes, so
    // references to them stay valid.
    ASSERT_TRUE(loadTemplates(engine, path("set/good.json"), error)) << error;
    const std::string scene = dir.write("s.json", R"({"uses": ["set"], "objects": [
      {"components": [{"type": "AllFields", "fields": {"t": "Good"}}]}]})");
    SceneContent out;
    ASSERT_TRUE(loadSceneFile(engine, scene, out, error)) << error;
    // Compares addresses: an equal prototype at a new address would leave earlier references
    // pointing at the old one.
    EXPECT_EQ(engine.findTemplate("Good"), good);
    EXPECT_EQ(out.roots[0]->getComponent<AllFields>()->t.prototype, good);
}

// Two groups under /Groups, each a copy of a template in a file of its own; things outside
// refer into both. Group B's file holds a fault that only building it finds.
class UnbuiltGroups : public Templates {
protected:
    // The base version runs first, as it registers the component types these files use.
    void SetUp() override {
        Templates::SetUp();
        dir.write("groups/a.json", R"({"version": 1, "templates": [{"name": "GroupA",
          "children": [{"name": "Gun", "components": [{"type": "CallTarget"}]}]}]})");
        // The JSON is well formed and the template's name can be read. The unknown type matters
        // only once GroupB's contents are built.
        dir.write("groups/b.json", R"({"templates": [{"name": "GroupB", "children": [
          {"name": "Gun", "components": [{"type": "CallTarget"}]},
          {"name": "Odd", "components": [{"type": "NoSuchType"}]}]}]})");
        // Watcher mixes references to A and B in the same lists, so a load with one group unbuilt
        // must sort them entry by entry.
        scene = dir.write("scene.json", R"({"uses": ["groups"], "objects": [
          {"name": "Groups", "children": [
            {"name": "A", "template": "GroupA", "active": false},
            {"name": "B", "template": "GroupB", "active": false, "position": [1, 2, 3],
             "children": [{"name": "Extra"}]}]},
          {"name": "Watcher", "components": [{"type": "AllFields", "fields": {
            "os": ["/Groups/A/Gun", "/Groups/B/Gun", "/Groups/B"],
            "comp": "/Groups/B/Gun",
            "calls": [{"target": "/Groups/B/Gun", "component": "CallTarget", "op": "Hit"},
                      {"target": "/Groups/A/Gun", "component": "CallTarget", "op": "Hit"}]}}]}
        ]})");
    }
    // Names the group to build and lists the other as unbuilt: only("A") gives {"/Groups/B"}.
    SceneLoadOptions only(const std::string& group) const {
        SceneLoadOptions o;
        for (const char* g : {"A", "B"})
            if (group != g) o.unbuilt.push_back(std::string("/Groups/") + g);
        return o;
    }
    std::string scene;
};

TEST_F(UnbuiltGroups, UnbuiltObjectsAreBareAndTheirFilesAreNotRead) {
    SceneContent out;
    ASSERT_TRUE(loadSceneFile(engine, scene, out, error, only("A"))) << error;
    GameObject& groups = *out.roots[0];
    GameObject& a = *groups.findChild("A");
    GameObject& b = *groups.findChild("B");
    ASSERT_NE(a.findChild("Gun"), nullptr);
    // B keeps what the scene file gives it, and nothing else.
    EXPECT_EQ(b.childCount(), 0u);
    EXPECT_TRUE(b.components().empty());
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(b.localPosition(), Vec3(1, 2, 3));
    // References into B read as null, the call into it is left out, the rest are made.
    auto* w = out.roots[1]->getComponent<AllFields>();
    ASSERT_EQ(w->os.size(), 3u);
    EXPECT_EQ(w->os[0].get(), a.findChild("Gun"));
    // The entry stays in the list as null, so the ones after it keep their index. The next one, B
    // itself, does resolve, because the bare object exists.
    EXPECT_EQ(w->os[1].get(), nullptr);
    EXPECT_EQ(w->os[2].get(), &b);
    EXPECT_EQ(w->comp.get(), nullptr);
    // Calls are treated differently from references: the entry is removed, so the call into A,
    // written second, is now at index 0.
    ASSERT_EQ(w->calls.size(), 1u);
    EXPECT_EQ(w->calls[0].target.get(), a.findChild("Gun"));
    EXPECT_NE(engine.findTemplate("GroupA"), nullptr);
    EXPECT_EQ(engine.findTemplate("GroupB"), nullptr);

    // The same engine later builds B: its file is read then, and its fault reported.
    SceneContent again;
    // GroupA is already in the library from the first load and causes no clash; only b.json is new
    // to the engine.
    EXPECT_FALSE(loadSceneFile(engine, scene, again, error, only("B")));
    EXPECT_NE(error.find("groups/b.json: GroupB/Odd: components[0]: unknown component type "
                         "\"NoSuchType\""),
              std::string::npos)
        << error;
    dir.write("groups/b.json", R"({"templates": [{"name": "GroupB", "children": [
      {"name": "Gun", "components": [{"type": "CallTarget"}]}]}]})");
    // The failed attempt did not mark b.json as loaded, so the corrected text is read.
    ASSERT_TRUE(loadSceneFile(engine, scene, again, error, only("B"))) << error;
    GameObject& b2 = *again.roots[0]->findChild("B");
    ASSERT_EQ(b2.childCount(), 2u);
    const auto& calls = again.roots[1]->getComponent<AllFields>()->calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target.get(), b2.findChild("Gun"));
    // A is bare this time although its template is in the library: the options decide, not what
    // happens to be loaded.
    EXPECT_EQ(again.roots[0]->findChild("A")->childCount(), 0u);
}

TEST_F(UnbuiltGroups, ATemplateBehindAnotherInALargeFileIsFound) {
    // Only the head of a large file is read at first: its first template's name. A template
    // later in it is looked for there when nothing else defines it.
    std::string padding;
    // Adds about 6.7 KB of children inside GroupB, which pushes Shared far from the start of the
    // file.
    for (int i = 0; i < 400; ++i) padding += R"({"name": "P)" + std::to_string(i) + R"("},)";
    // Drops the comma after the last entry, which JSON does not allow.
    padding.pop_back();
    dir.write("groups/b.json", R"({"templates": [{"name": "GroupB", "children": [)" + padding +
                                   R"(]}, {"name": "Shared", "children": [{"name": "Piece"}]}]})");
    dir.write("groups/a.json", R"({"templates": [{"name": "GroupA", "children": [
      {"name": "Gun", "components": [{"type": "CallTarget"}]}, {"template": "Shared"}]}]})");
    SceneContent out;
    // GroupB is not wanted in this load. Only GroupA's use of Shared gives a reason to go further
    // into b.json.
    ASSERT_TRUE(loadSceneFile(engine, scene, out, error, only("A"))) << error;
    EXPECT_NE(out.roots[0]->findPath("A/Shared/Piece"), nullptr);
    EXPECT_NE(engine.findTemplate("Shared"), nullptr);
}

TEST_F(UnbuiltGroups, FilesTheScanCannotReadPlainlyAreParsedAndReportedAsBefore) {
    // A syntax slip in the file of an unbuilt group still fails the load, with the parser's
    // message; so does a template name defined twice.
    for (const char* text :
         {R"({"templates": [{"name": "GroupB", )", R"({"templates": [{"name": "GroupA"}]})"}) {
        // The first text breaks off inside an object; the second is valid but defines GroupA
        // again, as a.json does. Both must fail although B is left unbuilt.
        dir.write("groups/b.json", text);
        SceneContent out;
        EXPECT_FALSE(loadSceneFile(engine, scene, out, error, only("A"))) << text;
        EXPECT_NE(error.find("groups/b.json"), std::string::npos) << error;
    }
}

TEST_F(Templates, FailedSceneLeavesTheLibraryUnchanged) {
    const std::string scene =
        dir.write("scenes/level.json", R"({"uses": ["../templates/turret.json"],
      "objects": [{"name": "L", "children": [{"template": "Turret"}], "components": [
        {"type": "AllFields", "fields": {"o": "/L/Turret/Barrel"}}]}]})");
    SceneContent out;
    // The template files are fine here. The fault is in the scene's own reference, since Turret
    // has a Gun but no Barrel, and the templates must still be held back.
    EXPECT_FALSE(loadSceneFile(engine, scene, out, error));
    EXPECT_NE(error.find("scenes/level.json: L: AllFields.o: no object at \"/L/Turret/Barrel\""),
              std::string::npos)
        << error;
    EXPECT_EQ(engine.findTemplate("Turret"), nullptr);
    EXPECT_EQ(engine.findTemplate("Bullet"), nullptr);
    EXPECT_TRUE(out.roots.empty());

    // "uses" is transitive and relative to each listing file.
    dir.write("scenes/level.json", R"({"uses": ["../templates/turret.json"],
      "objects": [{"name": "L", "children": [{"template": "Turret"}]}]})");
    ASSERT_TRUE(loadSceneFile(engine, scene, out, error)) << error;
    // The scene names only turret.json; Bullet arrives through that file's own "uses", looked up
    // beside it in templates/.
    EXPECT_NE(engine.findTemplate("Bullet"), nullptr);
}

// Scene copies and run-time copies are made by the same routine: a component that cannot be
// copied fails a scene load naming it, and is left out of a run-time copy with a logged error.
TEST_F(Templates, ComponentsThatCannotBeCopied) {
    registerComponent<Pinned>();
    const std::string tmpl = dir.write("templates/pinned.json", R"({"templates": [
      {"name": "Anchor", "components": [{"type": "Probe"}],
       "children": [{"name": "Post", "components": [{"type": "Pinned"}, {"type": "Probe"}]}]}]})");
    const std::string scene = dir.write("scenes/s.json", R"({"uses": ["../templates/pinned.json"],
      "objects": [{"name": "Root", "children": [{"name": "A", "template": "Anchor"}]}]})");
    SceneContent out;
    EXPECT_FALSE(loadSceneFile(engine, scene, out, error));
    // The whole message is compared. It gives the place of the copy in the scene, Root/A, and the
    // template and type, but not the child Post that holds the component.
    EXPECT_EQ(error,
              scene + ": Root/A: template \"Anchor\": component type \"Pinned\" cannot be copied");
    EXPECT_TRUE(out.roots.empty());

    // Loading the template alone succeeds: its Pinned is created from the file, and only a copy
    // would need the deleted constructor.
    ASSERT_TRUE(loadTemplates(engine, tmpl, error)) << error;
    LogCapture log;
    GameObject& copy =
        engine.instantiate(*engine.findTemplate("Anchor"), Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Component type Pinned cannot be copied; left out of Anchor/Post"));
    GameObject* post = copy.findChild("Post");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->getComponent<Pinned>(), nullptr);
    // Probe comes after Pinned on the same object, so this shows that copying went on past the
    // refused component.
    EXPECT_NE(post->getComponent<Probe>(), nullptr);
}

}  // namespace
}  // namespace jb::test
