// Animator: transitions on parameters and exit time, cross-fades, clip events through loops and
// long frames, the unknown-parameter warning and controller file errors.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb::test {
namespace {

using Lines = std::vector<std::string>;

/// Receives clip events (Mark, Step) and can run a hook from inside one.
class EventProbe : public Behaviour {
public:
    Lines* out = nullptr;
    std::function<void(EventProbe&, const std::string&)> hook;
    void Mark(std::string s) {
        out->push_back(s);
        if (hook) hook(*this, s);
    }
    void Step(int n) { out->push_back("Step " + std::to_string(n)); }
    static void describe(TypeBuilder<EventProbe>& t) {
        t.name("TestEventProbe").op("Mark", &EventProbe::Mark).op("Step", &EventProbe::Step);
    }
};

/// Reads the animator's state in its frame step, then optionally sets a parameter.
class FrameProbe : public Behaviour {
public:
    Animator* anim = nullptr;
    Lines seen;
    std::function<void(FrameProbe&)> hook;
    void onFrame() override {
        if (anim != nullptr) seen.push_back(anim->currentStateName(0));
        if (hook) hook(*this);
    }
};

constexpr const char* kDino = R"({
  "parameters": {"isRun": false, "speedrun": false, "isBite": false, "isdeath": false},
  "layers": [
    {"name": "Base", "defaultState": "idle",
     "states": [
       {"name": "idle", "length": 1, "loop": true, "transitions": [
          {"to": "sprint", "when": {"isRun": true, "speedrun": true}},
          {"to": "walk", "when": {"isRun": true}},
          {"to": "bite 0", "when": {"isBite": true}, "duration": 0.1}]},
       {"name": "walk", "length": 0.8, "loop": true, "transitions": [
          {"to": "idle", "when": {"isRun": false}},
          {"to": "sprint", "when": {"speedrun": true}}]},
       {"name": "sprint", "length": 0.6, "loop": true, "speed": 1.5, "transitions": [
          {"to": "walk", "when": {"speedrun": false}}]},
       {"name": "bite 0", "length": 0.5, "transitions": [{"to": "idle", "exitTime": 1}]},
       {"name": "death", "length": 2}
     ],
     "anyState": [{"to": "death", "when": {"isdeath": true}}]},
    {"name": "Jaw",
     "states": [
       {"name": "closed", "length": 1, "loop": true,
        "transitions": [{"to": "open", "when": {"isBite": true}}]},
       {"name": "open", "length": 0.2, "transitions": [{"to": "closed", "exitTime": 1}]}
     ]}
  ]
})";

constexpr const char* kEvents = R"({
  "parameters": {"go": false},
  "layers": [{"states": [
    {"name": "walk", "length": 0.1, "loop": true,
     "events": [{"time": 0.05, "op": "Step", "arg": 1}, {"time": 0, "op": "Step", "arg": 0}]},
    {"name": "attack", "length": 0.2,
     "events": [{"time": 0.1, "op": "Mark", "arg": "hit"}],
     "transitions": [{"to": "rest", "exitTime": 1}]},
    {"name": "rest", "length": 1, "loop": true,
     "events": [{"time": 0, "op": "Mark", "arg": "rest0"}, {"time": 0.05, "op": "Mark", "arg": "rest1"}]},
    {"name": "seq", "length": 1,
     "events": [{"time": 0.1, "op": "Mark", "arg": "a"}, {"time": 0.2, "op": "Mark", "arg": "b"},
                {"time": 0.3, "op": "Mark", "arg": "c"}]},
    {"name": "swim", "length": 1, "loop": true,
     "transitions": [{"to": "dive", "when": {"go": true}, "exitTime": 0.5}]},
    {"name": "dive", "length": 1}
  ]}]
})";

class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        log::setStderrEnabled(false);
        registerAnimComponents();
        lib.addFromText("dino", kDino);
        lib.addFromText("events", kEvents);
    }
    ~AnimTest() override { log::setStderrEnabled(true); }

    /// An object with an Animator on `controller` and an EventProbe writing to `events`.
    Animator& make(const std::string& controller, const std::string& name = "Dino") {
        GameObject& o = engine.createObject(name);
        Animator& a = o.addComponent<Animator>();
        a.setController(controller);
        EventProbe& p = o.addComponent<EventProbe>();
        p.out = &events;
        return a;
    }

    Engine engine;
    AnimControllerLibrary& lib = animControllerLibrary(engine);
    Lines events;
};

TEST_F(AnimTest, ParameterTransitionsTakeEffectInTheFrameTheyAreSet) {
    Animator& a = make("dino");
    struct Row {
        std::vector<std::pair<const char*, bool>> set;
        const char* expected;
    };
    // Run in sequence on one animator: each row sets parameters, runs one frame, checks layer 0.
    const Row rows[] = {
        {{}, "idle"},
        {{{"isRun", true}}, "walk"},
        {{{"speedrun", true}}, "sprint"},
        {{{"speedrun", false}}, "walk"},
        {{{"isRun", false}}, "idle"},
        {{{"isRun", true}, {"speedrun", true}}, "sprint"},  // both conditions hold: first wins
        {{{"isRun", false}, {"speedrun", false}}, "walk"},  // one step per frame: sprint -> walk
        {{}, "idle"},
        {{{"isdeath", true}}, "death"},
        {{{"isRun", true}}, "death"},  // no transition out of death
    };
    for (const Row& r : rows) {
        for (const auto& [name, value] : r.set) a.setBool(name, value);
        engine.tick(0.02f);
        EXPECT_EQ(a.currentStateName(0), r.expected);
        EXPECT_TRUE(a.isInState(0, r.expected));
    }
    // The any-state transition does not re-enter death: its time keeps running.
    const float before = a.normalizedTime(0);
    engine.tick(0.1f);
    EXPECT_NEAR(a.normalizedTime(0) - before, 0.05f, 1e-5f);
    EXPECT_TRUE(a.getBool("isdeath"));
    EXPECT_EQ(a.currentStateName(7), "");

    // A behaviour that sets a parameter in its frame step sees the new state in the next frame.
    Animator& b = make("dino", "Other");
    FrameProbe& probe = b.gameObject().addComponent<FrameProbe>();
    probe.anim = &b;
    int frame = 0;
    probe.hook = [&](FrameProbe&) {
        if (++frame == 2) b.setBool("isRun", true);
    };
    for (int i = 0; i < 3; ++i) engine.tick(0.02f);
    EXPECT_EQ(probe.seen, (Lines{"idle", "idle", "walk"}));
}

TEST_F(AnimTest, ExitTimeAndCrossFades) {
    Animator& a = make("dino");
    engine.tick(0.02f);
    a.setBool("isBite", true);
    engine.tick(0.05f);
    // Cross-fade idle -> bite 0 (0.1 s): the source stays current while it runs.
    EXPECT_EQ(a.currentStateName(0), "idle");
    EXPECT_TRUE(a.isInTransition(0));
    EXPECT_EQ(a.nextStateName(0), "bite 0");
    EXPECT_NEAR(a.pose(0).blend, 0.5f, 1e-4f);
    // Layer 1 has no cross-fade: it switched at once; its own exit time brings it back.
    EXPECT_TRUE(a.isInState(1, "open"));
    a.setBool("isBite", false);
    engine.tick(0.05f);
    EXPECT_EQ(a.currentStateName(0), "bite 0");
    EXPECT_FALSE(a.isInTransition(0));
    EXPECT_NEAR(a.normalizedTime(0), 0.2f, 1e-4f);  // it played through the 0.1 s fade
    for (int i = 0; i < 3; ++i) engine.tick(0.1f);  // 0.4 s played
    EXPECT_EQ(a.currentStateName(0), "bite 0");
    EXPECT_TRUE(a.isInState(1, "closed"));
    engine.tick(0.15f);  // the clip ends 0.1 s into the frame; the rest plays in idle
    EXPECT_EQ(a.currentStateName(0), "idle");
    EXPECT_NEAR(a.normalizedTime(0), 0.05f, 1e-4f);

    // Exit time on a looping state with a condition: the transition waits for the exit point
    // of the loop, or goes at once when the parameter is set inside the window after it; the
    // window opens again in every loop.
    struct Row {
        float setAfter;    // seconds played before "go" is set
        float expectDive;  // dive's clip time after the next 0.3 s frame
    };
    for (const Row r : {Row{0.3f, 0.1f}, Row{0.7f, 0.3f}, Row{1.3f, 0.1f}}) {
        Animator& s = make("events", "Swimmer");
        s.play("swim");
        float played = 0;
        while (played + 1e-4f < r.setAfter) {
            engine.tick(0.1f);
            played += 0.1f;
        }
        EXPECT_EQ(s.currentStateName(0), "swim");
        s.setBool("go", true);
        engine.tick(0.3f);
        EXPECT_EQ(s.currentStateName(0), "dive") << r.setAfter;
        EXPECT_NEAR(s.pose(0).clipTime, r.expectDive, 1e-4f) << r.setAfter;
    }
}

TEST_F(AnimTest, EventsFireOncePerCrossingThroughLoopsAndLongFrames) {
    Animator& a = make("events");
    engine.tick(0.27f);  // 2.7 loops of a 0.1 s clip in one frame
    EXPECT_EQ(events, (Lines{"Step 0", "Step 1", "Step 0", "Step 1", "Step 0", "Step 1"}));
    events.clear();
    engine.tick(0.02f);
    EXPECT_TRUE(events.empty());
    engine.tick(0.02f);
    EXPECT_EQ(events, (Lines{"Step 0"}));
    const AnimPose p = a.pose(0);
    EXPECT_EQ(p.state, "walk");
    EXPECT_NEAR(p.normalizedTime, 3.1f, 1e-3f);
    EXPECT_NEAR(p.clipTime, 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(p.speed, 1.0f);

    // One long frame runs an event, the exit transition and the next state's events, in order.
    events.clear();
    a.play("attack");
    engine.tick(0.3f);
    EXPECT_EQ(events, (Lines{"hit", "rest0", "rest1"}));
    EXPECT_EQ(a.currentStateName(0), "rest");
    EXPECT_NEAR(a.normalizedTime(0), 0.1f, 1e-4f);
    // A non-looping clip fires each event once per entry.
    events.clear();
    a.play("attack");
    engine.tick(0.15f);
    engine.tick(0.02f);
    a.play("attack");
    engine.tick(0.15f);
    EXPECT_EQ(events, (Lines{"hit", "hit"}));

    // Time scale stretches animation; unscaled animators ignore it.
    Animator& b = make("events", "Menu");
    b.unscaledTime = true;
    a.play("rest");
    engine.tick(0.02f);
    b.play("rest");
    const float a0 = a.normalizedTime(0);
    engine.clock().setTimeScale(0.5f);
    engine.tick(0.2f);
    EXPECT_NEAR(a.normalizedTime(0) - a0, 0.1f, 1e-4f);
    EXPECT_NEAR(b.normalizedTime(0), 0.2f, 1e-4f);
}

TEST_F(AnimTest, AnEventThatStopsItsObjectEndsThatFramesEvents) {
    enum class Stop { Deactivate, Remove, DisableAnimator };
    for (Stop how : {Stop::Deactivate, Stop::Remove, Stop::DisableAnimator}) {
        events.clear();
        Animator& a = make("events", "Seq");
        a.play("seq");
        a.gameObject().getComponent<EventProbe>()->hook = [this, how, anim = &a](
                                                              EventProbe& p, const std::string& s) {
            if (s != "b") return;
            if (how == Stop::Deactivate) p.gameObject().setActive(false);
            if (how == Stop::Remove) engine.remove(p.gameObject());
            if (how == Stop::DisableAnimator) anim->setEnabled(false);
        };
        engine.tick(0.33f);
        EXPECT_EQ(events, (Lines{"a", "b"})) << static_cast<int>(how);
        engine.tick(0.1f);
        EXPECT_EQ(events, (Lines{"a", "b"})) << static_cast<int>(how);
    }
}

TEST_F(AnimTest, UnknownParameterWarnsOncePerAnimatorAndName) {
    LogCapture logs;
    Animator& a = make("dino");
    Animator& b = make("dino", "Croc");
    a.setBool("isrun", true);  // "isRun" exists; names are case-sensitive
    a.setBool("isrun", false);
    EXPECT_FALSE(a.getBool("isrun"));
    b.setBool("isrun", true);
    a.setBool("inwater", true);
    EXPECT_EQ(logs.count("Animator Dino: unknown parameter \"isrun\""), 1);
    EXPECT_EQ(logs.count("Animator Croc: unknown parameter \"isrun\""), 1);
    EXPECT_EQ(logs.count("Animator Dino: unknown parameter \"inwater\""), 1);
    EXPECT_EQ(logs.lines().size(), 3u);
    engine.tick(0.02f);
    EXPECT_EQ(a.currentStateName(0), "idle");
    EXPECT_FALSE(a.getBool("isRun"));
}

TEST_F(AnimTest, StateAndParametersResetWhenReactivated) {
    Animator& a = make("dino");
    a.setBool("isRun", true);
    engine.tick(0.02f);
    ASSERT_EQ(a.currentStateName(0), "walk");
    a.gameObject().setActive(false);
    a.gameObject().setActive(true);
    EXPECT_EQ(a.currentStateName(0), "idle");
    EXPECT_FALSE(a.getBool("isRun"));

    a.keepStateOnDisable = true;
    a.setBool("isRun", true);
    engine.tick(0.02f);
    a.gameObject().setActive(false);
    a.gameObject().setActive(true);
    EXPECT_EQ(a.currentStateName(0), "walk");
}

TEST_F(AnimTest, AnimatorMadeInsideAFrameOfAnEngineWithoutAnimationJoinsSafely) {
    // Another system's hook makes the first animator while the frame loop walks its systems.
    struct Spawner : System {
        Engine* engine = nullptr;
        Animator* made = nullptr;
        void beginFrame() override {
            if (made != nullptr) return;
            made = &engine->createObject("Late").addComponent<Animator>();
            made->setController("events");
            made->play("rest");
        }
    };
    LogCapture logs;
    Engine other;
    other.emplaceExtension<AnimControllerLibrary>().addFromText("events", kEvents);
    Spawner spawner;
    spawner.engine = &other;
    other.addSystem(&spawner);
    other.tick(0.02f);  // made here; the system joins in the next frame's delayed-call phase
    ASSERT_NE(spawner.made, nullptr);
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "Animation installed during a frame; it runs from the next frame on."
                              " Call installAnimation at start-up."));
    EXPECT_EQ(spawner.made->normalizedTime(0), 0.0f);
    other.tick(0.02f);
    EXPECT_NEAR(spawner.made->normalizedTime(0), 0.02f, 1e-4f);
    other.tick(0.1f);
    EXPECT_NEAR(spawner.made->normalizedTime(0), 0.12f, 1e-4f);
    other.removeSystem(&spawner);
}

// --- Controller files ---------------------------------------------------------------------------

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "jb-anim-XXXXXX").string();
        if (mkdtemp(t.data()) == nullptr) std::abort();
        path = t;
        std::filesystem::create_directories(path / "anim");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

TEST_F(AnimTest, MalformedControllerFilesNameTheFileAndTheOffendingPart) {
    TempDir dir;
    lib.setContentRoot(dir.path.string());
    auto file = [&](const std::string& name) {
        return (dir.path / "anim" / (name + ".json")).string();
    };
    struct Row {
        const char* name;
        std::string json;
        std::string error;  // after "Animation controller <file>: "
    };
    const std::string base =
        R"("parameters": {"isRun": false}, "layers": [{"name": "Base", "states": [)";
    const Row rows[] = {
        {"syntax", R"({"layers": [)", "not valid JSON"},
        {"nolayers", R"({"parameters": {}})", "\"layers\" must be a non-empty array"},
        {"target", R"({"layers": [{"name": "Base", "states": [{"name": "idle", "length": 1,
            "transitions": [{"to": "runn", "when": {"isRun": true}}]}]}], "parameters": {"isRun": false}})",
         "layer \"Base\" state \"idle\" transition 0 (to \"runn\"): unknown state \"runn\""},
        {"param", (R"({)" + base + R"({"name": "idle", "length": 1, "transitions": [
            {"to": "idle", "exitTime": 1}, {"to": "idle", "when": {"isrun": true}}]}]}]})"),
         "layer \"Base\" state \"idle\" transition 1 (to \"idle\"): unknown parameter \"isrun\""},
        {"never",
         (R"({)" + base + R"({"name": "a", "length": 1, "transitions": [{"to": "a"}]}]}]})"),
         "layer \"Base\" state \"a\" transition 0 (to \"a\"): needs a \"when\" condition or an "
         "\"exitTime\""},
        {"typo", (R"({)" + base + R"({"name": "a", "length": 1, "transitions": [
            {"to": "a", "exittime": 1}]}]}]})"),
         "layer \"Base\" state \"a\" transition 0 (to \"a\"): unknown key \"exittime\""},
        {"length", (R"({)" + base + R"({"name": "a", "length": 0}]}]})"),
         "layer \"Base\" state \"a\": \"length\" must be a finite number above 0"},
        {"eventtime", (R"({)" + base + R"({"name": "a", "length": 1, "events": [
            {"time": 1.5, "op": "Hit"}]}]}]})"),
         "layer \"Base\" state \"a\" event 0: \"time\" 1.5 lies past the clip length 1"},
        {"duplicate",
         (R"({)" + base + R"({"name": "a", "length": 1}, {"name": "a", "length": 2}]}]})"),
         "layer \"Base\": two states are named \"a\""},
        {"default",
         R"({"layers": [{"defaultState": "b", "states": [{"name": "a", "length": 1}]}]})",
         "layer 0: unknown default state \"b\""},
        {"duration", (R"({)" + base + R"({"name": "a", "length": 1, "transitions": [
            {"to": "a", "exitTime": 1, "duration": -1}]}]}]})"),
         "layer \"Base\" state \"a\" transition 0 (to \"a\"): \"duration\" must be a finite number "
         "at least 0"},
    };
    for (const Row& r : rows) {
        std::ofstream(file(r.name)) << r.json;
    }
    LogCapture logs;
    for (const Row& r : rows) {
        EXPECT_EQ(lib.get(r.name), nullptr) << r.name;
        EXPECT_TRUE(
            logs.contains(LogLevel::Error, "Animation controller " + file(r.name) + ": " + r.error))
            << r.name << "\n got: " << (logs.lines().empty() ? "" : logs.lines().back().text);
    }
    EXPECT_TRUE(lib.get("missing") == nullptr);
    EXPECT_TRUE(
        logs.contains("Animation controller " + file("missing") + ": cannot open the file"));
    EXPECT_TRUE(lib.get("../escape") == nullptr);
    EXPECT_TRUE(logs.contains("Animation controller \"../escape\": not a valid controller name"));

    // Animators on a broken controller stay inert; the error is logged once per name.
    logs.clear();
    Animator& a = make("target");
    Animator& b = make("target", "Second");
    engine.tick(0.02f);
    EXPECT_EQ(a.currentStateName(0), "");
    EXPECT_EQ(b.layerCount(), 0);
    EXPECT_EQ(logs.lines().size(), 0u);  // already reported above

    // A good file loads by name and by relative path, and is shared.
    std::ofstream(file("good")) << kEvents;
    auto byName = lib.get("good");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->layers[0].states[0].name, "walk");
    EXPECT_EQ(lib.get("good"), byName);
    EXPECT_NE(lib.get("anim/good.json"), nullptr);
}

}  // namespace
}  // namespace jb::test
