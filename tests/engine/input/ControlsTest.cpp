// Control bindings: the defaults, a user's controls file over them, the files that are refused,
// and where the file is looked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/input/Controls.h"

namespace jb::test {
namespace {

using A = ControlAction;

// Returns a copy of the list stored at the action's enum value, so a test can compare it whole,
// order included. Pass a real action: Count is what actionOf answers for an unbound key.
std::vector<Key> keysOf(const ControlBindings& b, A a) {
    return b.keys[static_cast<std::size_t>(a)];
}
std::vector<PadButton> padOf(const ControlBindings& b, A a) {
    return b.pad[static_cast<std::size_t>(a)];
}

TEST(ControlBindings, DefaultsGiveEveryActionAKeyAndAPadButtonAndShareNone) {
    const ControlBindings d = defaultControlBindings();
    for (int a = 0; a < kControlActionCount; ++a) {
        EXPECT_FALSE(d.keys[static_cast<std::size_t>(a)].empty()) << controlActionName(A(a));
        EXPECT_FALSE(d.pad[static_cast<std::size_t>(a)].empty()) << controlActionName(A(a));
        // actionOf gives one action per key, so a key listed under two actions fails this check
        // for at least one of them.
        for (Key k : d.keys[static_cast<std::size_t>(a)])
            EXPECT_EQ(d.actionOf(k), A(a)) << keyName(k) << " is bound twice";
        EXPECT_EQ(controlActionFromName(controlActionName(A(a))), A(a));
    }
    EXPECT_EQ(d.actionOf(Key::H), A::Fire);
    EXPECT_EQ(d.actionOf(Key::Escape), A::Pause);
    EXPECT_EQ(d.actionOf(PadButton::Start), A::Pause);
    EXPECT_EQ(d.actionOf(Key::C), A::Bite);
    EXPECT_EQ(d.actionOf(Key::Digit1), A::HealthKit);
    EXPECT_EQ(d.actionOf(Key::Digit2), A::Grenade);
    EXPECT_EQ(d.actionOf(PadButton::RightStick), A::Grenade);
    // Q is in no default list, and Count stands for "no action".
    EXPECT_EQ(d.actionOf(Key::Q), A::Count);
}

TEST(ControlBindings, AFileReplacesTheActionsItListsAndKeepsTheRest) {
    std::string error;
    // The names mix cases on purpose: "k" and "back" must still resolve to Key::K and
    // PadButton::Back.
    const auto b = parseControlBindings(R"({
        "keys": {"fire": ["k", "Enter"], "roar": []},
        "gamepad": {"pause": ["back", "Start"]}
    })",
                                        error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(keysOf(*b, A::Fire), (std::vector<Key>{Key::K, Key::Enter}));
    EXPECT_TRUE(keysOf(*b, A::Roar).empty()) << "an empty list unbinds";
    EXPECT_EQ(padOf(*b, A::Pause), (std::vector<PadButton>{PadButton::Back, PadButton::Start}));
    const ControlBindings d = defaultControlBindings();
    EXPECT_EQ(keysOf(*b, A::SteerUp), keysOf(d, A::SteerUp));
    EXPECT_EQ(padOf(*b, A::Fire), padOf(d, A::Fire));
    // H fired by default. The file's list replaces the default one instead of adding to it, so H
    // is now unbound.
    EXPECT_EQ(b->actionOf(Key::H), A::Count);
    // An empty object is a valid file that changes nothing, unlike empty text, which is refused as
    // bad JSON.
    EXPECT_TRUE(parseControlBindings("{}", error));
}

TEST(ControlBindings, BadFilesAreRefusedWithTheReason) {
    struct Row {
        std::string text;
        std::string reason;
    };
    // The two "bound to both" rows list only one action each: W and pad A clash with defaults the
    // file leaves in place, so duplicates are judged on the merged bindings. The oversized row is
    // valid JSON padded with spaces, leaving size as the only ground for refusal. In the NUL row
    // the JSON fills offsets 0 to 11, hence offset 12.
    const Row rows[] = {
        {R"({"keys": {"fire": ["H"])", "not valid JSON"},
        {"", "not valid JSON"},
        {R"(["H"])", "must be a JSON object with \"keys\" and/or \"gamepad\""},
        {R"({"keyboard": {}})", "unknown member \"keyboard\" (expected \"keys\" or \"gamepad\")"},
        {R"({"keys": {"jump": ["J"]}})", "unknown action \"jump\" in \"keys\""},
        {R"({"keys": {"fire": ["Hyper"]}})", "unknown key \"Hyper\" for \"fire\""},
        {R"({"gamepad": {"fire": ["Z"]}})", "unknown gamepad button \"Z\" for \"fire\""},
        {R"({"keys": {"fire": "H"}})", "\"keys.fire\" must be a list of names"},
        {R"({"keys": {"fire": [7]}})", "\"keys.fire\" holds a non-string"},
        {R"({"keys": ["fire"]})", "\"keys\" must be an object of action lists"},
        {R"({"keys": {"fire": ["W"]}})", "key \"W\" is bound to both \"steerUp\" and \"fire\""},
        {R"({"gamepad": {"run": ["A"]}})",
         "gamepad button \"A\" is bound to both \"fire\" and \"run\""},
        {"{\"keys\": {}}" + std::string(kMaxControlsFileBytes, ' '), "larger than 65536 bytes"},
        // What the JSON library would take silently: the last of two members, the text before a
        // NUL.
        {R"({"keys": {"fire": ["H"], "fire": ["J"]}})",
         "member \"fire\" appears twice in one object"},
        {R"({"keys": {}, "keys": {"fire": ["J"]}})", "member \"keys\" appears twice in one object"},
        {std::string(R"({"keys": {}})") + '\0' + "garbage", "NUL byte at offset 12"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(parseControlBindings(r.text, error)) << r.reason;
        // The whole message is compared, so rewording a reason in the parser means changing its
        // row here.
        EXPECT_EQ(error, r.reason);
    }
}

class ControlsFile : public ::testing::Test {
protected:
    // The dir member is initialised before this body runs, so if makeDir throws, stderr logging
    // has not been switched off.
    ControlsFile() { log::setStderrEnabled(false); }
    ~ControlsFile() override {
        log::setStderrEnabled(true);
        std::filesystem::remove_all(dir);
    }
    // Each call overwrites the same controls.json. The temporary stream is closed at the end of
    // its statement, so the text is on disk before the path is returned.
    std::filesystem::path write(const std::string& text) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "controls.json", std::ios::binary) << text;
        return dir / "controls.json";
    }
    // A directory of its own (mkdtemp): under Node every process has the same pid.
    static std::filesystem::path makeDir() {
        // mkdtemp writes the chosen name over the six X characters in place, so this has to be a
        // mutable string of its own.
        std::string made =
            (std::filesystem::path(::testing::TempDir()) / "jb_controls_XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return made;
    }
    const std::filesystem::path dir = makeDir();
};

// Each block has its own LogCapture, so a line logged by one case cannot satisfy the check of
// another.
TEST_F(ControlsFile, LoadingLogsARefusedFileAndKeepsTheDefaults) {
    const ControlBindings d = defaultControlBindings();
    {
        LogCapture logs;
        const ControlBindings b = loadControlBindings(dir / "absent.json");
        EXPECT_EQ(keysOf(b, A::Fire), keysOf(d, A::Fire));
        EXPECT_TRUE(logs.lines().empty()) << "an absent file is the normal case";
    }
    {
        LogCapture logs;
        const auto path = write(R"({"keys": {"fire": ["Hyper"]}})");
        const ControlBindings b = loadControlBindings(path);
        EXPECT_EQ(keysOf(b, A::Fire), keysOf(d, A::Fire));
        EXPECT_TRUE(logs.contains(LogLevel::Error, "Controls file " + path.string() +
                                                       ": unknown key \"Hyper\" for \"fire\";"
                                                       " using the default controls"));
    }
    {
        LogCapture logs;
        // Spaces alone are not valid JSON either, so getting the size reason shows that the length
        // is checked before parsing.
        const auto path = write(std::string(kMaxControlsFileBytes + 10, ' '));
        loadControlBindings(path);
        EXPECT_TRUE(logs.contains(LogLevel::Error, "Controls file " + path.string() +
                                                       ": larger than 65536 bytes;"
                                                       " using the default controls"));
    }
    // A good file takes the same loading path, which shows that the defaults above come from the
    // refusal and not from loading itself.
    const ControlBindings b = loadControlBindings(write(R"({"keys": {"run": ["Tab"]}})"));
    EXPECT_EQ(keysOf(b, A::Run), std::vector<Key>{Key::Tab});
}

TEST(ControlBindings, TheFileLivesInTheUsersConfigDirectory) {
    EXPECT_EQ(controlsFilePath("/cfg", "/home/u"), "/cfg/jawbreak/controls.json");
    EXPECT_EQ(controlsFilePath(nullptr, "/home/u"), "/home/u/.config/jawbreak/controls.json");
    EXPECT_EQ(controlsFilePath("relative", "/home/u"), "/home/u/.config/jawbreak/controls.json")
        << "a relative XDG_CONFIG_HOME is ignored";
    // An empty config directory counts as unset, and with no home directory either the result is
    // an empty path.
    EXPECT_EQ(controlsFilePath("", nullptr), "");
}

}  // namespace
}  // namespace jb::test
