// SQLite store: durability, damage recovery, write failures and the in-memory cache.

#include "engine/storage/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "engine/base/Log.h"
#include "tests/engine/storage/TempDir.h"

namespace jb {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty file, so a comparison
// only proves something when the expected bytes are not empty.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The standard fixes the output of mt19937 for a given seed, so each damage case gets the same
// bytes on every run and a failure can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// A second, plain connection to the same file, standing for another process or a hand edit.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        // sqlite3_open creates a missing file, which the "another program's database" case relies
        // on. EXPECT is used because ASSERT returns from a void function and cannot stand in a
        // constructor.
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // Waits up to 2 s for a lock held by the store's own connection instead of failing at once
        // with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
            << sql << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    // Gives the first column of the first row, or "" when there is no row. SQLite converts
    // integers to text, so counts and ival compare as strings. The query must select a value that
    // is not NULL.
    std::string text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The column text belongs to the statement, so it has to be copied into out before this
        // call. An unfinalized statement would also keep sqlite3_close from closing the
        // connection.
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Both texts must occur in the same Error line, in either order; two lines with one text each do
// not count.
bool hasErrorNaming(const LogCapture& log, const std::string& a, const std::string& b) {
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Error && line.text.find(a) != std::string::npos &&
            line.text.find(b) != std::string::npos)
            return true;
    return false;
}

// Key of the i-th write of the kill test. (Appending avoids a false -Wrestrict from GCC 12 on
// "literal" + std::string.)
std::string killKey(int i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

int errorCount(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level == LogLevel::Error;
    return n;
}

// A store file of several pages, closed (and so fully checkpointed into the main file).
void makeMultiPageStore(const std::string& path) {
    auto store = SqlitePrefStore::open(path);
    // 200 values of 1000 bytes make about 200 kB, more than 48 pages of 4096 bytes, so both
    // halving the file and zeroing its second page destroy pages in use.
    for (int i = 0; i < 200; ++i)
        store->setString("key" + std::to_string(i), std::string(1000, 'v'));
}

class SqlitePrefStoreTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it. The file itself does not exist until a
    // test creates it.
    std::string path_ = dir_.file(kPrefFileName);
};

TEST_F(SqlitePrefStoreTest, FileRunsInWalModeAndReadsComeFromMemory) {
    auto store = SqlitePrefStore::open(path_);
    ASSERT_TRUE(store->persistent());
    store->setInt("Gold", 10);
    {
        RawDb raw(path_);
        EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
        // Changes the row behind the back of the open store, which has 10 cached. In WAL mode the
        // store's open connection does not block this writer.
        raw.exec("UPDATE prefs SET ival = 99 WHERE key = 'Gold'");
    }
    EXPECT_EQ(store->getInt("Gold", 0), 10);  // the cache, not the file
    // Closing must not write the cached 10 back over the 99, since that value was already saved
    // and nothing is pending.
    store.reset();
    EXPECT_EQ(SqlitePrefStore::open(path_)->getInt("Gold", 0), 99);
}

// make puts the damaged object at path inside an empty folder. directory marks the case whose
// content cannot be read as the bytes of one file and is checked through a file inside it.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool directory = false;
};

TEST_F(SqlitePrefStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    const DamageCase cases[] = {
        {"garbage bytes", [](const std::string& p) { writeBytes(p, randomBytes(8192, 1)); }},
        {"text file", [](const std::string& p) { writeBytes(p, "Gold=100\n"); }},
        {"garbage with stale sidecars",
         [](const std::string& p) {
             writeBytes(p, randomBytes(4096, 2));
             writeBytes(p + "-wal", randomBytes(5000, 3));
             writeBytes(p + "-shm", randomBytes(32768, 4));
         }},
        {"truncated database",
         [](const std::string& p) {
             makeMultiPageStore(p);
             // The header at the start of the file survives, so it still looks like an SQLite
             // database while the pages of its second half are gone.
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"zeroed b-tree page",
         [](const std::string& p) {
             makeMultiPageStore(p);
             std::string bytes = readBytes(p);
             // SQLite numbers pages from 1, so page 2 is bytes 4096 to 8191. Page 1 with the
             // header and schema stays intact, so the damage is not visible from the header alone.
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\0');  // page 2
             writeBytes(p, bytes);
         }},
        {"another program's database",
         [](const std::string& p) {
             RawDb raw(p);
             // A healthy database that lacks the prefs table. It must be moved aside as a whole
             // rather than have the store's table added to it.
             raw.exec("CREATE TABLE scores(name TEXT, points INTEGER)");
         }},
        {"newer schema version",
         [](const std::string& p) {
             // The temporary store is destroyed at the end of this statement, so the file is
             // closed before the next line raises its version.
             SqlitePrefStore::open(p)->setInt("Gold", 1);
             RawDb(p).exec("PRAGMA user_version = 2");
         }},
        {"directory in its place",
         [](const std::string& p) {
             fs::create_directory(p);
             writeBytes(p + "/inside", "keep me");
         },
         true},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the first free name is .damaged-1 every time.
        test::TempDir dir;
        const std::string path = dir.file(kPrefFileName);
        const std::string aside = path + ".damaged-1";
        c.make(path);
        const std::string original = c.directory ? "" : readBytes(path);
        // Looked up before the store opens, because in WAL mode the store makes a -wal file of its
        // own under the same name.
        const bool hadWal = fs::exists(path + "-wal");
        const std::string wal = hadWal ? readBytes(path + "-wal") : "";

        {
            LogCapture log;
            auto store = SqlitePrefStore::open(path);
            EXPECT_TRUE(hasErrorNaming(log, path, aside));
            EXPECT_TRUE(store->persistent());
            EXPECT_EQ(store->size(), 0u);
            // This value lets the second open below show that the replacement is a working file
            // and not just memory.
            store->setInt("Gold", 9);
        }
        // Nothing of the damaged file was lost.
        if (c.directory) {
            EXPECT_EQ(readBytes(aside + "/inside"), "keep me");
        } else {
            EXPECT_EQ(readBytes(aside), original);
        }
        if (hadWal) {
            // SQLite pairs a -wal file with its database by name, so the stale one has to move
            // along and keep matching the renamed file instead of lying beside the new one.
            EXPECT_EQ(readBytes(aside + "-wal"), wal);
        }
        EXPECT_FALSE(fs::exists(path + ".damaged-2"));

        // The second open must be quiet: the damage is dealt with once, and the file put in its
        // place is valid. A size of 1 shows that no old key came back.
        LogCapture log;
        auto reopened = SqlitePrefStore::open(path);
        EXPECT_EQ(errorCount(log), 0);
        EXPECT_EQ(reopened->getInt("Gold", 0), 9);
        EXPECT_EQ(reopened->size(), 1u);
    }
}

TEST_F(SqlitePrefStoreTest, RepeatedDamageTakesTheNextFreeName) {
    writeBytes(path_, "first");
    // The returned store is a temporary and closes at once, so no connection is open when the file
    // is overwritten next.
    SqlitePrefStore::open(path_);
    writeBytes(path_, "second");  // replaces the fresh store, as another fault would
    auto store = SqlitePrefStore::open(path_);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(readBytes(path_ + ".damaged-1"), "first");
    EXPECT_EQ(readBytes(path_ + ".damaged-2"), "second");
}

TEST_F(SqlitePrefStoreTest, UnreadableFileIsMovedAside) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    SqlitePrefStore::open(path_)->setInt("Gold", 5);
    // Renaming needs write permission on the folder, not on the file, so a file with no
    // permissions at all can still be moved aside.
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
    LogCapture log;
    auto store = SqlitePrefStore::open(path_);
    EXPECT_TRUE(hasErrorNaming(log, path_, path_ + ".damaged-1"));
    EXPECT_TRUE(store->persistent());
    // Only existence is checked, as the moved file keeps its mode of 0 and its bytes cannot be
    // read back here.
    EXPECT_TRUE(fs::exists(path_ + ".damaged-1"));
}

TEST_F(SqlitePrefStoreTest, ReadOnlyFileIsMovedAsideWithItsValuesCarriedOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
    SqlitePrefStore::open(path_)->setInt("Gold", 5);
    // Unlike mode 0, this still allows reading, so the old values can be copied into the new file.
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    {
        LogCapture log;
        auto store = SqlitePrefStore::open(path_);
        EXPECT_TRUE(hasErrorNaming(log, path_, path_ + ".damaged-1"));
        EXPECT_EQ(store->getInt("Gold", 0), 5);
        store->setInt("coins", 2);
    }
    // Reopening proves that the carried-over 5 was written to the new file, not only held in the
    // first store's cache.
    auto reopened = SqlitePrefStore::open(path_);
    EXPECT_EQ(reopened->getInt("Gold", 0), 5);
    EXPECT_EQ(reopened->getInt("coins", 0), 2);
}

// Every file in dir with its bytes, to show that nothing on disk changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Directory iteration has no fixed order; the sorted map makes two snapshots comparable with
    // ==. An added, removed or renamed file shows up as well as changed bytes.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = readBytes(e.path().string());
    return files;
}

// A folder that takes no new files (a read-only mount, a locked-down install): WAL mode cannot
// make its -shm file and nothing can be moved aside, so the store is read in place.
TEST_F(SqlitePrefStoreTest, ReadOnlyFolderIsReadInPlaceAndNothingOnDiskChanges) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    for (bool fileReadOnly : {false, true}) {
        SCOPED_TRACE(fileReadOnly ? "read-only file" : "writable file");
        test::TempDir dir;
        const std::string path = dir.file(kPrefFileName);
        {
            // The store closes at the end of this block, before the folder is locked, so that its
            // writes are merged into the main file and can be read without a -wal.
            auto store = SqlitePrefStore::open(path);
            store->setInt("Gold", 750);
            store->setFloat("SoundVolume", 0.25f);
            store->setString("PurchasedItem", "AQAAAAACAAAA");
        }
        if (fileReadOnly) {
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        }
        // Entries can be listed and opened but not created, renamed or deleted. If an ASSERT ends
        // the test while the folder is locked, TempDir's destructor adds the owner's rights before
        // removing it.
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        const auto before = snapshot(dir.path());
        {
            LogCapture log;
            auto store = SqlitePrefStore::open(path);
            EXPECT_FALSE(store->persistent());
            EXPECT_EQ(store->getInt("Gold", 0), 750);
            EXPECT_EQ(store->getFloat("SoundVolume", 1), 0.25f);
            EXPECT_EQ(store->getString("PurchasedItem", ""), "AQAAAAACAAAA");
            store->setInt("Gold", 800);  // play goes on from memory
            EXPECT_EQ(store->getInt("Gold", 0), 800);
            // With exactly one Error line, the two checks below must match that same line: it
            // names the file and counts the keys held, here Gold, SoundVolume and PurchasedItem.
            EXPECT_EQ(errorCount(log), 1);
            EXPECT_TRUE(hasErrorNaming(log, path, "cannot be written"));
            EXPECT_TRUE(hasErrorNaming(log, "3 keys", "will not be saved"));
        }
        // Compared after the store has closed, so neither the write of 800 nor the closing itself
        // may have touched the folder.
        EXPECT_EQ(snapshot(dir.path()), before);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    }
}

TEST_F(SqlitePrefStoreTest, PathThatCannotBeCreatedGivesAMemoryOnlyStore) {
    // SQLite creates a missing file but not a missing folder, so the open fails. The last check
    // shows that the store does not create the folder either.
    const std::string path = dir_.file("missing/prefs.sqlite");
    LogCapture log;
    auto store = SqlitePrefStore::open(path);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(hasErrorNaming(log, path, "will not be saved"));
    store->setInt("Gold", 3);
    EXPECT_EQ(store->getInt("Gold", 0), 3);
    EXPECT_EQ(errorCount(log), 1);  // reported once, not on every write
    EXPECT_FALSE(fs::exists(dir_.file("missing")));
}

TEST_F(SqlitePrefStoreTest, InvalidRowsAreSkippedAndLeftInTheFile) {
    SqlitePrefStore::open(path_)->setInt("Gold", 5);
    {
        RawDb raw(path_);
        raw.exec("INSERT INTO prefs VALUES('unknownType', 7, 1, NULL, NULL)");
        // 4294967296 is 2^32, and cut to 32 bits it would become 0, a believable value, so the
        // range has to be checked before narrowing.
        raw.exec("INSERT INTO prefs VALUES('intTooWide', 0, 4294967296, NULL, NULL)");
        // SQLite can keep text in an integer column, and reading it as an integer would give 0, so
        // the stored type has to be checked too.
        raw.exec("INSERT INTO prefs VALUES('intAsText', 0, 'abc', NULL, NULL)");
        // Valid as a double but far above the largest float, about 3.4e38.
        raw.exec("INSERT INTO prefs VALUES('floatTooBig', 1, NULL, 1e300, NULL)");
        raw.exec("INSERT INTO prefs VALUES('stringMissing', 2, NULL, NULL, NULL)");
    }
    {
        LogCapture log;
        auto store = SqlitePrefStore::open(path_);
        EXPECT_EQ(store->getInt("Gold", 0), 5);
        EXPECT_EQ(store->size(), 1u);
        for (const char* key :
             {"unknownType", "intTooWide", "intAsText", "floatTooBig", "stringMissing"}) {
            EXPECT_FALSE(store->hasKey(key)) << key;
            EXPECT_TRUE(hasErrorNaming(log, std::string("\"") + key + "\"", path_)) << key;
        }
        store->setInt("unknownType", 3);  // a write replaces the bad row
    }
    RawDb raw(path_);
    // Gold and the five bad rows make 6. Skipping deleted none of them, and the write to
    // unknownType replaced its row instead of adding a seventh.
    EXPECT_EQ(raw.text("SELECT count(*) FROM prefs"), "6");
    EXPECT_EQ(raw.text("SELECT ival FROM prefs WHERE key = 'unknownType'"), "3");
}

TEST_F(SqlitePrefStoreTest, FailedWriteKeepsTheValueAndIsSavedLater) {
    auto store = SqlitePrefStore::open(path_);
    {
        RawDb locker(path_);
        locker.exec("BEGIN IMMEDIATE");  // holds the write lock past the busy timeout
        LogCapture log;
        store->setInt("Gold", 5);
        EXPECT_TRUE(hasErrorNaming(log, "\"Gold\"", path_));
        EXPECT_EQ(store->getInt("Gold", 0), 5);
        EXPECT_EQ(store->unsavedCount(), 1u);
        // The lock must be released before the next write; the transaction changed nothing, so
        // there is nothing to undo.
        locker.exec("ROLLBACK");
    }
    store->setInt("coins", 1);  // a later successful write carries the unsaved one
    EXPECT_EQ(store->unsavedCount(), 0u);
    {
        RawDb raw(path_);
        EXPECT_EQ(raw.text("SELECT ival FROM prefs WHERE key = 'Gold'"), "5");
    }

    {
        RawDb locker(path_);
        locker.exec("BEGIN IMMEDIATE");
        // This time no other write follows, so only closing the store can bring the 6 into the
        // file.
        store->setInt("Gold", 6);
        EXPECT_EQ(store->unsavedCount(), 1u);
        locker.exec("ROLLBACK");
    }
    store.reset();  // closing saves what is still unsaved
    auto reopened = SqlitePrefStore::open(path_);
    EXPECT_EQ(reopened->getInt("Gold", 0), 6);
    EXPECT_EQ(reopened->getInt("coins", 0), 1);
}

// Another connection sees none of a transaction's writes until its outermost scope ends, then
// all of them: the file never holds the gold without what it bought.
TEST_F(SqlitePrefStoreTest, TransactionReachesTheFileOnceWhenTheOutermostScopeEnds) {
    auto store = SqlitePrefStore::open(path_);
    store->setInt("Gold", 5000);
    RawDb raw(path_);
    auto onDisk = [&](const char* key) {
        return raw.text(std::string("SELECT coalesce(ival, sval) FROM prefs WHERE key = '") + key +
                        "'");
    };
    {
        PrefTransaction outer(*store);
        store->setInt("Gold", 3500);
        {
            PrefTransaction inner(*store);
            store->setString("PurchasedItem", "AQAAAAABAAAA");
        }
        EXPECT_EQ(onDisk("Gold"), "5000");  // the inner scope's end committed nothing
        EXPECT_EQ(onDisk("PurchasedItem"), "");
        EXPECT_EQ(store->unsavedCount(), 2u);
    }
    EXPECT_EQ(store->unsavedCount(), 0u);
    EXPECT_EQ(onDisk("Gold"), "3500");
    EXPECT_EQ(onDisk("PurchasedItem"), "AQAAAAABAAAA");
}

// A transaction whose commit fails keeps its values in memory and reaches the file later, still
// together with the write that carries it.
TEST_F(SqlitePrefStoreTest, FailedTransactionIsSavedWholeLater) {
    auto store = SqlitePrefStore::open(path_);
    store->setInt("Gold", 5000);
    {
        RawDb locker(path_);
        locker.exec("BEGIN IMMEDIATE");
        LogCapture log;
        {
            PrefTransaction t(*store);
            store->setInt("Gold", 3500);
            store->setString("PurchasedItem", "AQAAAAABAAAA");
        }
        EXPECT_TRUE(hasErrorNaming(log, "\"Gold\", \"PurchasedItem\"", path_));
        EXPECT_EQ(errorCount(log), 1);
        EXPECT_EQ(store->getInt("Gold", 0), 3500);
        EXPECT_EQ(store->unsavedCount(), 2u);
        locker.exec("ROLLBACK");
    }
    store->setInt("coins", 1);
    EXPECT_EQ(store->unsavedCount(), 0u);
    store.reset();
    auto reopened = SqlitePrefStore::open(path_);
    EXPECT_EQ(reopened->getInt("Gold", 0), 3500);
    EXPECT_EQ(reopened->getString("PurchasedItem", ""), "AQAAAAABAAAA");
    EXPECT_EQ(reopened->getInt("coins", 0), 1);
}

// A small file system of its own (tmpfs with a size limit) in a fresh folder, unmounted at the
// end; needs root (mount). ok() is false, with why(), when it could not be made.
class SmallFs {
public:
    explicit SmallFs(std::size_t bytes) {
        mount_ = dir_.file("fs");
        fs::create_directory(mount_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
#ifdef __EMSCRIPTEN__
        // No kernel under WebAssembly: nothing to mount.
        (void)options;
        why_ = "this build has no mount";
        return;
#else
        if (mount("jb-test", mount_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
#endif
    }
    ~SmallFs() {
#ifndef __EMSCRIPTEN__
        if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
#endif
    }
    SmallFs(const SmallFs&) = delete;
    SmallFs& operator=(const SmallFs&) = delete;

    bool ok() const {
        return mounted_;
    }
    const std::string& why() const {
        return why_;
    }
    std::string file(const std::string& name) const {
        return mount_ + "/" + name;
    }

    std::size_t freeBytes() const {
        struct statvfs st {};
        if (statvfs(mount_.c_str(), &st) != 0) return 0;
        return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
    }
    // Fills the file system with a filler file until at most `leave` bytes are free.
    void fillLeaving(std::size_t leave) {
        std::ofstream(file("filler"), std::ios::binary | std::ios::trunc).close();
        const std::string block(4096, 'f');
        std::FILE* f = std::fopen(file("filler").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (freeBytes() > leave &&
               std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }
    void removeFiller() {
        fs::remove(file("filler"));
    }

private:
    test::TempDir dir_;
    std::string mount_;
    std::string why_;
    bool mounted_ = false;
};

#define JB_SMALL_FS(name, bytes)                                                   \
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root"; \
    SmallFs name(bytes);                                                           \
    if (!(name).ok()) GTEST_SKIP() << (name).why()

// With a few KiB free, SQLite cannot even run its check (the -shm file needs 32 KiB): that says
// nothing about the file, which must stay where it is with its values readable.
TEST(SqlitePrefStoreDiskTest, FullDiskAtStartKeepsTheFileAndRunsReadOnly) {
    JB_SMALL_FS(disk, 1 << 20);
    const std::string path = disk.file(kPrefFileName);
    {
        auto store = SqlitePrefStore::open(path);
        ASSERT_TRUE(store->persistent());
        store->setInt("Gold", 20000);
        store->setString("PurchasedItem", "AQAAAAACAAAA");
    }
    ASSERT_FALSE(fs::exists(path + "-wal"));  // closed cleanly: every value is in the main file
    const std::string before = readBytes(path);
    for (std::size_t leave : {std::size_t{0}, std::size_t{8} << 10, std::size_t{16} << 10}) {
        SCOPED_TRACE("free bytes at most " + std::to_string(leave));
        disk.fillLeaving(leave);
        {
            LogCapture log;
            auto store = SqlitePrefStore::open(path);
            EXPECT_FALSE(store->persistent());
            EXPECT_TRUE(store->readOnly());
            EXPECT_EQ(store->getInt("Gold", 0), 20000);
            EXPECT_EQ(store->getString("PurchasedItem", ""), "AQAAAAACAAAA");
            EXPECT_TRUE(hasErrorNaming(log, path, "read-only"));
            EXPECT_TRUE(hasErrorNaming(log, path, "will not be saved"));
            store->setInt("Gold", 20500);  // play goes on from memory
            EXPECT_EQ(store->getInt("Gold", 0), 20500);
        }
        EXPECT_FALSE(fs::exists(path + ".damaged-1"));
        EXPECT_TRUE(readBytes(path) == before) << "the file changed";
        disk.removeFiller();
    }
    // With room again, the same file is used as before.
    LogCapture log;
    auto store = SqlitePrefStore::open(path);
    EXPECT_EQ(errorCount(log), 0);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->getInt("Gold", 0), 20000);
}

// A disk that fills during a run: the write fails with a message, the file keeps its last
// committed values (no damage, nothing moved), and the value is saved once there is room.
TEST(SqlitePrefStoreDiskTest, WriteOnAFullDiskFailsWithAMessageAndIsSavedLater) {
    JB_SMALL_FS(disk, 1 << 20);
    const std::string path = disk.file(kPrefFileName);
    auto store = SqlitePrefStore::open(path);
    ASSERT_TRUE(store->persistent());
    store->setInt("Gold", 100);
    disk.fillLeaving(0);
    {
        LogCapture log;
        // Enough data that it cannot fit in pages the WAL already holds.
        for (int i = 0; i < 64 && store->unsavedCount() == 0; ++i)
            store->setString("big" + std::to_string(i), std::string(8000, 'x'));
        store->setInt("Gold", 200);
        EXPECT_GT(store->unsavedCount(), 0u);
        EXPECT_TRUE(hasErrorNaming(log, path, "not saved"));
        EXPECT_EQ(store->getInt("Gold", 0), 200);
    }
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    disk.removeFiller();
    store->setInt("coins", 1);  // carries the unsaved keys
    EXPECT_EQ(store->unsavedCount(), 0u);
    store.reset();
    auto reopened = SqlitePrefStore::open(path);
    EXPECT_TRUE(reopened->persistent());
    EXPECT_EQ(reopened->getInt("Gold", 0), 200);
    EXPECT_EQ(reopened->getInt("coins", 0), 1);
}

// One writer per file: while one process holds the store, another reads it and runs read-only;
// the lock goes with its holder, even one killed with SIGKILL.
TEST_F(SqlitePrefStoreTest, SecondCopyRunsReadOnlyAndTheLockDiesWithItsHolder) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build has no fork and no file locks";
#endif
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        log::setStderrEnabled(false);
        auto store = SqlitePrefStore::open(path_);
        if (!store->persistent()) _exit(2);
        store->setInt("Gold", 20000);
        store->setInt("Crocodile", 0);
        const char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        for (;;) pause();  // holds the store until killed
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    {
        LogCapture log;
        auto second = SqlitePrefStore::open(path_);
        EXPECT_FALSE(second->persistent());
        EXPECT_TRUE(second->readOnly());
        EXPECT_NE(second->readOnlyReason().find("process " + std::to_string(pid)),
                  std::string::npos)
            << second->readOnlyReason();
        EXPECT_EQ(second->getInt("Gold", 0), 20000);
        EXPECT_TRUE(hasErrorNaming(log, path_, "another copy"));
        second->setInt("Gold", 1);  // stays in this copy's memory
        // The same rule holds between two stores of one process.
        auto third = SqlitePrefStore::open(path_);
        EXPECT_TRUE(third->readOnly());
    }
    {
        RawDb raw(path_);
        EXPECT_EQ(raw.text("SELECT ival FROM prefs WHERE key = 'Gold'"), "20000");
    }
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    auto store = SqlitePrefStore::open(path_);  // no stale lock: the writer is gone
    EXPECT_EQ(errorCount(log), 0);
    EXPECT_TRUE(store->persistent());
    EXPECT_FALSE(store->readOnly());
    EXPECT_EQ(store->getInt("Gold", 0), 20000);
    EXPECT_TRUE(fs::exists(path_ + ".lock"));
}

// A child writes increasing values as fast as it can and reports each one after the write returns;
// it is killed at an arbitrary point. Every reported write must be in the file.
TEST_F(SqlitePrefStoreTest, CommittedWritesSurviveSigkill) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build has no fork to kill a writer with";
#endif
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With its own read end closed, the child's write fails once the parent is gone, instead
        // of the loop running on.
        close(fds[0]);
        log::setStderrEnabled(false);
        auto store = SqlitePrefStore::open(path_);
        // _exit skips the destructors and exit handlers copied from the parent. The codes 2, 3 and
        // 4 tell the failures apart in the parent's message.
        if (!store->persistent()) _exit(2);
        for (int i = 0;; ++i) {
            // The numbered key goes first, so whenever seq holds i, key i was written before it.
            // The report follows both.
            store->setInt(killKey(i), i);
            store->setInt("seq", i);
            if (store->unsavedCount() != 0) _exit(3);
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
    }
    // Otherwise the parent would itself hold the pipe open, and read would never return 0 after
    // the child's death.
    close(fds[1]);

    // Kill after a random number of reports, so the kill lands at varying points of a write.
    std::mt19937 rng(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Gives 500 to 1999 reports.
    const int killAfter = 500 + static_cast<int>(rng() % 1500);
    int last = -1;
    int reports = 0;
    bool killed = false;
    char buf[4096];
    std::size_t pending = 0;
    for (;;) {
        ssize_t n = read(fds[0], buf + pending, sizeof buf - pending);
        if (n <= 0) break;
        pending += static_cast<std::size_t>(n);
        // A read may end inside an int. With 4-byte ints, 10 pending bytes give 8 to use now, and
        // the other 2 move to the front of buf for the next read.
        std::size_t whole = pending / sizeof(int) * sizeof(int);
        for (std::size_t off = 0; off < whole; off += sizeof(int)) {
            int v;
            std::memcpy(&v, buf + off, sizeof v);
            ASSERT_EQ(v, last + 1);
            last = v;
            ++reports;
        }
        std::memmove(buf, buf + whole, pending - whole);
        pending -= whole;
        if (!killed && reports >= killAfter) {
            kill(pid, SIGKILL);
            killed = true;  // keep reading: reports already in the pipe were committed too
        }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // Values count up from 0, so after 500 reports last is at least 499.
    ASSERT_GE(last, killAfter - 1);

    LogCapture log;
    auto store = SqlitePrefStore::open(path_);
    EXPECT_EQ(errorCount(log), 0);
    int seq = store->getInt("seq", -1);
    // The kill can fall between saving seq and reporting it, which leaves the file one ahead. It
    // cannot be two ahead, as each round reports before the next begins.
    EXPECT_TRUE(seq == last || seq == last + 1) << "seq " << seq << ", last reported " << last;
    int missing = 0;
    // The default of -1 equals no j, so an absent key counts as missing just like a wrong value.
    for (int j = 0; j <= last; ++j) missing += store->getInt(killKey(j), -1) != j;
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " reported writes";
}

}  // namespace
}  // namespace jb
