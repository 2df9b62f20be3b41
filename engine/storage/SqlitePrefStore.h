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
// Damage: only a file that cannot be used for what is in it (not a database, another schema,
// failing quick_check, a directory in its place) is renamed to "<path>.damaged-<n>" (never
// deleted), together with its -wal and -shm files; an error naming both paths is logged and the
// store starts empty on a fresh file. A readable file that cannot be written is moved aside the
// same way, but its values are copied into the fresh file.
//
// Read-only runs: a failure that is not the file's fault never moves it. A full disk (with a few
// KiB free not even the check can run), an I/O error, a database lock held by another program,
// or a folder that takes no new files (WAL mode cannot make its -shm file there) leaves the file
// where it is: a valid file is read in place, read-only, and the run continues from memory;
// nothing on disk changes. readOnly() and readOnlyReason() tell so (the start-up banner shows
// it). When no usable file can be had (the path cannot be created, the file cannot be read even
// read-only, damage cannot be moved aside), the store runs from memory for this run;
// persistent() tells which.
//
// One writer per file. The store holds an exclusive flock on "<path>.lock" (in the data folder)
// for as long as it is open; the operating system drops it when the process ends in any way, so
// a killed game leaves no stale lock. A second copy of the game that finds the lock held does
// not exit: it reads the saved values in place and runs read-only (the rule above), with an error
// naming the other process logged and shown by the banner. Nothing that copy does is saved, so
// it can never overwrite the first copy's progress, and it still shows the game; a browser tab,
// which cannot be told to exit, follows the same rule (the second tab to open the store runs
// read-only and says so). A folder where the lock file cannot be made (read-only, or a file
// system without locks) runs without the lock, with a warning when the folder is writable.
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
    /// True when the values were read from the file but nothing is written back this run
    /// (another copy of the game holds the file, the disk is full or failing, the folder cannot
    /// be written); persistent() is then false.
    bool readOnly() const;
    /// Why the store runs read-only, for messages; empty when it does not.
    const std::string& readOnlyReason() const { return readOnlyReason_; }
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
    struct WriterLock;

    explicit SqlitePrefStore(std::string path);
    int write(const std::string& key, const PrefValue& value);
    bool commitUnsaved();

    std::string path_;
    std::string readOnlyReason_;
    // Declared before conn_ so that it is released after the file is closed.
    std::unique_ptr<WriterLock> lock_;
    std::unique_ptr<Connection> conn_;
    std::set<std::string, std::less<>> unsaved_;
};

}  // namespace jb
