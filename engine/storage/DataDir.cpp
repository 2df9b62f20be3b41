/*
 * Settles where saved data goes: a pure choice of path first, then creation of that directory. The
 * environment is reached only through the lookup passed in, so a caller can substitute its own.
 * Failures are logged and end in an empty string, not an error code.
 */
#include "engine/storage/DataDir.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

namespace jb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppDirName = "jawbreak";

// Candidates are tried in order and the first acceptable one wins, before anything is created. If
// that one later cannot be created, the next is not tried.
std::optional<fs::path> chooseDir(const std::optional<std::string>& override,
                                  const EnvLookup& env) {
    // A non-empty override is taken as it stands, even when relative, and gets no application
    // subfolder. An empty one falls through to the environment.
    if (override) {
        if (!override->empty()) return fs::path(*override);
        log::warning("--data-dir is empty; using the default data directory");
    }
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
        if (fs::path(*xdg).is_absolute()) return fs::path(*xdg) / kAppDirName;
        log::warning("XDG_DATA_HOME is not an absolute path (" + *xdg + "); ignoring it");
    }
    if (auto home = env("HOME"); home && !home->empty()) {
        if (fs::path(*home).is_absolute())
            return fs::path(*home) / ".local" / "share" / kAppDirName;
        log::error("HOME is not an absolute path (" + *home + ")");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> systemEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable gives nullopt, while one set to nothing gives an empty string; chooseDir
    // skips both.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string resolveDataDir(const std::optional<std::string>& override, const EnvLookup& env) {
    std::optional<fs::path> dir = chooseDir(override, env);
    if (!dir) {
        log::error("No data directory: pass --data-dir or set HOME; saved data is kept in memory");
        return {};
    }
    std::error_code ec;
    fs::create_directories(*dir, ec);
    // The directory test also covers a path that exists as something else without ec being set,
    // which is why the message has its own text for that case.
    if (ec || !fs::is_directory(*dir)) {
        log::error("Cannot create the data directory " + dir->string() + ": " +
                   (ec ? ec.message() : std::string("not a directory")) +
                   "; saved data is kept in memory");
        return {};
    }
    return dir->string();
}

}  // namespace jb
