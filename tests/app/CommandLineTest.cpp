// The jawbreak command line: what good command lines mean (through the parser) and how bad ones,
// level runs, the console and the missing display look from outside (through the built binary).

#include "app/BuildCommit.h"
#include "app/CommandLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/StartupBanner.h"
#include "engine/base/Log.h"
#include "engine/storage/SqlitePrefStore.h"
#include "game/app/GameApp.h"

namespace jb::cli {
namespace {

namespace fs = std::filesystem;

// Filled by runJawbreak once the child has ended, so both streams are complete. An exit code of
// 127 means that the binary itself could not be started.
struct ProcessRun {
    int exitCode = -1;  // -1: killed by a signal (the time limit)
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error, so a missing capture file
// looks the same as a run that printed nothing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns one fresh directory and deletes it with its contents at the end of the scope. Copying is
// off because two owners would delete the same directory, the first one while the other still uses
// it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, which is why the template is a writable
        // string and path_ is taken from it only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "jb-cli-XXXXXX").string();
        // A gtest ASSERT cannot be used in a constructor, so a failure here ends the whole test
        // binary.
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, and a throw from a
        // destructor would end the process. The error is dropped: a leftover folder does not fail
        // a test.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the built binary with args; the environment is this process's without the names in
// unset, plus the NAME=VALUE entries of extra. A run longer than 60 s is killed (it would
// otherwise hang the suite).
ProcessRun runJawbreak(const std::vector<std::string>& args,
                       const std::vector<std::string>& unset = {},
                       const std::vector<std::string>& extra = {},
                       const std::string& stdinPath = "/dev/null") {
    // Output goes to files in a directory of this run's own, not to pipes. The parent reads only
    // after the child has ended, and a child that filled a pipe would block for ever. The
    // directory goes when the function returns, after both files are read.
    TempDir dir;
    const std::string outPath = (dir.path() / "out").string();
    const std::string errPath = (dir.path() / "err").string();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool keep = true;
        // rfind at position 0 is a starts-with test. The "=" makes the name match whole: unsetting
        // DISPLAY drops "DISPLAY=:0" but keeps a variable whose name merely begins with DISPLAY,
        // and WAYLAND_DISPLAY too.
        for (const auto& name : unset) keep = keep && entry.rfind(name + "=", 0) != 0;
        // Drops the inherited value of a name that extra sets, so the child never sees two entries
        // for it. "ASAN_OPTIONS=detect_leaks=0" is cut after its first "=" to "ASAN_OPTIONS=".
        // Entries of extra must contain "=": without one the prefix is empty and matches every
        // variable.
        for (const auto& added : extra)
            keep = keep && entry.rfind(added.substr(0, added.find('=') + 1), 0) != 0;
        if (keep) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    // execve takes pointers to non-const char, hence the casts. argv borrows the strings in args,
    // so args must stay unchanged until the child has started.
    std::vector<char*> argv{const_cast<char*>(JB_JAWBREAK_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers are taken only now that env is complete: a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The argument and environment arrays are built before the fork, so the child makes nothing
    // but plain system calls until execve. In a process with several threads, allocating memory
    // there could deadlock on a lock that another thread held.
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // With the default /dev/null a child that reads its input meets the end of file at once
        // and does not wait on a terminal.
        const int in = open(stdinPath.c_str(), O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        // A pending alarm survives execve, so it limits the game itself. SIGALRM then kills the
        // process, WIFEXITED is false below and the caller gets -1.
        alarm(60);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers
        // copied from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

// Splits on whitespace and knows no quoting. An argument that is empty or holds a space, such as "
// 7", has to be passed as a vector element instead.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Calls parse directly, without a process. Its second argument says whether the build has window
// support, so both kinds of build are covered whichever one runs the tests.
TEST(CommandLine, GoodCommandLinesChooseTheirRun) {
    struct Case {
        const char* args;
        RunKind kind;
        int level;
        float seconds;  // 0: not given
        std::uint32_t seed;
        bool memoryStore;
    };
    // In these rows level and bot runs keep their data in memory, while demo and script runs do
    // not. Omitted options show their defaults: level 0 and seed 1. 4294967295 is the largest
    // 32-bit seed, and 1e3 shows that exponent notation is accepted.
    const Case cases[] = {
        {"--headless", RunKind::Demo, 0, 0, 1, false},
        {"--headless --level 3", RunKind::Level, 3, 0, 1, true},
        {"--level 20 --headless --seconds 2.5", RunKind::Level, 20, 2.5f, 1, true},
        {"--bot --level 4 --seed 4294967295", RunKind::Bot, 4, 0, 4294967295u, true},
        {"--bot --seconds 90 --seed 0", RunKind::Bot, 0, 90, 0, true},
        {"--demo --seconds 1e3", RunKind::Demo, 0, 1000, 1, false},
        {"--script - --seed 7", RunKind::Script, 0, 0, 7, false},
        {"--level 2", RunKind::Desktop, 2, 0, 1, false},
        {"--seed 3 --help --bogus", RunKind::Help, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ParseResult r = parse(words(c.args), true);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        EXPECT_EQ(r.line.kind, c.kind);
        // Help wins over the unknown --bogus and still exits with 0. Its other fields are not
        // compared: the line gives seed 3 while the row holds 1.
        if (c.kind == RunKind::Help) continue;
        const auto& h = r.line.headless;
        // A windowed run keeps its level in line.desktop. The checks after this one read the
        // headless part for that row too, and there they expect the defaults.
        if (c.kind == RunKind::Desktop) {
            EXPECT_EQ(r.line.desktop.level, c.level);
        } else {
            EXPECT_EQ(h.level, c.level);
        }
        // 0 can stand for "not given" because the parser refuses --seconds 0. The values in the
        // table are exact in binary, so comparing floats for equality holds.
        EXPECT_EQ(h.seconds.value_or(0), c.seconds);
        EXPECT_EQ(h.app.seed, c.seed);
        EXPECT_EQ(h.app.memoryStore, c.memoryStore);
    }
    // A windowed level run plays the named creature; a creature needs a level.
    const ParseResult withCreature = parse(words("--level 13 --creature Dinosaur2"), true);
    ASSERT_EQ(withCreature.exitCode, 0) << withCreature.error;
    EXPECT_EQ(withCreature.line.kind, RunKind::Desktop);
    EXPECT_EQ(withCreature.line.desktop.creature, "Dinosaur2");
    EXPECT_NE(parse(words("--creature 3"), true).exitCode, 0);
    // A bot or level run keeps a named data directory.
    EXPECT_FALSE(parse(words("--bot --data-dir /tmp/x"), true).line.headless.app.memoryStore);
    // Settings of the run, the last one for a key winning.
    const ParseResult set =
        parse(words("--headless --set ads.mode=scripted --set device.network=offline "
                    "--set ads.mode=simulated"),
              true);
    EXPECT_EQ(set.line.headless.app.settings.get("ads.mode").value_or(""), "simulated");
    EXPECT_EQ(set.line.headless.app.settings.get("device.network").value_or(""), "offline");
    // Without window support a level alone is a headless level run.
    const ParseResult fallback = parse(words("--level 5"), false);
    // The same form of command line gives a Desktop run in the table above, where window support
    // is on. headlessFallback records that the parser, not the user, chose the headless run.
    EXPECT_EQ(fallback.line.kind, RunKind::Level);
    EXPECT_TRUE(fallback.line.headlessFallback);
}

// Runs the real binary for each row, so it covers the exit code and the printed text as well as
// the parser's verdict.
TEST(CommandLine, BadCommandLinesExitWithCodeTwoAndOneLine) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process; its command line "
                    "is parsed by the tests above";
#endif
    // The folder exists and is empty, which serves both kinds of path error: it is a directory
    // where a script file is needed, and any name below it is missing.
    TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the whole line
    };
    const std::string seed = "--seed needs a whole number from 0 to 4294967295, not ";
    const std::string seconds =
        "--seconds needs a number of seconds above 0 and at most 1000000, "
        "not ";
    const std::string level = "--level needs a level number from 0 to 20, not ";
    // Many rows sit just outside a limit: 4294967296 is one above the largest seed and 21 one
    // above the last level. Others are numbers only in part, such as "10s" and "1280x720x". 1e9
    // fails for its size, not its notation, since 1e3 is accepted above.
    const Case cases[] = {
        {{"--seed", "abc"}, seed + "\"abc\""},
        {{"--seed", "-1"}, seed + "\"-1\""},
        {{"--seed", "4294967296"}, seed + "\"4294967296\""},
        {{"--seed", "1.5"}, seed + "\"1.5\""},
        {{"--seed", " 7"}, seed + "\" 7\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--headless", "--seconds", "nan"}, seconds + "\"nan\""},
        {{"--headless", "--seconds", "inf"}, seconds + "\"inf\""},
        {{"--headless", "--seconds", "-5"}, seconds + "\"-5\""},
        {{"--headless", "--seconds", "0"}, seconds + "\"0\""},
        {{"--headless", "--seconds", "abc"}, seconds + "\"abc\""},
        {{"--headless", "--seconds", "10s"}, seconds + "\"10s\""},
        {{"--headless", "--seconds", "1e9"}, seconds + "\"1e9\""},
        {{"--bot", "--level", "21"}, level + "\"21\""},
        {{"--bot", "--level", "-1"}, level + "\"-1\""},
        {{"--bot", "--level", "0x3"}, level + "\"0x3\""},
        {{"--frames", "0"}, "--frames needs a frame count from 1 to 1000000, not \"0\""},
        {{"--quality", "3"}, "--quality needs 0, 1 or 2, not \"3\""},
        {{"--size", "1280x"},
         "--size needs WIDTHxHEIGHT, each 64 to 16384 (for example 1280x720), not \"1280x\""},
        {{"--size", "1280x720x"},
         "--size needs WIDTHxHEIGHT, each 64 to 16384 (for example 1280x720), not \"1280x720x\""},
        {{"--script", folder},
         "--script needs a script file, not the directory \"" + folder + "\""},
        {{"--script", folder + "/none.jbs"}, "--script: cannot open \"" + folder + "/none.jbs\""},
        {{"--content", folder + "/none"},
         "--content needs a directory, and \"" + folder + "/none\" is not one"},
        {{"--set", "ads.mode"},
         "--set needs KEY=VALUE (a settings key and its value), not "
         "\"ads.mode\""},
        {{"--set", "bad key=1"},
         "--set needs KEY=VALUE (a settings key and its value), not "
         "\"bad key=1\""},
        {{"--settings", folder + "/none.txt"},
         "--settings: cannot open \"" + folder + "/none.txt\""},
        {{"--bogus"}, "Unknown option --bogus (jawbreak --help lists the options)"},
        {{"level"}, "Unexpected argument level (jawbreak --help lists the options)"},
        {{"--bot", "--demo"}, "--script, --demo and --bot cannot be combined; choose one"},
        {{"--script", "-", "--level", "2"},
         "--level does not apply to --script; a script picks its level with set-global "
         "selectedlevel"},
        {{"--demo", "--level", "2"},
         "--level does not apply to --demo, which starts from the first scene"},
        {{"--script", "-", "--seconds", "3"},
         "--seconds does not apply to --script; a script advances time itself"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessRun r = runJawbreak(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Equality, not a search: an extra log line, a second message or a missing line break
        // fails the row.
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// A copy of the game started on a data folder another copy holds says so: its saved data is
// read-only for the run.
TEST(StartupBanner, SaysWhenSavedDataIsReadOnly) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build has no file locks: one tab holds the save (the page's lock)";
#endif
    TempDir dir;
    const std::string w = dir.path().string();
    log::setStderrEnabled(false);
    // Stays open until the end of the test, so it still holds the store when the second copy
    // starts on the same folder.
    auto first = SqlitePrefStore::open(w + "/prefs.sqlite");
    first->setInt("Gold", 20000);
    std::ostringstream banner;
    {
        game::AppOptions o;
        o.dataDir = w;
        game::GameApp second(o);
        // Read-only still means readable: the second copy sees the value that the first one wrote.
        EXPECT_EQ(second.store().getInt("Gold", 0), 20000);
        app::printStartupBanner(second, banner, false);
    }
    // Placed after the block that destroys the app and before TempDir removes the folder.
    log::closeFile();
    log::setStderrEnabled(true);
    // The process named as the holder is this test itself, because the first store was opened here
    // and not in a child.
    EXPECT_NE(banner.str().find("Saved data: " + w +
                                "/prefs.sqlite (read-only: another copy of "
                                "the game (process " +
                                std::to_string(getpid()) +
                                ") is using it; changes are not saved this run)\n"),
              std::string::npos)
        << banner.str();
}

// A script that cannot be read fails the run; it is not an empty script that passed.
TEST(CommandLine, ScriptThatCannotBeReadFailsTheRun) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process; its command line "
                    "is tested natively";
#endif
    TempDir folder;
    const std::vector<std::string> fromStdin{"--headless", "--memory-store", "--script", "-"};
    // Opening a directory for reading succeeds and only reading from it fails, so the child starts
    // with a valid stdin and has to notice the problem itself.
    const ProcessRun dir = runJawbreak(fromStdin, {}, {}, folder.path().string());
    EXPECT_EQ(dir.exitCode, 2);
    EXPECT_NE(dir.err.find("Cannot read a script from stdin: it is a directory"), std::string::npos)
        << dir.err;
    // An endless input without a line break stops at the line cap instead of filling memory.
    const ProcessRun zero = runJawbreak({"--headless", "--memory-store", "--script", "/dev/zero"});
    EXPECT_EQ(zero.exitCode, 2);
    EXPECT_NE(zero.out.find("/dev/zero:1: NUL byte in the line"), std::string::npos) << zero.out;
    // The same endless input through stdin: the message then names "stdin" in place of the path.
    const ProcessRun zeroIn = runJawbreak(fromStdin, {}, {}, "/dev/zero");
    EXPECT_EQ(zeroIn.exitCode, 2);
    EXPECT_NE(zeroIn.out.find("stdin:1: NUL byte in the line"), std::string::npos) << zeroIn.out;
}

// The window options are refused in headless runs, whichever the build.
TEST(CommandLine, WindowOptionsAreRefusedInHeadlessRuns) {
    for (const char* option : {"--fullscreen", "--offscreen", "--mute"}) {
        // The same arguments are parsed for both kinds of build. Without window support the
        // refusal gives that as the reason, even though --headless is also on the line.
        const ParseResult r = parse({"--headless", option}, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.error,
                  std::string(option) + " is a window option; it does not apply to headless runs");
        EXPECT_EQ(parse({"--headless", option}, false).error,
                  std::string("This build has no window support; ") + option + " does not apply");
    }
    // The opposite case: with window support and no headless option the line means a windowed run,
    // which takes no time limit.
    EXPECT_EQ(parse({"--seconds", "3"}, true).error, "--seconds applies only to headless runs");
}

TEST(CommandLine, LevelRunConfirmsTheObjectiveAndReportsTheOutcomeQuietly) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process; its command line "
                    "is parsed by the tests above";
#endif
    const ProcessRun quiet = runJawbreak({"--headless", "--level", "2", "--seconds", "2"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    std::smatch m;
    // The closing "\n$" makes the outcome the last line of the output, and the "\n" in front makes
    // it start a line of its own. Group 1 is the health compared below; m points into quiet.out,
    // so that string must outlive it.
    ASSERT_TRUE(std::regex_search(quiet.out, m,
                                  std::regex("\nLevel not finished after 2\\.0 s of game time: "
                                             "[0-9]+ targets left, health ([0-9.]+)\n$")))
        << quiet.out;
    // The objective was confirmed: the health drain has started.
    EXPECT_LT(std::stof(m[1]), 100.0f);
    EXPECT_NE(quiet.out.find("\rtime "), std::string::npos);  // the progress line
    EXPECT_EQ(quiet.err, "");  // informational log lines stay off the console

    // The command line does not ask for --memory-store, yet the banner must say "memory only": a
    // level run chooses it by itself, as in the parser's table.
    const ProcessRun verbose =
        runJawbreak({"--headless", "--level", "2", "--seconds", "2", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_NE(verbose.err.find("Saved data: (memory only)\n"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("[info] "), std::string::npos) << verbose.err;
}

TEST(CommandLine, LevelRunSaysWhyALevelCannotStart) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process; its command line "
                    "is parsed by the tests above";
#endif
    TempDir content;  // a content folder without the gameplay scene
    const ProcessRun r =
        runJawbreak({"--headless", "--level", "1", "--content", content.path().string()});
    // 1, not 2: the folder exists, so the command line is accepted and it is the run that fails.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Level 1 could not be started: the gameplay scene did not load"),
              std::string::npos)
        << r.err;
}

// --version answers whatever else is on the line, with the version and the build's commit.
TEST(CommandLine, VersionNamesTheCommit) {
    // Stands before the skip so that the web build still checks the parser.
    EXPECT_EQ(parse(words("--seed 3 --version --bogus"), true).line.kind, RunKind::Version);
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process";
#endif
    const ProcessRun r = runJawbreak({"--headless", "--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("jawbreak ") + JB_VERSION + " (commit " + JB_BUILD_COMMIT + ")\n");
    // The comparison above accepts whatever text the macro holds, so this separately requires the
    // commit to be a single word.
    EXPECT_EQ(std::string(JB_BUILD_COMMIT).find(' '), std::string::npos);
}

TEST(CommandLine, DesktopWithoutADisplaySaysSoAndExits) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build cannot start the binary as a process; its command line "
                    "is parsed by the tests above";
#endif
    // Asks the binary itself, which answers through its exit code: 0 means that it can open
    // windows.
    if (runJawbreak({"--has-window-support"}).exitCode != 0)
        GTEST_SKIP() << "this build has no window support";
    // Without these variables a developer's desktop behaves like a machine with no display.
    // SDL_VIDEODRIVER goes too, since an inherited value could pick a driver that needs none.
    const ProcessRun r =
        runJawbreak({"--memory-store"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "No display found (DISPLAY and WAYLAND_DISPLAY name none that can be opened): run "
              "with --headless, or --offscreen to render without one\n");
    // Asked for explicitly, the offscreen driver renders without a display.
    // (Mesa's driver keeps allocations until exit and is unloaded before a sanitizer build's
    // leak check, as in the render tests.)
    const ProcessRun offscreen =
        runJawbreak({"--memory-store", "--offscreen", "--frames", "3", "--mute"},
                    {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                    {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    EXPECT_EQ(offscreen.exitCode, 0) << offscreen.err;

    // The console gets warnings and errors; the game's informational lines (a level's start,
    // per-row notes) only with --verbose.
    for (const bool verbose : {false, true}) {
        std::vector<std::string> args = {"--memory-store", "--offscreen", "--frames", "30",
                                         "--mute",         "--level",     "5"};
        if (verbose) args.push_back("--verbose");
        const ProcessRun level =
            runJawbreak(args, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                        {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        EXPECT_EQ(level.exitCode, 0) << level.err;
        // Comparing with verbose checks both directions: an info line must be missing in the first
        // round and present in the second.
        EXPECT_EQ(level.err.find("[info] ") != std::string::npos, verbose) << level.err;
    }
}

// The banner names a file only when the app really writes it.
TEST(StartupBanner, NamesOnlyWhatIsWritten) {
    TempDir writable;
    struct Case {
        std::string dataDir;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string w = writable.path().string();
    // The first row expects a file or folder for each kind of data and no mention of "memory
    // only". The /proc row expects the reverse, and its absent list catches a path that is still
    // printed although nothing can be written there.
    const Case cases[] = {
        {w,
         {"Data directory: " + w + "\n", "Saved data: " + w + "/prefs.sqlite\n",
          "Log: " + w + "/jawbreak.log\n", "Screenshots (F12): " + w + "/screenshots\n"},
         {"memory only"}},
        // A directory nobody (root included) can create files in.
        {"/proc",
         {"Data directory: /proc (cannot be written; memory only)\n", "Saved data: (memory only)\n",
          "Log: (no file; console only)\n", "Screenshots (F12): (off)\n"},
         {"/proc/prefs.sqlite", "/proc/jawbreak.log"}},
    };
    log::setStderrEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataDir);
        std::ostringstream banner;
        {
            game::AppOptions o;
            o.dataDir = c.dataDir;
            game::GameApp app(o);
            app::printStartupBanner(app, banner, true);
            // The folder for screenshots must agree with the banner: empty exactly in the row
            // where the banner says "(off)".
            EXPECT_EQ(app::screenshotDir(app).empty(), c.dataDir == "/proc");
        }
        // Closes the log between rows, and before the temporary folder is removed, once the app
        // that used it is gone.
        log::closeFile();
        for (const auto& s : c.present) EXPECT_NE(banner.str().find(s), std::string::npos) << s;
        for (const auto& s : c.absent) EXPECT_EQ(banner.str().find(s), std::string::npos) << s;
    }
    // Only EXPECT checks come before this line, so it is reached even after a failure. An ASSERT
    // in the loop would return early and leave stderr logging off for the tests that follow.
    log::setStderrEnabled(true);
}

}  // namespace
}  // namespace jb::cli
