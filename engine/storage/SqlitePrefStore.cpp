#include "engine/storage/SqlitePrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

#if JB_PLATFORM_WEB
#include <emscripten.h>
#endif

namespace jb {
namespace {

namespace fs = std::filesystem;

constexpr int kApplicationId = 0x4A425046;  // "JBPF" in the file header
constexpr int kSchemaVersion = 1;
// Long enough to ride out another connection's commit, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 200;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
    "fval REAL, sval TEXT) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, ival, fval, sval FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
    "fval = excluded.fval, sval = excluded.sval";

// Sidecar files SQLite keeps next to the database; they belong to it and move with it.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

using Row = std::pair<std::string, PrefValue>;

enum class OpenStatus {
    Ok,
    Damaged,      // the file cannot be used: move it aside and start fresh
    ReadOnly,     // readable but not writable: move it aside and carry its values over
    Unavailable,  // a condition that is not the file's fault (locked, out of memory)
    DiskError,    // the disk failed or is full: the file is kept and read, read-only
};

struct OpenResult {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
};

OpenStatus classify(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return OpenStatus::Unavailable;
        // A full disk or a failing read or write says nothing about the file's contents (the
        // check cannot even make its -shm file with a few KiB free); only what SQLite reports
        // as corrupt, or a file it cannot open as a database at all, is damage.
        case SQLITE_FULL:
        case SQLITE_IOERR:
            return OpenStatus::DiskError;
        case SQLITE_READONLY:
            return OpenStatus::ReadOnly;
        default:
            return OpenStatus::Damaged;
    }
}

OpenResult failure(sqlite3* db, int rc, const std::string& what) {
    std::string msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {classify(rc), what + ": " + msg};
}

// Runs a statement that returns no rows we need.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Reads the single integer a pragma or query returns.
int queryInt(sqlite3* db, const char* sql, int* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int(stmt, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_CORRUPT;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    int bytes = sqlite3_column_bytes(stmt, col);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// Decodes one row; false when it does not hold a valid value of its declared type.
bool decodeRow(sqlite3_stmt* stmt, PrefValue* out) {
    switch (sqlite3_column_int(stmt, 1)) {
        case 0: {
            if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER) return false;
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return false;
            *out = static_cast<int>(v);
            return true;
        }
        case 1: {
            int t = sqlite3_column_type(stmt, 3);
            if (t == SQLITE_NULL) {  // SQLite stores a NaN as NULL
                *out = std::numeric_limits<float>::quiet_NaN();
                return true;
            }
            if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return false;
            double v = sqlite3_column_double(stmt, 3);
            if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return false;
            *out = static_cast<float>(v);
            return true;
        }
        case 2: {
            if (sqlite3_column_type(stmt, 4) != SQLITE_TEXT) return false;
            if (static_cast<std::size_t>(sqlite3_column_bytes(stmt, 4)) >
                PrefStore::kMaxStringBytes)
                return false;
            *out = columnText(stmt, 4);
            return true;
        }
        default:
            return false;
    }
}

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames the file at path (and its sidecars) to the first free "<path>.damaged-<n>". Returns the
// new path, or nullopt with *error set.
std::optional<std::string> moveAside(const std::string& path, std::string* error) {
    std::string aside;
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        bool taken = exists(candidate);
        for (const char* s : kSidecars) taken = taken || exists(candidate + s);
        if (!taken) {
            aside = candidate;
            break;
        }
    }
    if (aside.empty()) {
        *error = "no free name of the form " + path + ".damaged-<n>";
        return std::nullopt;
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        *error = "renaming it to " + aside + " failed: " + ec.message();
        return std::nullopt;
    }
    // A sidecar left under the old name would be applied to the fresh file.
    for (const char* s : kSidecars) {
        if (!exists(path + s)) continue;
        fs::rename(path + s, aside + s, ec);
        if (ec) {
            *error =
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, then return
                "moved it to " + aside + " but renaming " + path + s + " failed: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

// True when new files can be made in the folder that holds path (SQLite's -wal and -shm files,
// the name a damaged file is moved to).
bool folderWritable(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

// A file: URI for path; the characters a URI gives a meaning to are percent-encoded.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// Suffix of the lock file next to the store (see the header: one writer per file).
constexpr const char* kLockSuffix = ".lock";

#if JB_PLATFORM_WEB
constexpr bool kWebBuild = true;
#else
constexpr bool kWebBuild = false;
#endif

}  // namespace

// The writer lock: an exclusive flock on "<path>.lock", held for the life of the store. The
// kernel drops it when the process ends in any way (SIGKILL included), so no stale lock is left
// behind; the pid written into the file only serves the other copy's message.
struct SqlitePrefStore::WriterLock {
    int fd = -1;

    WriterLock() = default;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() {
        if (fd >= 0) close(fd);
    }

    enum class Result { Held, HeldElsewhere, NotAvailable };

    // Takes the lock. HeldElsewhere names the other process in *holder when it can; NotAvailable
    // (the folder takes no file, the file system has no locks) gives *why.
    Result take(const std::string& lockPath, std::string* holder, std::string* why) {
#if JB_PLATFORM_WEB
        (void)lockPath;
        (void)holder;
        *why = "no file locks in a browser";
        return Result::NotAvailable;
#else
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            *why = lockPath + ": " + std::strerror(errno);
            return Result::NotAvailable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
                // Only the other copy's message would miss it.
            }
            return Result::Held;
        }
        const int err = errno;
        Result result = Result::NotAvailable;
        if (err == EWOULDBLOCK) {
            char buf[24] = {};
            const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
            std::string text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            *holder = digits ? "process " + text : "another process";
            result = Result::HeldElsewhere;
        } else {
            *why = lockPath + ": " + std::strerror(err);
        }
        close(fd);
        fd = -1;
        return result;
#endif
    }
};

struct SqlitePrefStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_close(db);
    }

    // Runs a prepared statement that returns no rows.
    static int run(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Opens path, checks it and reads every valid row into *rows. Rows that do not hold a valid
    // value are skipped with an error (they stay in the file until the key is written again).
    OpenResult open(const std::string& path, std::vector<Row>* rows) {
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return failure(db, rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file is accepted, closing must not checkpoint: SQLite would write the WAL into
        // a damaged file, or delete a WAL it cannot make sense of, before it is moved aside.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        if (OpenResult r = quickCheck(); r.status != OpenStatus::Ok) return r;
        if (OpenResult r = checkSchema(); r.status != OpenStatus::Ok) return r;
        if (OpenResult r = load(path, rows); r.status != OpenStatus::Ok) return r;
        if (sqlite3_db_readonly(db, "main") == 1) return {OpenStatus::ReadOnly, "read-only"};

        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        std::string mode = rc == SQLITE_ROW ? columnText(stmt, 0) : std::string();
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) return failure(db, rc, "journal_mode");
        if (mode != "wal") {
            // The rollback journal is crash-safe too, only slower; carry on with it.
            log::warning("Preference file " + path + " runs in journal mode " + mode +
                         " because WAL is not available");
        }
        rc = exec(db, "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) return failure(db, rc, "synchronous");
        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {kUpsert, &upsert}, {"BEGIN IMMEDIATE", &begin}, {"COMMIT", &commit}};
        for (const auto& [sql, out] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
            if (rc != SQLITE_OK) return failure(db, rc, "prepare");
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // Opens path without writing anything next to it and reads every valid row: first read-only
    // (which still applies a committed -wal when its -shm can be used), then as immutable (the
    // main file alone; a -wal beside it is not read). *ignoredWal tells when the latter happened
    // with a -wal present.
    OpenResult openReadOnly(const std::string& path, std::vector<Row>* rows, bool* ignoredWal) {
        *ignoredWal = false;
        OpenResult r;
        for (const char* query : {"mode=ro", "immutable=1"}) {
            sqlite3_close(db);
            db = nullptr;
            rows->clear();
            const std::string uri = fileUri(path, query);
            int rc = sqlite3_open_v2(uri.c_str(), &db,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
            if (rc != SQLITE_OK) {
                r = failure(db, rc, "open");
                continue;
            }
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            r = quickCheck();
            if (r.status == OpenStatus::Ok) r = checkSchema();
            if (r.status == OpenStatus::Ok) r = load(path, rows);
            if (r.status == OpenStatus::Ok) {
                std::error_code ec;
                *ignoredWal = std::string_view(query) == "immutable=1" &&
                              fs::file_size(path + "-wal", ec) > 0 && !ec;
                return r;
            }
        }
        rows->clear();
        return r;
    }

    OpenResult quickCheck() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return failure(db, rc, "quick_check");
        std::string first;
        int rowCount = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (rowCount++ == 0) first = columnText(stmt, 0);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return failure(db, rc, "quick_check");
        if (rowCount != 1 || first != "ok") {
            // The report can run to one line per page; its first problem is enough for the log.
            if (first.rfind("*** in database main ***\n", 0) == 0) first.erase(0, 25);
            first = first.substr(0, std::min(first.find('\n'), std::size_t{200}));
            return {OpenStatus::Damaged, "quick_check: " + first};
        }
        return {};
    }

    OpenResult checkSchema() {
        int tables = 0;
        int rc = queryInt(db, "SELECT count(*) FROM sqlite_master", &tables);
        if (rc != SQLITE_OK) return failure(db, rc, "schema");
        if (tables == 0) {
            // Header fields and table are created in one transaction, so a half-made file
            // cannot be mistaken for a store.
            std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                              "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                              "; COMMIT";
            rc = exec(db, sql.c_str());
            if (rc != SQLITE_OK) {
                OpenResult r = failure(db, rc, "creating the schema");
                exec(db, "ROLLBACK");
                return r;
            }
            return {};
        }
        int appId = 0;
        int version = 0;
        if ((rc = queryInt(db, "PRAGMA application_id", &appId)) != SQLITE_OK ||
            (rc = queryInt(db, "PRAGMA user_version", &version)) != SQLITE_OK)
            return failure(db, rc, "schema");
        if (appId != kApplicationId) return {OpenStatus::Damaged, "not a preference file"};
        if (version != kSchemaVersion)
            return {OpenStatus::Damaged, "unknown schema version " + std::to_string(version)};
        return {};
    }

    OpenResult load(const std::string& path, std::vector<Row>* rows) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return failure(db, rc, "reading");
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string key = columnText(stmt, 0);
            PrefValue value;
            if (decodeRow(stmt, &value)) {
                rows->emplace_back(std::move(key), std::move(value));
            } else {
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): a rare error line
                log::error("Preference \"" + key + "\" in " + path +
                           " does not hold a valid value; ignoring it");
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            rows->clear();
            return failure(db, rc, "reading");
        }
        return {};
    }
};

SqlitePrefStore::SqlitePrefStore(std::string path) : path_(std::move(path)) {}

SqlitePrefStore::~SqlitePrefStore() {
    if (conn_ == nullptr || unsaved_.empty()) return;
    // Nothing may leave a destructor; values that cannot be written now are lost with the run.
    try {
        commitUnsaved();
    } catch (...) {
        log::error("Preferences not saved on close: writing them failed");
    }
}

bool SqlitePrefStore::persistent() const {
    return conn_ != nullptr;
}

bool SqlitePrefStore::readOnly() const {
    return !readOnlyReason_.empty();
}

std::size_t SqlitePrefStore::unsavedCount() const {
    return unsaved_.size();
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(path));
    const std::string memoryOnly = "; changes will not be saved this run";

    // Reads the file in place without writing anything next to it, for a store that runs
    // read-only; *ignoredWal as in Connection::openReadOnly.
    auto readInPlace = [&store, &path](bool* ignoredWal) {
        std::vector<Row> readOnlyRows;
        auto readOnly = std::make_unique<Connection>();
        OpenResult ro = readOnly->openReadOnly(path, &readOnlyRows, ignoredWal);
        if (ro.status == OpenStatus::Ok) {
            for (auto& [key, value] : readOnlyRows)
                store->loadValue(std::move(key), std::move(value));
        }
        return ro;
    };

    // One writer per file: a second copy of the game reads the saved values and runs from
    // memory, so that neither copy overwrites what the other saves.
    auto lock = std::make_unique<WriterLock>();
    std::string holder;
    std::string lockProblem;
    const WriterLock::Result locked = lock->take(path + kLockSuffix, &holder, &lockProblem);
    if (locked == WriterLock::Result::HeldElsewhere) {
        lock.reset();
        bool ignoredWal = false;
        store->readOnlyReason_ = "another copy of the game (" + holder + ") is using it";
        OpenResult ro = exists(path) ? readInPlace(&ignoredWal) : OpenResult{};
        if (ro.status != OpenStatus::Ok) {
            log::error("Preference file " + path + " is in use by another copy of the game (" +
                       holder + ") and cannot be read (" + ro.reason + ")" + memoryOnly);
            return store;
        }
        log::error("Preference file " + path + " is in use by another copy of the game (" + holder +
                   "); read its " + std::to_string(store->size()) + " keys read-only" + memoryOnly);
        return store;
    }
    if (locked == WriterLock::Result::Held) {
        store->lock_ = std::move(lock);
    } else if (!kWebBuild && folderWritable(path)) {
        // A folder that takes no files at all is handled below; anything else is worth a line.
        // (A browser has no file locks; its tabs are kept apart by the page.)
        log::warning("Preference file " + path + " runs without its writer lock (" + lockProblem +
                     ")");
    }

    std::vector<Row> rows;
    auto conn = std::make_unique<Connection>();
    OpenResult r = conn->open(path, &rows);
    if (r.status == OpenStatus::Ok) {
        for (auto& [key, value] : rows) store->loadValue(std::move(key), std::move(value));
        store->conn_ = std::move(conn);
        log::info("Preferences loaded from " + path + " (" + std::to_string(store->size()) +
                  " keys)");
        return store;
    }
    conn.reset();
    if (r.status == OpenStatus::Damaged) rows.clear();
    // Whatever could be read is kept for this run even when the file cannot take writes.
    for (auto& [key, value] : rows) store->loadValue(std::move(key), std::move(value));
    rows.clear();

    if ((r.status == OpenStatus::DiskError || r.status == OpenStatus::Unavailable) &&
        exists(path)) {
        // Not the file's fault (a full disk, a failing device, a lock held by another
        // program): the file stays where it is, untouched, and its values are read in place.
        bool ignoredWal = false;
        OpenResult ro = readInPlace(&ignoredWal);
        if (ro.status != OpenStatus::Ok) {
            log::error("Preference file " + path + " cannot be opened (" + r.reason +
                       ") nor read (" + ro.reason + "); it is left as it is" + memoryOnly);
            return store;
        }
        store->readOnlyReason_ = r.reason;
        log::error("Preference file " + path + " cannot be written (" + r.reason + "); read its " +
                   std::to_string(store->size()) + " keys read-only" +
                   (ignoredWal ? " without the changes in its -wal file" : "") + memoryOnly);
        return store;
    }

    if (exists(path) && !folderWritable(path)) {
        // A folder that takes no new files: SQLite cannot make the files WAL mode needs, and the
        // file cannot be moved aside. A valid file is read in place and the run continues from
        // memory; nothing on disk changes.
        bool ignoredWal = false;
        if (readInPlace(&ignoredWal).status == OpenStatus::Ok) {
            store->readOnlyReason_ = "its folder cannot be written";
            log::error("Preference file " + path + " is in a folder that cannot be written (" +
                       r.reason + "); read its " + std::to_string(store->size()) + " keys" +
                       (ignoredWal ? " without the changes in its -wal file" : "") + memoryOnly);
            return store;
        }
    }

    if (!exists(path)) {
        log::error("Preference file " + path + " cannot be used (" + r.reason + ")" + memoryOnly);
        return store;
    }

    const char* problem =
        r.status == OpenStatus::ReadOnly ? " cannot be written (" : " is damaged (";
    std::string moveError;
    std::optional<std::string> aside = moveAside(path, &moveError);
    if (!aside) {
        log::error("Preference file " + path + problem + r.reason +
                   ") and could not be moved aside: " + moveError + memoryOnly);
        return store;
    }

    std::vector<Row> freshRows;
    conn = std::make_unique<Connection>();
    OpenResult fresh = conn->open(path, &freshRows);
    if (fresh.status != OpenStatus::Ok) {
        log::error("Preference file " + path + problem + r.reason + "); moved it to " + *aside +
                   " but a new file cannot be created (" + fresh.reason + ")" + memoryOnly);
        return store;
    }
    store->conn_ = std::move(conn);
    if (r.status == OpenStatus::ReadOnly) {
        {
            PrefTransaction all(*store);
            for (const auto& [key, value] : store->values()) store->persist(key, value);
        }
        log::error("Preference file " + path + problem + r.reason + "); moved it to " + *aside +
                   " and copied its values into a new file (" + std::to_string(store->size()) +
                   " keys)");
    } else {
        log::error("Preference file " + path + problem + r.reason + "); moved it to " + *aside +
                   " and started with an empty store");
    }
    return store;
}

int SqlitePrefStore::write(const std::string& key, const PrefValue& value) {
    sqlite3_stmt* s = conn_->upsert;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    sqlite3_bind_null(s, 3);
    sqlite3_bind_null(s, 4);
    sqlite3_bind_null(s, 5);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(s, 4, static_cast<double>(*f));
    } else {
        const auto& str = std::get<std::string>(value);
        sqlite3_bind_text(s, 5, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return Connection::run(s);
}

void SqlitePrefStore::persist(const std::string& key, const PrefValue&) {
    if (conn_ == nullptr) return;  // memory-only; reported once at open
    unsaved_.insert(key);
    if (!inTransaction()) commitUnsaved();
}

void SqlitePrefStore::commitTransaction() {
    if (conn_ != nullptr && !unsaved_.empty()) commitUnsaved();
}

// Writes every unsaved key from memory in one SQLite transaction, so that keys written together
// (a PrefTransaction, or a failed write and the one that retries it) commit together.
bool SqlitePrefStore::commitUnsaved() {
    sqlite3* db = conn_->db;
    int rc = Connection::run(conn_->begin);
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
        auto v = values().find(*it);
        if (v != values().end()) rc = write(v->first, v->second);
    }
    if (rc == SQLITE_OK) rc = Connection::run(conn_->commit);
    if (rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
        // Under a full disk the unsaved keys pile up; the line names the first few.
        constexpr std::size_t kNamed = 8;
        std::string keys;
        std::size_t named = 0;
        for (auto it = unsaved_.begin(); it != unsaved_.end() && named < kNamed; ++it, ++named)
            keys += (keys.empty() ? "\"" : ", \"") + *it + "\"";
        if (unsaved_.size() > kNamed)
            keys += " and " + std::to_string(unsaved_.size() - kNamed) + " more";
        const bool one = unsaved_.size() == 1;
        log::error(std::string(one ? "Preference " : "Preferences ") + keys + " not saved to " +
                   path_ + " (" + why + "); " + (one ? "the value is" : "the values are") +
                   " kept for this run and saved later");
        return false;
    }
    unsaved_.clear();
#if JB_PLATFORM_WEB
    // A browser keeps the file in memory until the page copies it to IndexedDB; each commit asks
    // for that copy (the page runs one at a time and folds requests together).
    EM_ASM({
        if (typeof Module.jbFlushStorage == 'function') Module.jbFlushStorage();
    });
#endif
    return true;
}

}  // namespace jb
