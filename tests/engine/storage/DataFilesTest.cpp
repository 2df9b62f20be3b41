// Files in the data directory: names cannot leave it, writes replace whole files, reads are
// capped and never follow a link out.

#include "engine/storage/DataFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "tests/engine/storage/TempDir.h"

namespace jb {
namespace {

namespace fs = std::filesystem;

// Exercises DataFiles on real directories and checks the disk itself as well as the return values.
// Tests that need a folder make a fresh TempDir, act through DataFiles, and compare what is left
// with listing(), which gives the bare entry names of one directory. Dot-files are included there,
// so a stray temporary fails the comparison, and the set removes the unspecified order of
// directory iteration. Calls expected to be refused run under a LogCapture, which several tests
// also read to prove that a refusal was reported.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

TEST(DataFiles, NamesStayInsideTheFolder) {
    test::TempDir tmp;
    // The served folder sits one level below the TempDir, so a write to "../escape" that got
    // through would show up in the listing of tmp.path().
    fs::create_directory(tmp.path() / "data");
    DataFiles files(tmp.file("data"));
    // Covers the empty name, leading dots, path separators, shell characters, a space and a
    // trailing newline. The calls that only look must refuse these names too, not just write().
    const char* refused[] = {"",       ".hidden", "..",         "../escape", "a/b",
                             "/etc/x", "a;b",     "$(touch x)", "a b",       "x\n"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // A new capture for each name, so lines logged for an earlier name cannot satisfy the
        // check for this one.
        LogCapture log;
        EXPECT_FALSE(files.write(name, "bytes"));
        EXPECT_FALSE(files.read(name).has_value());
        EXPECT_FALSE(files.remove(name));
        EXPECT_FALSE(files.exists(name));
        EXPECT_EQ(files.pathOf(name), "");
        EXPECT_FALSE(log.lines().empty()) << "refusals are logged";
    }
    // The length limit from both sides: 64 characters is the longest name accepted, and 65 is
    // refused.
    EXPECT_FALSE(files.write(std::string(65, 'a'), "x"));
    EXPECT_TRUE(files.write(std::string(64, 'a'), "x"));
    EXPECT_EQ(listing(tmp.path()), std::set<std::string>{"data"}) << "nothing escaped";
    EXPECT_EQ(listing(tmp.path() / "data"), std::set<std::string>{std::string(64, 'a')});
}

TEST(DataFiles, WriteReadReplaceDelete) {
    test::TempDir tmp;
    DataFiles files(tmp.path().string());
    EXPECT_FALSE(files.exists("a.json"));
    // The explicit length of 7 (3 + 1 + 3) keeps the NUL and what follows it; built from the bare
    // literal, the string would stop at "one".
    ASSERT_TRUE(files.write("a.json", std::string("one\0two", 7)));
    EXPECT_TRUE(files.exists("a.json"));
    EXPECT_EQ(files.read("a.json"), std::string("one\0two", 7));
    ASSERT_TRUE(files.write("a.json", "three"));
    EXPECT_EQ(files.read("a.json"), "three");
    EXPECT_EQ(listing(tmp.path()), std::set<std::string>{"a.json"}) << "no temporary left";
    {
        LogCapture log;
        // "three" is 5 bytes against a cap of 4, and the result is no value at all, not the first
        // 4 bytes.
        EXPECT_FALSE(files.read("a.json", 4).has_value()) << "over the cap";
        EXPECT_FALSE(log.lines().empty());
    }
    EXPECT_TRUE(files.remove("a.json"));
    EXPECT_FALSE(files.exists("a.json"));
    EXPECT_TRUE(files.remove("a.json")) << "already gone counts as done";
    fs::create_directory(tmp.path() / "dir");
    LogCapture log;
    // A missing file counts as removed, but a directory is refused and must still be there
    // afterwards.
    EXPECT_FALSE(files.remove("dir"));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "dir"));
}

TEST(DataFiles, LinksAreNotFollowedOut) {
    test::TempDir tmp;
    fs::create_directory(tmp.path() / "data");
    // The unnamed stream is destroyed at the end of the statement, so the bytes are on disk before
    // the link is used.
    std::ofstream(tmp.file("secret")) << "outside";
    // "link.png" is an acceptable name, so the refusals below come from the link itself and not
    // from the name check.
    fs::create_symlink(tmp.path() / "secret", tmp.path() / "data" / "link.png");
    DataFiles files(tmp.file("data"));
    LogCapture log;
    EXPECT_FALSE(files.exists("link.png"));
    EXPECT_FALSE(files.read("link.png").has_value());
    // Opening the path for writing would follow the link and overwrite "secret"; the next lines
    // read that file directly to show it kept its text.
    ASSERT_TRUE(files.write("link.png", "inside"));
    std::ifstream secret(tmp.file("secret"));
    std::string text;
    std::getline(secret, text);
    EXPECT_EQ(text, "outside") << "the write replaced the link, not its target";
    EXPECT_EQ(files.read("link.png"), "inside");
}

TEST(DataFiles, RenameAndList) {
    test::TempDir tmp;
    DataFiles files(tmp.path().string());
    // Written in reverse order, so a list in creation order would not pass as sorted.
    ASSERT_TRUE(files.write("b.png", "new"));
    ASSERT_TRUE(files.write("a.png", "old"));
    fs::create_directory(tmp.path() / "dir");
    std::ofstream(tmp.path() / ".hidden") << "x";
    EXPECT_EQ(files.list(), (std::vector<std::string>{"a.png", "b.png"})) << "files, sorted";
    // Renaming onto an existing file replaces it: a.png goes from "old" to "new", and b.png is
    // gone.
    ASSERT_TRUE(files.rename("b.png", "a.png"));
    EXPECT_EQ(files.read("a.png"), "new");
    EXPECT_FALSE(files.exists("b.png"));
    LogCapture log;
    // Three ways to fail: a missing source, a directory as the target, and a target name that
    // leaves the folder.
    EXPECT_FALSE(files.rename("gone.png", "a.png"));
    EXPECT_FALSE(files.rename("a.png", "dir"));
    EXPECT_FALSE(files.rename("a.png", "../out.png"));
    EXPECT_EQ(files.read("a.png"), "new") << "failed renames touch nothing";
}

// A write that never reached its rename (the process was killed) leaves a dot-file behind; only
// those of ended processes go, and only for the asked prefix.
TEST(DataFiles, LeftoverTemporariesOfEndedProcessesAreRemoved) {
    test::TempDir tmp;
    DataFiles files(tmp.path().string());
    // The parent is a running process other than this one, so its temporary must stay. A file with
    // this process's own id is still expected to go.
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    for (const std::string& name : std::vector<std::string>{
             ".Promo.json.tmp999999999-0", ".PromoImage1.png.tmp" + self + "-3",
             ".Promo.json.tmp" + parent + "-0", ".Other.json.tmp999999999-0", ".Promo.json.tmpx-1",
             ".Promo.json"})
        std::ofstream(tmp.path() / name) << "part";
    ASSERT_TRUE(files.write("Promo.json", "whole"));
    // Of the six files made above, the first two go: one has an id that stands for an ended
    // process, the other has our own, and "Promo" also matches "PromoImage1.png". The rest stay
    // because of a live owner, another prefix, a non-numeric id, or no temporary suffix.
    std::set<std::string> kept = {"Promo.json", ".Promo.json.tmp" + parent + "-0",
                                  ".Other.json.tmp999999999-0", ".Promo.json.tmpx-1",
                                  ".Promo.json"};
#if JB_PLATFORM_WEB
    kept.erase(".Promo.json.tmp" + parent + "-0");  // one process per page
    EXPECT_EQ(files.removeLeftoverTemporaries("Promo"), 3);
#else
    EXPECT_EQ(files.removeLeftoverTemporaries("Promo"), 2);
#endif
    EXPECT_EQ(listing(tmp.path()), kept);
}

// A run that keeps nothing makes its private folder only when a file is first needed, and
// removes it with everything in it when the engine goes.
TEST(DataFiles, TemporaryFolderIsMadeOnFirstUseAndRemovedAfter) {
    test::TempDir tmp;
    const char* was = std::getenv("TMPDIR");
    // Copied before setenv(), which may invalidate the pointer from getenv(); after that, was only
    // tells whether the variable existed.
    const std::string saved = was != nullptr ? was : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    {
        Engine unused;
        DataFiles::installTemporary(unused);
    }
    EXPECT_TRUE(listing(tmp.path()).empty()) << "a run that touched no file made no folder";
    {
        Engine engine;
        DataFiles& files = DataFiles::installTemporary(engine);
        EXPECT_FALSE(files.exists("a.json"));
        EXPECT_TRUE(files.list().empty());
        // With no folder made yet, there is nothing to remove and the count is 0.
        EXPECT_EQ(files.removeLeftoverTemporaries("a"), 0);
        EXPECT_TRUE(listing(tmp.path()).empty()) << "looking makes no folder";
        ASSERT_TRUE(files.write("a.json", "{}"));
        EXPECT_EQ(files.read("a.json"), "{}");
        // The private folder is made directly under TMPDIR, which is why the variable had to
        // change before the store was installed.
        EXPECT_EQ(fs::path(files.dir()).parent_path(), tmp.path());
        EXPECT_EQ(listing(tmp.path()).size(), 1u);
        EXPECT_EQ(files.list(), std::vector<std::string>{"a.json"});
    }
    EXPECT_TRUE(listing(tmp.path()).empty()) << "the folder goes with the engine";
    // Later tests share this environment, and an unset TMPDIR is not the same as an empty one, so
    // each case is restored in its own way.
    if (was != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(DataFiles, NoFolderMeansEveryCallFails) {
    // "a" is an acceptable name, so these failures come from the empty folder path.
    DataFiles files("");
    LogCapture log;
    EXPECT_FALSE(files.write("a", "x"));
    EXPECT_FALSE(files.read("a").has_value());
    EXPECT_FALSE(files.exists("a"));
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace jb
