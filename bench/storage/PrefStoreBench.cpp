// One saved-value write through SqlitePrefStore::setInt against the same upsert on a raw prepared
// SQLite statement with the same pragmas (WAL, synchronous=NORMAL, autocommit: one transaction per
// write), each on its own temp file, in the same run. Prints the ratio of the medians; the target
// is at most 1.1, and the program exits with 1 when it is over.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>
#include "bench/common/RatioMain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// A store median of 110 us against a raw median of 100 us is a ratio of 1.1, which is just within
// the target.
constexpr double kTargetRatio = 1.1;

class TempDir {
public:
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and path_
    // is taken only after the call.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "jb-storage-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void BM_SqlitePrefStoreSetInt(benchmark::State& state) {
    // Declared before the store, so it is destroyed after it and the directory outlives the store
    // object.
    TempDir dir;
    auto store = jb::SqlitePrefStore::open(dir.file("prefs.sqlite"));
    if (!store->persistent()) state.SkipWithError("store is not persistent");
    int value = 0;
    for (auto _ : state) store->setInt("Gold", ++value);
}

// Records the failure on the benchmark and returns to the caller, which carries on. An error set
// before the timed loop leaves that loop without iterations.
void check(int rc, sqlite3* db, benchmark::State& state) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        state.SkipWithError(sqlite3_errmsg(db));
}

void BM_RawSqliteUpsert(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    check(
        sqlite3_open_v2(dir.file("raw.sqlite").c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
        db, state);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, state);
    check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, state);
    check(sqlite3_exec(db,
                       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                       "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID",
                       nullptr, nullptr, nullptr),
          db, state);
    sqlite3_stmt* stmt = nullptr;
    // Prepared once, outside the loop, so the timing covers only binding, stepping and resetting.
    // The first step inserts the row and later ones take the DO UPDATE branch.
    check(sqlite3_prepare_v3(db,
                             "INSERT INTO prefs(key, type, ival, fval, sval) "
                             "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET "
                             "type = excluded.type, ival = excluded.ival, fval = excluded.fval, "
                             "sval = excluded.sval",
                             -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
          db, state);
    const std::string key = "Gold";
    int value = 0;
    for (auto _ : state) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so key must stay alive and
        // unchanged while the statement uses it.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 0);
        sqlite3_bind_int(stmt, 3, ++value);
        sqlite3_bind_null(stmt, 4);
        sqlite3_bind_null(stmt, 5);
        if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        // A stepped statement refuses new bindings until it is reset, so the next iteration
        // depends on this.
        sqlite3_reset(stmt);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, hence
    // this order.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(BM_SqlitePrefStoreSetInt);
BENCHMARK(BM_RawSqliteUpsert);

}  // namespace

int main(int argc, char** argv) {
    return jb::bench::runRatioBenchmarks(
        argc, argv, {{"BM_SqlitePrefStoreSetInt", "BM_RawSqliteUpsert", kTargetRatio}});
}
