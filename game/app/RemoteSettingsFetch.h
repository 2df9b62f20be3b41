#pragma once
// Remote settings from an http(s) address. The values fetched last time are kept in the data
// directory and apply from the start of the next run (whoever reads them at start, such as the
// ad configuration, sees them at once); a new fetch starts in the background and, when it
// succeeds, replaces the values at once and becomes the kept copy. A failed fetch logs and
// keeps what there is.

#include <string>

namespace jb {
class Engine;
}

namespace jb::game {

/// The data-directory file holding the last fetched values.
inline constexpr const char* kRemoteSettingsCacheName = "remote_settings.json";

/// Loads the kept copy (if any) into the engine's RemoteSettings, then fetches url with the
/// engine's Http client. Needs RemoteSettings, Http and DataFiles installed.
void fetchRemoteSettings(Engine& engine, const std::string& url);

}  // namespace jb::game
