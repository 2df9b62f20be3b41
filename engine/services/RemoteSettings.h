#pragma once
// Remote settings: integers and booleans by key, read once at start by whoever needs them (the
// ad configuration). The values come from a JSON object: the bundled file by default, or the
// address in the setting remote_settings.url.
//
//     { "AdsOn": true, "AdPriority0": 2 }
//
// Only JSON integers (within 32 bits) and booleans are kept; any other member is logged and
// left out, so its key reads as missing. A file that cannot be read, is larger than
// kMaxFileBytes or is not a JSON object is logged and changes nothing. Readers always pass the
// default that a missing key yields; asking an integer key for a boolean (or the reverse)
// yields the default too, with a warning.
//
// Addresses: "file:///absolute/path" is read from disk. "http://" and "https://" need the
// HTTP layer, which this service does not have yet: such an address is logged and the bundled
// values stay. Any other scheme is refused. An engine extension (install()).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace jb {

class Engine;
class Settings;

class RemoteSettings {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024;
    static constexpr const char* kKeyUrl = "remote_settings.url";

    /// Adds the service unless it is there; loads bundledPath (when not empty), then the
    /// address of remote_settings.url when set.
    static RemoteSettings& install(Engine& engine, const Settings& settings,
                                   const std::string& bundledPath);

    /// Replaces the values with those of a JSON object text; false (logged, values kept) when
    /// the text is not a JSON object.
    bool loadText(std::string_view text, std::string_view origin);
    /// Reads a file; false (logged, values kept) when it cannot be read or is too large.
    bool loadFile(const std::string& path);
    /// Reads a file:// address (see the top of this file).
    bool loadUrl(std::string_view url);

    std::int32_t getInt(std::string_view key, std::int32_t def) const;
    bool getBool(std::string_view key, bool def) const;
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    std::size_t size() const { return values_.size(); }

private:
    std::map<std::string, std::variant<std::int32_t, bool>, std::less<>> values_;
};

}  // namespace jb
