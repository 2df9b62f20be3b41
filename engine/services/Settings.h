#pragma once
// Settings: a small map from string keys to string values that configures the engine's
// services for one run (the store-page address, the package identifier, network
// reachability...). The app fills it from command-line flags ("--set key=value") and from a
// settings file; services read it when they are set up.
//
// Settings file format, one entry per line:
//
//     # a comment
//     device.package_id = com.jawbreak.game
//     device.network    = offline
//
// Blank lines and lines starting with '#' are skipped; spaces around key and value are
// trimmed; there is no quoting or escaping. Keys are 1..64 characters from [A-Za-z0-9_.-];
// values are at most 4096 bytes with no control characters. A bad line is logged (with the
// origin and line number) and skipped; the other lines still apply. A later entry for a key
// replaces an earlier one.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace jb {

class Settings {
public:
    static constexpr std::size_t kMaxKeyBytes = 64;
    static constexpr std::size_t kMaxValueBytes = 4096;
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024;
    static constexpr std::size_t kMaxEntries = 1024;

    /// Sets key to value; false (error logged, nothing changed) for a bad key or value, or when
    /// kMaxEntries keys are already held.
    bool set(std::string_view key, std::string_view value);
    /// Applies one "key=value" text (a command-line flag's argument); origin names it in error
    /// messages. False (error logged) when malformed.
    bool setAssignment(std::string_view assignment, std::string_view origin = "command line");
    /// Applies every line of a settings text; returns the number of lines refused.
    int parseText(std::string_view text, std::string_view origin);
    /// Reads and applies a settings file. False (error logged) when it cannot be read or is
    /// larger than kMaxFileBytes; true otherwise, even if some lines were refused.
    bool loadFile(const std::string& path);

    /// The value of key, or nullopt.
    std::optional<std::string> get(std::string_view key) const;
    /// The value of key, or def.
    std::string getString(std::string_view key, std::string_view def) const;
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return values_; }

    /// Empty when key is acceptable, else the reason.
    static std::string checkKey(std::string_view key);
    /// Empty when value is acceptable, else the reason.
    static std::string checkValue(std::string_view value);

private:
    bool assign(std::string_view key, std::string_view value, std::string_view origin);

    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace jb
