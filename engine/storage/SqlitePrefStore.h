#pragma once
// The preference store on an SQLite file.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. Every write outside a
// PrefTransaction is its own SQLite transaction; the writes inside one are held back and go to
// the file in one SQLite transaction when the outermost scope ends (prepared statements kept
// open). A write that has returned is in the WAL and survives
// the process being killed at any moment; only an operating-system crash or power loss can roll
// back the last few writes, and even then the file stays consistent. FULL would add an fsync to
// every write, a stall of milliseconds on phone storage, on the main thread, for each gold change.
//
// Damage: a file that cannot be used (not a database, another schema, failing quick_check, an I/O
// error, a directory in its place) is renamed to "<path>.damaged-<n>" (never deleted), together
// with its -wal and -shm files; an error naming both paths is logged and the store starts empty on
// a fresh file. A readable file that cannot be written is moved aside the same way, but its values
// are copied into the fresh file. In a folder that takes no new files (WAL mode cannot make its
// -shm file there, nothing can be moved aside) a valid file is read in place, read-only, and the
// run continues from memory; nothing on disk changes. When no usable file can be had (the path
// cannot be created, the file is locked by another process, damage cannot be moved aside), the
// store runs from memory for this run; persistent() tells which.
//
// Write failures: when a write cannot be committed the error is logged and the in-memory value is
// still updated, so the running game sees what it wrote. The key is tried again with each later
// write and when the store closes, in the same SQLite transaction as that write: the keys of a
// failed PrefTransaction still reach the file together.
//
// Every value is read into memory at open; reads never touch the disk. Open never fails and
// nothing throws across this API.

#include <memory>
#include <string>

#include "engine/storage/PrefStore.h"

namespace jb {

/// Usual file name of the store inside the data directory.
inline constexpr const char* kPrefFileName = "prefs.sqlite";

class SqlitePrefStore final : public PrefStore {
public:
    /// Opens (creating when absent) the store at path; never returns null.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path);

    /// Retries unsaved keys, then closes the file.
    ~SqlitePrefStore() override;

    /// True when writes reach the file; false when the store is memory-only for this run.
    bool persistent() const;
    /// The path given to open.
    const std::string& path() const { return path_; }
    /// Number of keys whose last write has not reached the file yet (inside a PrefTransaction,
    /// the keys written in it count too until it commits).
    std::size_t unsavedCount() const;

protected:
    void persist(const std::string& key, const PrefValue& value) override;
    void commitTransaction() override;

private:
    struct Connection;

    explicit SqlitePrefStore(std::string path);
    int write(const std::string& key, const PrefValue& value);
    bool commitUnsaved();

    std::string path_;
    std::unique_ptr<Connection> conn_;
    std::set<std::string, std::less<>> unsaved_;
};

}  // namespace jb
