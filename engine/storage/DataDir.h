#pragma once
// The persistent data directory: where the preference store, the log file and downloaded caches
// live.

#include <functional>
#include <optional>
#include <string>

namespace jb {

/// Looks up an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// Reads the process environment.
std::optional<std::string> systemEnv(const std::string& name);

/// Chooses the data directory and creates it (with its parents) when missing:
/// 1. override (the --data-dir argument), when given and not empty;
/// 2. $XDG_DATA_HOME/jawbreak, when XDG_DATA_HOME is set to an absolute path (a relative or empty
///    value is ignored, as the XDG base directory rules ask);
/// 3. $HOME/.local/share/jawbreak, when HOME is an absolute path.
/// Returns the directory, or "" (with a logged error) when none is known or it cannot be created;
/// the caller then keeps saved data in memory for the run.
std::string resolveDataDir(const std::optional<std::string>& override,
                           const EnvLookup& env = systemEnv);

}  // namespace jb
