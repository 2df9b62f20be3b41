// The headless script runner against the real build list and content.

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless/ScriptRunner.h"
#include "game/app/GameApp.h"

namespace jb::headless {
namespace {

// Runs short scripts through ScriptRunner against the game and checks the exit code and the
// printed text. runScript gives each script its own throwaway app, so a test sees only the state
// its own script made. The last test builds its app by hand instead, because it adds a probe
// component and a button before the script starts. Exit code 0 means that the whole script passed,
// 1 that a command or expectation failed, and 2 that the input was not a script at all.
struct ScriptResult {
    int exitCode;
    std::string output;
};

// The seed goes into the options before the app is built, so two calls with the same script and
// seed start from the same state.
ScriptResult runScript(const std::string& script, std::uint32_t seed = 1) {
    game::AppOptions o = game::AppOptions::throwaway();
    o.seed = seed;
    game::GameApp app(o);
    std::ostringstream out;
    ScriptRunner runner(app, out);
    std::istringstream in(script);
    // The run is finished before out.str() is taken; the output would otherwise be read too early.
    int code = runner.run(in, "test.jbs");
    return {code, out.str()};
}

// The first frame ends at 0.02 s and starts the scene's clock. 2.98 s more is 149 frames and
// brings the time to 3.00 s, only 2.98 s after the start, so First is still active. One further
// frame reaches 3.02 s, the full 3 s, and the scene switches.
TEST(ScriptRunner, FirstSceneSwitchesToTheMenuAfterItsTime) {
    ScriptResult r = runScript(R"(
load 0
expect-scene First
frame-length 0.02
frames 1           # the scene starts in its first frame, at 0.02 s
seconds 2.98
expect-scene First
frames 1           # 3 s after the start
expect-scene Vexa_Menu     # an alias of the menu scene
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Reads each kind of value before and after writing it, so a default cannot pass for a stored
// value. Setting the switch's time field to 0 shows that the write reaches the live component: the
// menu comes up after 2 frames instead of 3 s.
TEST(ScriptRunner, SavedValuesGlobalsAndFields) {
    ScriptResult r = runScript(R"(
expect-saved Gold <absent>
set-int Gold 500
expect-saved Gold 500
set-float SoundVolume 0.5
expect-saved SoundVolume 0.5
set-string a rewarded ad is called
expect-saved a rewarded ad is called
expect-global selectedlevel 0
set-global selectedlevel 7
expect-global selectedlevel 7
set-global isGunStor true
print-global isGunStor
load First
expect-field SceneSwitch SceneSwitch_Jelk.time 3
set-field SceneSwitch SceneSwitch_Jelk.time 0
frames 2
expect-scene Menu
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("isGunStor = true"), std::string::npos);
}

TEST(ScriptRunner, FailuresNameTheScriptLineAndStop) {
    struct Case {
        std::string script;
        std::string message;
        // Most cases leave this out and expect 1; the two inputs that are not scripts set it to 2.
        int exitCode = 1;
    };
    // The numbers sit just past a limit. 4294967296 is 2^32, which cut to 32 bits would be 0 and
    // load the first scene; 2147483648 is one above the largest signed 32-bit value; 5184000
    // frames are 86400 s at 60 frames a second. In "echo a" the stray carriage return follows six
    // characters, hence column 7. The NUL is added as a one-character std::string because a plain
    // literal would end there.
    const Case cases[] = {
        {"load First\nexpect-active SceneSwitch false\necho not reached\n",
         "test.jbs:2: SceneSwitch active is true, expected false"},
        {"\n\nbogus 1\n", "test.jbs:3: unknown command \"bogus\""},
        {"frames\n", "test.jbs:1: usage: frames N"},
        {"set-int Gold lots\n", "test.jbs:1: not a 32-bit integer: lots"},
        {"load Nowhere\n", "test.jbs:1: scene \"Nowhere\" could not be loaded"},
        {"expect-log Never written\n", "test.jbs:1: no log line \"Never written\""},
        {"call Missing Op\n", "test.jbs:1: no object at path \"Missing\""},
        {"load First\ncall SceneSwitch NoSuchOp\n",
         "test.jbs:2: no component of SceneSwitch took NoSuchOp"},
        {"set-global nothing 1\n", "test.jbs:1: cannot set global nothing to 1"},
        // Numbers are range-checked, not cut to 32 bits or rounded into nothing.
        {"load 4294967296\n", "test.jbs:1: scene index 4294967296 is not a 32-bit integer"},
        {"load -4294967296\n", "test.jbs:1: scene index -4294967296 is not a 32-bit integer"},
        {"seconds 1e30\n", "test.jbs:1: S must be a number of seconds in 0..86400"},
        {"touch-begin 4294967297 1 1\n", "test.jbs:1: ID must be a 32-bit integer"},
        {"select-option Menu 2147483648\n", "test.jbs:1: INDEX must be a 32-bit integer"},
        // Windows line endings read as written; a stray carriage return is named.
        {"load First\r\nframes 1\r\nexpect-scene Menu\r\n",
         "test.jbs:3: active scene is First (0), not Menu\n"},
        {"echo a\rb\n", "test.jbs:1: carriage return inside the line (column 7)"},
        // Counts that would run 0 frames or for days are refused, not run.
        {"frame-length 1e-30\nseconds 1\n",
         "test.jbs:2: 1 s at a frame length of 1e-30 s is more than 5184000 frames"},
        {"frames 4294967297\n", "test.jbs:1: N must be a count of frames in 0..5184000"},
        {"frames 5184001\n", "test.jbs:1: N must be a count of frames in 0..5184000"},
        // An expectation on the scene needs a scene to compare with.
        {"expect-scene Nowhere\n", "test.jbs:1: no scene \"Nowhere\" in the build list"},
        {"expect-scene First\n", "test.jbs:1: no scene is loaded, not First"},
        {"expect-scene -1\n", "test.jbs:1: no scene \"-1\" in the build list"},
        // Input that is not a script stops it (exit 2) before it fills memory.
        {"echo a\n" + std::string(70000, 'x') + "\necho not reached\n",
         "test.jbs:2: line longer than 65536 bytes; this is not a script", 2},
        {"echo a\nfr" + std::string(1, '\0') + "ames 1\necho not reached\n",
         "test.jbs:2: NUL byte in the line; this is not a script", 2},
    };
    for (const Case& c : cases) {
        ScriptResult r = runScript(c.script);
        // Only the first 80 characters are printed, since one script holds a line of 70000.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script.substr(0, 80);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "output: " << r.output;
        // Scripts with a trailing echo would print this text if the runner carried on after the
        // failure.
        EXPECT_EQ(r.output.find("not reached"), std::string::npos);
    }
}

// Whole outputs are compared, not just the hash line. The third run keeps the seed and frame count
// and changes gold from 50 to 51, so the hash has to cover saved values to tell them apart.
TEST(ScriptRunner, SameScriptAndSeedGiveTheSameHash) {
    const std::string script = R"(
load First
set-int Gold 50
frames 200
hash
)";
    ScriptResult a = runScript(script, 7);
    ScriptResult b = runScript(script, 7);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(a.output.find("state hash "), std::string::npos);
    ScriptResult c = runScript("load First\nset-int Gold 51\nframes 200\nhash\n", 7);
    EXPECT_NE(a.output, c.output) << "the saved gold is part of the state";
}

// Calls the component's operation by name, without waiting for its timer. The switch shows after
// one frame, and the expectation names the scene by its build index, 1, instead of its name.
TEST(ScriptRunner, CallPassesTypedArguments) {
    ScriptResult r = runScript(R"(
load First
call SceneSwitch SceneSwitch_Jelk.Switch
frames 1
expect-scene 1
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
}  // namespace jb::headless

// --- Input and UI commands, against objects built in code ------------------------------------

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace jb::headless {
namespace {

// Makes input visible to a script: onFrame copies it into fields that expect-field can read by the
// names given in describe. The two counters add up over the whole run, while horizontal and
// touches hold only the latest frame's value.
class InputProbe : public Behaviour {
public:
    int hDowns = 0;
    int clicks = 0;
    float horizontal = 0;
    int touches = 0;
    // Values change only when a frame runs, so the script needs a frames command between an input
    // command and its expectation.
    void onFrame() override {
        Input& in = *engine().extension<Input>();
        if (in.actionDown(ControlAction::Fire)) ++hDowns;
        horizontal = in.axis("Horizontal");
        touches = in.touchCount();
    }
    void Clicked() { ++clicks; }
    // The script and the button's binding find the probe through these strings, so renaming one
    // here means changing it there too.
    static void describe(TypeBuilder<InputProbe>& t) {
        t.name("TestInputProbe")
            .field("hDowns", &InputProbe::hDowns)
            .field("clicks", &InputProbe::clicks)
            .field("horizontal", &InputProbe::horizontal)
            .field("touches", &InputProbe::touches)
            .op("Clicked", &InputProbe::Clicked);
    }
};

TEST(ScriptRunner, InputAndClickCommandsReachTheGame) {
    // Makes the probe's type and its names known to the engine, which the script's field paths and
    // the binding rely on.
    registerComponent<InputProbe>();
    game::AppOptions o = game::AppOptions::throwaway();
    game::GameApp app(o);
    Engine& e = app.engine();
    e.loadScene("Menu");
    GameObject& probe = e.createObject("Probe");
    probe.addComponent<InputProbe>();
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    GameObject& button = e.createObject("Play", &canvas);
    auto& rt = button.addComponent<RectTransform>();
    rt.sizeDelta = {200, 80};
    button.addComponent<Image>();
    auto& b = button.addComponent<Button>();
    // A click reaches the probe by component and operation name, with an empty argument list
    // because Clicked takes none.
    b.onClick.push_back(Binding{probe.ref(), "TestInputProbe", "Clicked", {}});

    std::ostringstream out;
    ScriptRunner runner(app, out);
    // Three frames after key-tap still give one down, so a tap is not counted again in later
    // frames. The click by path and the click at 640, 360 both hit the button and make 2; the one
    // at 10, 10 misses it and leaves 2. The last three commands have no expectation and are tested
    // only for being accepted.
    std::istringstream script(R"(
frames 1
key-tap H
frames 3
expect-field Probe TestInputProbe.hDowns 1
axis Horizontal -0.5
frames 1
expect-field Probe TestInputProbe.horizontal -0.5
clear-axis Horizontal
frames 1
expect-field Probe TestInputProbe.horizontal 0
touch-begin 1 100 100
frames 1
expect-field Probe TestInputProbe.touches 1
touch-end 1 100 100
frames 2
expect-field Probe TestInputProbe.touches 0
click Canvas/Play
click-at 640 360
frames 1
expect-field Probe TestInputProbe.clicks 2
click-at 10 10
expect-field Probe TestInputProbe.clicks 2
language French
network offline
quality 2
)");
    EXPECT_EQ(runner.run(script, "input.jbs"), 0) << out.str();
}

}  // namespace
}  // namespace jb::headless
