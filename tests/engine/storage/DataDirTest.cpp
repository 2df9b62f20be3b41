/*
 * Checks how resolveDataDir picks the data directory and what it does when it has none to give.
 * The environment is passed in as a lookup function, so the cases never touch the real variables,
 * and a LogCapture shows whether a failure was reported. Success means that the directory exists
 * afterwards, not just that a path came back.
 */
#include "engine/storage/DataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/base/Log.h"
#include "tests/engine/storage/TempDir.h"

namespace jb {
namespace {

namespace fs = std::filesystem;

// The order is the override, then XDG_DATA_HOME, then HOME. An override is used exactly as given,
// while the two variables must hold absolute paths and get a jawbreak folder appended.
TEST(DataDir, ResolutionOrder) {
    test::TempDir tmp;
    const std::string t = tmp.path().string();
    struct Case {
        const char* name;
        std::optional<std::string> override;
        std::map<std::string, std::string> env;
        std::string expected;  // "" means none
    };
    const Case cases[] = {
        {"override wins", t + "/o", {{"XDG_DATA_HOME", t + "/x"}, {"HOME", t + "/h"}}, t + "/o"},
        {"relative override is taken as given", "rel-dir", {{"HOME", t + "/h"}}, "rel-dir"},
        {"empty override is ignored", "", {{"HOME", t + "/h"}}, t + "/h/.local/share/jawbreak"},
        {"absolute XDG_DATA_HOME",
         std::nullopt,
         {{"XDG_DATA_HOME", t + "/x"}, {"HOME", t + "/h"}},
         t + "/x/jawbreak"},
        {"relative XDG_DATA_HOME is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "x"}, {"HOME", t + "/h"}},
         t + "/h/.local/share/jawbreak"},
        {"empty XDG_DATA_HOME is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", ""}, {"HOME", t + "/h"}},
         t + "/h/.local/share/jawbreak"},
        {"HOME only", std::nullopt, {{"HOME", t + "/h"}}, t + "/h/.local/share/jawbreak"},
        {"relative HOME", std::nullopt, {{"HOME", "h"}}, ""},
        {"nothing set", std::nullopt, {}, ""},
    };
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp.path());  // a relative override lands inside the temp dir
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        std::string got = resolveDataDir(c.override, env);
        EXPECT_EQ(got, c.expected);
        if (c.expected.empty()) {
            EXPECT_FALSE(log.lines().empty());
            EXPECT_EQ(log.lines().back().level, LogLevel::Error);
        } else {
            EXPECT_TRUE(fs::is_directory(got));
        }
    }
    // The working directory belongs to the whole process, so it is put back before tmp is
    // destroyed and before other tests run.
    fs::current_path(cwd);
}

TEST(DataDir, DirectoryThatCannotBeCreatedIsReportedAndGivesNone) {
    test::TempDir tmp;
    const std::string blocker = tmp.file("plain-file");
    std::ofstream(blocker) << "x";
    // A regular file stands where a directory is needed, first as the target itself and then as
    // its parent. Unlike permission bits, this blocks creation even for root.
    for (const std::string& dir : {blocker, blocker + "/sub"}) {
        SCOPED_TRACE(dir);
        LogCapture log;
        EXPECT_EQ(resolveDataDir(dir, [](const std::string&) { return std::nullopt; }), "");
        bool named = false;
        // One error line has to contain the requested path, so that the log tells which directory
        // failed.
        for (const auto& line : log.lines())
            named = named ||
                    (line.level == LogLevel::Error && line.text.find(dir) != std::string::npos);
        EXPECT_TRUE(named);
    }
}

}  // namespace
}  // namespace jb
