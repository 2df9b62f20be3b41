/*
 * Fills one map of integers and booleans from JSON text and answers typed lookups from it. Control
 * runs down a chain: install picks the sources, loadUrl turns an address into a path, loadFile
 * reads the bytes, and loadText parses them and replaces the map. A load that fails at any step
 * returns false before the map is touched, so the last good values stay readable.
 */
#include "engine/services/RemoteSettings.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/services/Settings.h"

namespace jb {

// Order matters: the address is loaded after the bundled file, so when it succeeds its values
// replace the bundled ones as a whole, with no merging by key. When it fails, the bundled values
// remain. A second call reuses the existing service and loads into it again.
RemoteSettings& RemoteSettings::install(Engine& engine, const Settings& settings,
                                        const std::string& bundledPath) {
    RemoteSettings* r = engine.extension<RemoteSettings>();
    if (r == nullptr) r = &engine.emplaceExtension<RemoteSettings>();
    if (!bundledPath.empty()) r->loadFile(bundledPath);
    if (auto url = settings.get(kKeyUrl); url && !isHttpUrl(*url)) r->loadUrl(*url);
    return *r;
}

bool RemoteSettings::loadText(std::string_view text, std::string_view origin) {
    // The JSON library stops reading at a NUL byte, so "{...}\0garbage" would pass as the object
    // before it; a NUL is never part of a settings text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        log::error("Remote settings " + std::string(origin) + ": NUL byte at offset " +
                   std::to_string(nul) + "; keeping the current values");
        return false;
    }
    // The last argument turns exceptions off, so malformed or empty text yields a discarded value,
    // which the next check catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log::error("Remote settings " + std::string(origin) +
                   ": not a JSON object; keeping the current values");
        return false;
    }
    // Built apart from values_ and moved in at the end, so keys missing from the new text
    // disappear. An empty object is accepted and leaves no values.
    decltype(values_) next;
    for (const auto& [key, v] : doc.items()) {
        // The unsigned test is needed because reading a large unsigned number as int64 can wrap:
        // 18446744073709551615 becomes -1, which passes both range checks. A number written as 3.0
        // is not an integer here and is left out.
        if (v.is_boolean()) {
            next[key] = v.get<bool>();
        } else if (v.is_number_integer() &&
                   v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max() &&
                   !(v.is_number_unsigned() &&
                     v.get<std::uint64_t>() >
                         static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))) {
            next[key] = static_cast<std::int32_t>(v.get<std::int64_t>());
        } else {
            log::warning("Remote settings " + std::string(origin) + ": \"" + key +
                         "\" is not a 32-bit integer or a boolean; left out");
        }
    }
    values_ = std::move(next);
    return true;
}

bool RemoteSettings::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("Remote settings: cannot read " + path + "; keeping the current values");
        return false;
    }
    std::string text;
    // One byte of room beyond the limit reveals an oversized file without reading the rest: 65536
    // bytes pass, 65537 are refused.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        log::error("Remote settings: " + path + " is larger than " + std::to_string(kMaxFileBytes) +
                   " bytes; keeping the current values");
        return false;
    }
    return loadText(text, path);
}

bool RemoteSettings::loadUrl(std::string_view url) {
    constexpr std::string_view kFile = "file://";
    if (url.substr(0, kFile.size()) == kFile) {
        const std::string path(url.substr(kFile.size()));
        if (path.empty() || path.front() != '/') {
            log::error("Remote settings: \"" + std::string(url) +
                       "\" is not a file:// address with an absolute path");
            return false;
        }
        return loadFile(path);
    }
    if (isHttpUrl(url)) {
        log::error("Remote settings: " + std::string(url) +
                   " is fetched by the HTTP layer, not read as a file; keeping the current values");
        return false;
    }
    log::error("Remote settings: unsupported address \"" + std::string(url) + "\"");
    return false;
}

bool RemoteSettings::isHttpUrl(std::string_view url) {
    return url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
}

// A missing key gives def silently; a key of the other type gives def with a warning on every
// call. Nothing is converted, so a stored true is not read as 1.
std::int32_t RemoteSettings::getInt(std::string_view key, std::int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    log::warning("Remote settings: \"" + std::string(key) + "\" is a boolean, not an integer");
    return def;
}

bool RemoteSettings::getBool(std::string_view key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const auto* v = std::get_if<bool>(&it->second)) return *v;
    log::warning("Remote settings: \"" + std::string(key) + "\" is an integer, not a boolean");
    return def;
}

}  // namespace jb
