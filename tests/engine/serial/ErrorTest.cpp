// Broken scene text: each fails the whole load with one message naming the file, the object
// path and the field, hands nothing over and runs no component callback.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "engine/serial/detail/JsonScan.h"
#include "tests/engine/serial/SerialTestTypes.h"

namespace jb::test {
namespace {

// Feeds broken scene text and files to the loaders and checks that they are refused with a message
// that says where the problem is. A table pairs each broken text with a fragment of the expected
// message, and small helpers wrap one broken piece in an otherwise valid scene, which a separate
// test loads unbroken. The caps on nesting, value count, object depth and file size have tests of
// their own. The last test calls the scanner for depth and duplicate keys directly.
struct BrokenCase {
    // Printed with each failed check, since one loop runs the whole table.
    const char* title;
    std::string json;
    std::string message;  // expected fragment
};

// Wraps the objects of a scene whose first root is "Canvas/Panel/PlayButton" around the given
// component list, next to a "Menu" root that has a CallTarget and an OtherTarget.
std::string button(const std::string& components) {
    // PlayButton's component list sits on the third line of this text, and a case that expects a
    // line and column depends on the exact layout, spaces included. The Probe on Menu is there to
    // count callbacks, should any object of the failed scene come to life.
    return R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "children": [
        {"name": "PlayButton", "components": [)" +
           components + R"(]}]}]},
      {"name": "Menu", "components": [{"type": "Probe"}, {"type": "CallTarget"}, {"type": "OtherTarget"}]}
    ]})";
}

// Puts f inside the fields of an AllFields component, so errors are reported as
// "AllFields.<field>". Cases that break the component entry itself use button() directly and are
// reported as "components[0]".
std::string fields(const std::string& f) {
    return button(R"({"type": "Probe"}, {"type": "AllFields", "fields": {)" + f + "}}");
}

// For keys of the object itself, not of a component. A comma already stands before keys, so an
// empty string would make the JSON invalid.
std::string object(const std::string& keys) {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Probe"}]}, {"name": "X", )" +
           keys + "}]}";
}

// The start of each message about PlayButton: the source name given to loadSceneJson, then the
// object's path from its root.
const std::string kButton = "menu.json: Canvas/Panel/PlayButton: ";

// "0, 0, ..., 0" with n zeros.
std::string zeros(std::size_t n) {
    // Each value after the first adds exactly two characters, ",0", so n zeros take 2n - 1
    // characters. The columns expected for the value cap are worked out from that.
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) s += i == 0 ? "0" : ",0";
    return s;
}

// The messages are fragments, so a case can stop where the exact wording no longer matters, as
// "truncated" does after "syntax error".
std::vector<BrokenCase> brokenCases() {
    // Where two checks could apply, the message shows which one answers. 1e400 does not fit a
    // double and fails in the parser, without an object path, while 1e39 parses and fails at the
    // field, with its path. A syntax error after a duplicate key wins over the duplicate. In "too
    // many values", 17 values (objects, arrays and strings, but not keys) come before the zeros,
    // so the millionth value is zero number 999983. The list opens at column 105, and the comma
    // after that zero is at 105 + 2 * 999983 = 2000071.
    return {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         "menu.json: line 2, column 16: syntax error while parsing object key - unexpected ','"},
        {"truncated", R"({"objects": [)", "menu.json: line 1, column 14: syntax error"},
        {"number overflow", fields(R"("f": 1e400)"), "menu.json: number overflow parsing '1e400'"},
        {"not an object", "[]", "menu.json: expected a scene object, got an array"},
        {"no objects", "{}", "menu.json: missing \"objects\""},
        {"unknown top-level key", R"({"objects": [], "object": []})",
         "menu.json: unknown key \"object\""},
        {"bad version", R"({"version": 2, "objects": []})", "menu.json: version: only version 1"},
        {"duplicate key", "{\"objects\": [{\"name\": \"A\",\n \"name\": \"B\"}]}",
         "menu.json: line 2, column 2: duplicate key \"name\""},
        {"unknown component type", button(R"({"type": "Buton"})"),
         kButton + "components[0]: unknown component type \"Buton\""},
        {"component without type", button(R"({"fields": {}})"),
         kButton + "components[0]: missing \"type\""},
        {"unknown field", fields(R"("onClik": 1)"),
         kButton + "AllFields.onClik: unknown field (AllFields has b, i, f,"},
        {"wrong value type", fields(R"("f": "fast")"),
         kButton + "AllFields.f: expected a number, got string \"fast\""},
        {"bool from number", fields(R"("b": 1)"),
         kButton + "AllFields.b: expected true or false, got 1"},
        {"integer from fraction", fields(R"("i": 2.5)"),
         kButton + "AllFields.i: expected an integer, got 2.5"},
        {"integer too big", fields(R"("i": 2147483648)"),
         kButton + "AllFields.i: integer 2147483648 is out of range"},
        {"integer too small", fields(R"("is": [0, -2147483649])"),
         kButton + "AllFields.is[1]: integer -2147483649 is out of range"},
        {"float out of range", fields(R"("f": 1e39)"),
         kButton + "AllFields.f: number 1e+39 is out of range"},
        {"array expected", fields(R"("fs": 1)"),
         kButton + "AllFields.fs: expected an array of number values, got 1"},
        {"vector size", fields(R"("v3s": [[1, 2, 3], [1, 2]])"),
         kButton + "AllFields.v3s[1]: expected an array of 3 numbers, got an array"},
        {"vector element", fields(R"("v2": [1, "2"])"),
         kButton + "AllFields.v2[1]: expected a number, got string \"2\""},
        {"bad colour text", fields(R"("c": "#ff00zz")"),
         kButton + "AllFields.c: expected \"#rrggbb\" or \"#rrggbbaa\", got \"#ff00zz\""},
        {"colour size", fields(R"("cs": [[1, 1]])"),
         kButton + "AllFields.cs[0]: expected [r, g, b, a] or \"#rrggbbaa\", got an array"},
        {"unknown enum name", fields(R"("e": "Bright")"),
         kButton + "AllFields.e: unknown enum name \"Bright\" (one of Off, Dim, Full)"},
        {"enum index out of range", fields(R"("es": ["Off", 3])"),
         kButton + "AllFields.es[1]: enum index 3 is out of range 0..2"},
        {"enum name without names", fields(R"("plainEnum": "Full")"),
         kButton + "AllFields.plainEnum: unknown enum name \"Full\" (this field takes indices)"},
        {"dangling object reference", fields(R"("o": "/Canvas/Panl")"),
         kButton + "AllFields.o: no object at \"/Canvas/Panl\""},
        {"dangling relative reference", fields(R"("os": ["./Panel", "./Nope"])"),
         kButton + "AllFields.os[1]: no object at \"./Nope\""},
        {"empty path", fields(R"("o": "/")"), kButton + "AllFields.o: empty object path"},
        {"object reference of wrong type", fields(R"("o": 5)"),
         kButton + "AllFields.o: expected an object path or null, got 5"},
        {"component reference to object without one", fields(R"("comp": "/Canvas")"),
         kButton + "AllFields.comp: Canvas has no CallTarget"},
        {"component reference of wrong type",
         fields(R"("comp": {"object": "/Menu", "component": "Probe"})"),
         kButton + "AllFields.comp: Probe is not a CallTarget"},
        {"component reference to missing component",
         fields(R"("comps": [{"object": "/Menu", "component": "SubTarget"}])"),
         kButton + "AllFields.comps[0]: Menu has no SubTarget"},
        {"component reference with unknown type",
         fields(R"("comp": {"object": "/Menu", "component": "Nope"})"),
         kButton + "AllFields.comp: unknown component type \"Nope\""},
        {"dangling template reference", fields(R"("ts": ["Bulet"])"),
         kButton + "AllFields.ts[0]: no template \"Bulet\""},
        {"bound call to missing operation",
         fields(R"("calls": [{"target": "/Menu", "component": "CallTarget", "op": "btnPlya"}])"),
         kButton + "AllFields.calls[0]: no operation \"btnPlya\" on CallTarget"},
        {"bound call to missing operation on any component",
         fields(R"("call": {"target": "/Menu", "op": "btnPlya"})"),
         kButton + "AllFields.call: no operation \"btnPlya\" on any component of Menu"},
        {"bound call to absent component",
         fields(R"("call": {"target": "/Canvas", "component": "CallTarget", "op": "Hit"})"),
         kButton + "AllFields.call: Canvas has no CallTarget"},
        {"bound call to dangling target", fields(R"("call": {"target": "/Menuu", "op": "Hit"})"),
         kButton + "AllFields.call: no object at \"/Menuu\""},
        {"bound call with wrong argument kind",
         fields(
             R"("call": {"target": "/Menu", "component": "CallTarget", "op": "TakeInt", "arg": "3"})"),
         kButton + "AllFields.call: operation CallTarget.TakeInt takes an integer argument, got "
                   "string \"3\""},
        {"bound call with fractional int argument",
         fields(
             R"("call": {"target": "/Menu", "component": "CallTarget", "op": "TakeInt", "arg": 1.5})"),
         kButton +
             "AllFields.call: operation CallTarget.TakeInt takes an integer argument, got 1.5"},
        {"bound call with argument to no-argument operation",
         fields(R"("call": {"target": "/Menu", "component": "CallTarget", "op": "Hit", "arg": 1})"),
         kButton + "AllFields.call: operation CallTarget.Hit takes no argument, got 1"},
        {"bound call with dangling object argument",
         fields(
             R"("call": {"target": "/Menu", "component": "CallTarget", "op": "TakeObject", "arg": "/Gone"})"),
         kButton + "AllFields.call.arg: no object at \"/Gone\""},
        {"bound call reaching operations with different arguments",
         fields(R"("call": {"target": "/Menu", "op": "Hit", "arg": 1})"),
         kButton + "AllFields.call: CallTarget.Hit and OtherTarget.Hit take different arguments; "
                   "name the component"},
        {"bound call without op", fields(R"("call": {"target": "/Menu"})"),
         kButton + "AllFields.call: missing \"op\""},
        {"bound call with unknown key",
         fields(R"("call": {"target": "/Menu", "op": "Hit", "args": 1})"),
         kButton + "AllFields.call: unknown key \"args\""},
        {"unknown object key", object(R"("postion": [0, 0, 0])"),
         "menu.json: X: unknown key \"postion\""},
        {"layer out of range", object(R"("layer": 32)"), "menu.json: X: layer: 32 is not in 0..31"},
        {"name with slash", R"({"objects": [{"name": "A/B"}]})",
         "menu.json: objects[0]: name: an object name cannot contain '/'"},
        {"child not an object", object(R"("children": [{}, 3])"),
         "menu.json: X: children[1]: expected an object, got 3"},
        {"position size", object(R"("position": [0, 0])"),
         "menu.json: X: position: expected an array of 3 numbers"},
        {"unknown template instance", object(R"("template": "Nope")"),
         "menu.json: X: template: no template \"Nope\""},
        {"missing template file", R"({"uses": ["templates/none.json"], "objects": []})",
         "menu.json: uses[0]: no such file or folder \"templates/none.json\""},
        {"uses not a list", R"({"uses": "templates", "objects": []})",
         "menu.json: uses: expected an array of paths, got string \"templates\""},
        {"syntax error after a duplicate key", R"({"objects": [{"name": "A", "name": "B"},, ]})",
         "menu.json: line 1, column 41: syntax error while parsing value - unexpected ','"},
        {"duplicate key written with an escape",
         "{\"objects\": [{\"name\": \"A\",\n \"na\\u006de\": \"B\"}]}",
         "menu.json: line 2, column 2: duplicate key \"na\\u006de\""},
        {"colour channel above 1", fields(R"("c": [1, 0.5, 1.5])"),
         kButton + "AllFields.c[2]: colour channel 1.5 is outside 0..1"},
        {"colour channel below 0", fields(R"("cs": [[0, 0, 0, 1], [0, 0, 0, -0.25]])"),
         kButton + "AllFields.cs[1][3]: colour channel -0.25 is outside 0..1"},
        {"too many values", fields("\"fs\": [" + zeros(kMaxJsonValues) + "]"),
         "menu.json: line 3, column 2000071: more than 1000000 values"},
    };
}

class BrokenScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any load: without it even the valid parts of the helpers' scenes would
        // fail as unknown component types.
        registerSerialTestComponents();
        // The counter is static and so shared by all tests in the program; resetting it makes a
        // test's final check cover its own loads only.
        Probe::callbacks = 0;
    }
};

TEST_F(BrokenScene, EachFailsWithOneMessageAndHandsNothingOver) {
    for (const BrokenCase& c : brokenCases()) {
        // A new engine, output and error per case, so that nothing left by one case can hide or
        // cause a failure in the next.
        Engine engine;
        SceneContent out;
        std::string error;
        EXPECT_FALSE(loadSceneJson(engine, c.json, out, error, "menu.json")) << c.title;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.title << "\n  expected: " << c.message << "\n  got:      " << error;
        // A line break would mean a second message, or a parser message passed on in several
        // lines.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.title << ": " << error;
        EXPECT_TRUE(out.roots.empty()) << c.title;
        // Checked apart from out.roots: a partly built scene must not reach the engine either.
        EXPECT_TRUE(engine.roots().empty()) << c.title;
    }
    // Checked after the loop, when every engine has been destroyed, so callbacks from teardown
    // would be counted too.
    EXPECT_EQ(Probe::callbacks, 0);
}

TEST_F(BrokenScene, TheCaseTableStartsFromValidScenes) {
    // The helpers build valid scenes when nothing is broken, so each case fails for its own
    // reason only.
    Engine engine;
    // The first scene below refers to this template by name, so it has to be registered before the
    // load.
    engine.addTemplate("Bullet", Engine::makeDetached("Bullet"));
    // One scene from each helper. Layer 31 is the highest allowed, which puts the table's 32 just
    // one past the limit.
    for (const std::string& json : {fields(R"("o": "/Canvas/Panel", "ts": ["Bullet"])"),
                                    object(R"("layer": 31)"), button(R"({"type": "Probe"})")}) {
        SceneContent out;
        std::string error;
        EXPECT_TRUE(loadSceneJson(engine, json, out, error, "menu.json")) << error;
    }
}

TEST_F(BrokenScene, DeepJsonFailsBeforeParsing) {
    // Both kinds of nesting are tried: arrays directly inside arrays, and objects as the value of
    // a key.
    for (const char* open : {"[", "{\"a\":"}) {
        std::string json;
        // Nothing is ever closed, so a parser that ran first would go 100000 levels down and then
        // report a syntax error at the end of the text. The depth message shows that the scan came
        // before it.
        for (int i = 0; i < 100000; ++i) json += open;
        Engine engine;
        SceneContent out;
        std::string error;
        EXPECT_FALSE(loadSceneJson(engine, json, out, error, "deep.json"));
        // Only the start is compared, because the column differs: a level takes one character for
        // "[" and five for "{"a":".
        EXPECT_EQ(error.rfind("deep.json: line 1, column ", 0), 0u) << error;
        EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
        // Building a single object is a separate way in and must apply the same cap; it reports
        // failure by returning null.
        EXPECT_EQ(buildObjectFromJson(engine, json, error, "deep.json"), nullptr);
        EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
    }
}

// Makes one object, not a scene, so the text suits buildObjectFromJson. For depth 2 it gives L0
// with the child L1, whose own children list is empty. Each object adds two JSON levels, the
// object and its list, so 65 objects make 130 levels. That stays under the JSON limit of 256 and
// leaves the object limit to answer.
std::string nestedObjects(int depth) {
    std::string json;
    for (int i = 0; i < depth; ++i)
        json += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
    for (int i = 0; i < depth; ++i) json += "]}";
    return json;
}

// Refused from the count before the values are built: the parser used to take 1.4 GB of memory
// for this file before it said no.
TEST_F(BrokenScene, HugeArrayIsRefusedBeforeItIsBuilt) {
    // "x" would also be refused as an unknown top-level key, but only once the values had been
    // built. The expected message proves that the count came first.
    std::string json = "{\"objects\": [], \"x\": [" + zeros(30'000'000) + "]}";
    ASSERT_GT(json.size(), 60'000'000u);
    rusage before{};
    // On Linux ru_maxrss is the highest resident size the process has reached, in KiB, and it
    // never goes down. The difference taken at the end is how far the two calls below pushed that
    // peak up.
    getrusage(RUSAGE_SELF, &before);
    Engine engine;
    SceneContent out;
    std::string error;
    EXPECT_FALSE(loadSceneJson(engine, json, out, error, "huge.json"));
    // The root object, the empty list and the "x" list are three values, so the millionth is zero
    // number 999997. The "x" list opens at column 22, and the comma after that zero is at 22 + 2 *
    // 999997 = 2000016.
    EXPECT_EQ(error, "huge.json: line 1, column 2000016: more than 1000000 values");
    // Inside the measured stretch on purpose, so the memory limit covers both ways in.
    EXPECT_EQ(buildObjectFromJson(engine, json, error, "huge.json"), nullptr);
    EXPECT_NE(error.find("more than 1000000 values"), std::string::npos) << error;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The text itself and one copy of it, plus the capped parse (16 bytes per value); the
    // address sanitizer's allocator adds its own margin around each block (gcc says so with
    // __SANITIZE_ADDRESS__, clang with __has_feature).
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kMaxGrowthKiB = 400 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The feature test has its own nested #if because a preprocessor that does not know
    // __has_feature cannot parse a condition that calls it, even after a defined() check on the
    // same line.
    constexpr long kMaxGrowthKiB = 400 * 1024;
#else
    constexpr long kMaxGrowthKiB = 200 * 1024;
#endif
#else
    constexpr long kMaxGrowthKiB = 200 * 1024;
#endif
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, kMaxGrowthKiB) << "KiB of peak growth";
}

TEST_F(BrokenScene, ObjectHierarchyDepthIsCapped) {
    Engine engine;
    std::string error;
    // Exactly at the limit: 64 objects, L0 to L63, are accepted.
    EXPECT_NE(buildObjectFromJson(engine, nestedObjects(kMaxObjectDepth), error), nullptr) << error;
    // One object more adds L64, the first level to be refused.
    EXPECT_EQ(buildObjectFromJson(engine, nestedObjects(kMaxObjectDepth + 1), error, "d"), nullptr);
    // The path lists all 65 names, so only its beginning and its end are compared.
    EXPECT_EQ(error.rfind("d: L0/L1/L2/", 0), 0u) << error;
    EXPECT_NE(error.find("/L63/L64: object hierarchy deeper than 64 levels"), std::string::npos)
        << error;
}

TEST_F(BrokenScene, FileProblems) {
    TempDir dir;
    Engine engine;
    SceneContent out;
    std::string error;
    // The folder exists but this name is never written in it, so the error is about the file
    // alone.
    const std::string missing = (dir.path() / "none.json").string();
    EXPECT_FALSE(loadSceneFile(engine, missing, out, error));
    EXPECT_EQ(error, missing + ": no such file");

    // A folder exists and yet is not a file to read, so it gets a message different from that for
    // a missing path.
    EXPECT_FALSE(loadSceneFile(engine, dir.path().string(), out, error));
    EXPECT_EQ(error, dir.path().string() + ": not a regular file");

    // A sparse file past the cap is refused from its size, without reading it.
    const std::string big = dir.write("big.json", "");
    // The smallest size that is refused, one byte past the cap.
    std::filesystem::resize_file(big, kMaxFileBytes + 1);
    EXPECT_FALSE(loadSceneFile(engine, big, out, error));
    EXPECT_EQ(error, big + ": larger than 64 MiB");
    EXPECT_FALSE(loadTemplates(engine, big, error));
    EXPECT_EQ(error, big + ": larger than 64 MiB");

    // The wording differs from loadSceneFile's for the same path, so the two messages are checked
    // separately.
    EXPECT_FALSE(loadTemplates(engine, missing, error));
    EXPECT_EQ(error, missing + ": no such file or folder");

    // The comma after "A" is missing. Column 20 is the closing quote of "tag", since the parser
    // reports the end of the token it did not expect.
    const std::string bad =
        dir.write("bad.json", "{\"objects\": [\n  {\"name\": \"A\" \"tag\": 1}]}");
    EXPECT_FALSE(loadSceneFile(engine, bad, out, error));
    EXPECT_EQ(error, bad +
                         ": line 2, column 20: syntax error while parsing object - unexpected "
                         "string literal; expected '}'");
    // out was passed to each loadSceneFile call in this test, so this one check covers them all.
    EXPECT_TRUE(out.roots.empty());
}

TEST(JsonScan, CountsOnlyStructuralBrackets) {
    struct Case {
        std::string text;
        int maxDepth;
        // True when a depth error is expected; its wording is left to DeepJsonFailsBeforeParsing.
        bool deep;
        // The whole message, compared exactly, or empty when no duplicate is expected.
        std::string duplicate;
    };
    const Case cases[] = {
        {"[[1]]", 2, false, ""},
        {"[[[1]]]", 2, true, ""},
        {R"(["[[[[", "\"[[[["])", 1, false, ""},  // brackets and escaped quotes inside strings
        {R"({"a": {"a": 1}, "b": [{"a": 2}, {"a": 3}]})", 8, false, ""},
        {"{\"a\": 1,\n  \"b\": 2, \"a\": 3}", 8, false, "line 2, column 11: duplicate key \"a\""},
        {R"({"a": "x", "b": "a"})", 8, false, ""},  // a value equal to a key is not a key
        {R"({"k\\": 1, "k\\": 2})", 8, false, "line 1, column 12: duplicate key \"k\\\\\""},
        {R"({"time": 1, "ti\u006de": 2})", 8, false,
         "line 1, column 13: duplicate key \"ti\\u006de\""},
        {R"({"a\ud83d\ude00": 1, "a😀": 2})", 8, false, "line 1, column 22: duplicate key \"a😀\""},
        {R"({"t\\u006d": 1, "tm": 2})", 8, false, ""},  // an escaped backslash, not an escape
    };
    for (const Case& c : cases) {
        const auto r = detail::scanJson(c.text, c.maxDepth);
        // Both results are checked for every case, so a text that is too deep must not report a
        // duplicate as well, nor the other way round.
        EXPECT_EQ(!r.depthError.empty(), c.deep) << c.text;
        EXPECT_EQ(r.duplicateKey, c.duplicate) << c.text;
    }
}

}  // namespace
}  // namespace jb::test
