#pragma once
// Interface strings in the six interface languages.
//
// An engine extension (engine.emplaceExtension<Localization>()). String tables are JSON files,
// one per language, named after the language: <dir>/English.json, <dir>/Chinese.json, ...
// (content/strings/ in the repository). Each file is one JSON object mapping keys to UTF-8
// strings:
//
//     { "Play": "Jugar", "Settings": "Ajustes" }
//
// Look-up: the current language's string; when that table lacks the key, the English string;
// when English lacks it too, the key itself (with a warning once per key).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

class Localization {
public:
    /// The language names the service accepts, in the settings' index order.
    static constexpr std::string_view kLanguages[] = {"English", "Chinese", "Japanese",
                                                      "Korean",  "Spanish", "French"};
    static constexpr std::string_view kFallbackLanguage = "English";
    /// String tables larger than this are refused.
    static constexpr std::size_t kMaxTableBytes = 1 << 20;

    /// True when name is one of kLanguages (exact spelling).
    static bool isKnownLanguage(std::string_view name);

    // --- Tables ---------------------------------------------------------------------------------

    /// Loads <dir>/<Language>.json for every known language that has a file there. A missing
    /// file logs a warning; a malformed one logs an error naming the file and keeps that
    /// language's previous table. Returns how many tables were loaded.
    int loadDirectory(const std::string& dir);
    /// Loads one language's table from a file; on failure logs an error naming the file and
    /// keeps the previous table. Returns true when the table was replaced.
    bool loadFile(std::string_view language, const std::string& path);
    /// Same as loadFile from text already in memory; sourceName names it in messages.
    bool loadText(std::string_view language, std::string_view json, std::string_view sourceName);
    /// True when a table for the language is loaded.
    bool hasTable(std::string_view language) const;
    /// The keys of a language's table, sorted (empty when none is loaded).
    std::vector<std::string> keys(std::string_view language) const;

    // --- Current language ---------------------------------------------------------------------

    /// Switches the current language by name. An unknown name logs a warning and changes
    /// nothing (returns false). Listeners run when the language actually changes.
    bool setLanguage(std::string_view name);
    /// The current language's name ("English" at start).
    const std::string& language() const { return language_; }

    /// The string for key in the current language, falling back to English, then to the key.
    std::string get(std::string_view key) const;
    /// True when the current language or English has a string for key.
    bool has(std::string_view key) const;

    // --- Change notification ------------------------------------------------------------------

    /// Adds a listener run after the current language changes or the current or English table
    /// is reloaded; returns an id for removeListener.
    int addListener(std::function<void()> fn);
    void removeListener(int id);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    const Table* table(std::string_view language) const;
    void notify();

    std::map<std::string, Table, std::less<>> tables_;
    std::string language_{kFallbackLanguage};
    mutable std::set<std::string, std::less<>> warnedKeys_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int lastListenerId_ = 0;
};

}  // namespace jb
