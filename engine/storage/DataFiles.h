#pragma once
// Files in the persistent data directory (downloaded caches and the like), by plain name.
// An engine extension (DataFiles::install); main thread only; every call is synchronous.
//
// Names are plain file names: 1..64 characters from [A-Za-z0-9_.-], not starting with '.', so
// no name can reach a subfolder, a parent folder or an absolute path, and none collides with
// the temporary files writes go through. A refused name is logged as an error and the call
// fails. Reads and deletes never follow a symbolic link out of the folder (a link is refused),
// and a write replaces the link itself, never its target.
//
// Writes go to a temporary file in the same folder, are flushed to disk and then renamed over
// the old file, so a reader sees the old or the new contents, never a part.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

class Engine;

class DataFiles {
public:
    static constexpr std::size_t kMaxNameBytes = 64;
    /// Reads refuse larger files unless the caller asks for less.
    static constexpr std::size_t kDefaultMaxReadBytes = std::size_t{16} << 20;

    /// dir: the data directory; empty when the run keeps no files (every call then fails
    /// with a logged error).
    explicit DataFiles(std::string dir) : dir_(std::move(dir)) {}

    ~DataFiles();
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    /// The engine's instance (added with dir on first use; a later dir is ignored).
    static DataFiles& install(Engine& engine, const std::string& dir);
    /// The engine's instance over a fresh private folder under the system's temporary folder,
    /// removed with its contents when the instance goes (runs that keep nothing). The folder is
    /// made when first needed: most such runs never touch a file, and making and removing a
    /// folder costs milliseconds on a busy disk. Without a usable temporary folder every call
    /// fails, as with an empty dir (the reason logged once).
    static DataFiles& installTemporary(Engine& engine);

    const std::string& dir() const { return folder(); }
    /// Empty when name is acceptable, else the reason.
    static std::string checkName(std::string_view name);
    /// The full path of a name ("" with a logged error when the name is refused or there is no
    /// folder).
    std::string pathOf(std::string_view name) const;

    /// True when a regular file of this name exists (never logs for an absent file).
    bool exists(std::string_view name) const;
    /// The whole file, or nullopt (error logged) when it is missing, unreadable, not a regular
    /// file or larger than maxBytes.
    std::optional<std::string> read(std::string_view name,
                                    std::size_t maxBytes = kDefaultMaxReadBytes) const;
    /// Replaces the file with bytes (temporary file, flush, rename); false with a logged error,
    /// the old file then untouched.
    bool write(std::string_view name, std::string_view bytes) const;
    /// Deletes the file; true when it is gone afterwards (also when it never was). A folder of
    /// that name is not touched (false, error logged).
    bool remove(std::string_view name) const;
    /// Renames file from to name to (replacing it, atomically); false with a logged error, both
    /// files then untouched.
    bool rename(std::string_view from, std::string_view to) const;
    /// The acceptable names of the regular files in the folder, sorted (empty without a folder).
    std::vector<std::string> list() const;
    /// Deletes the temporary files that writes of names beginning with prefix left behind when
    /// their process ended between creating and renaming them (a crash, a kill); those of
    /// processes still running are kept. Returns how many were deleted.
    int removeLeftoverTemporaries(std::string_view prefix) const;

private:
    bool usable(std::string_view name, const char* what) const;
    /// dir_, after making the temporary folder when it is still to be made.
    const std::string& folder() const;

    mutable std::string dir_;
    bool temporary_ = false;
    mutable bool toMake_ = false;  // a temporary folder not made yet
};

}  // namespace jb
