/*
 * Loads JSON string tables for the accepted languages and looks up keys in them. A directory load
 * calls loadFile for each table it finds, and loadFile hands its text to loadText, which checks
 * and parses the whole input before it touches tables_. Listeners hear of a language switch, or of
 * a new table that look-ups can read, through notify, which runs after the new state is stored, so
 * a listener can call get straight away.
 */
#include "engine/ui/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/Log.h"

namespace jb {

namespace {

constexpr std::string_view kPrefix = "Localization: ";

void logError(std::string_view text) {
    log::error(std::string(kPrefix) + std::string(text));
}
void logWarning(std::string_view text) {
    log::warning(std::string(kPrefix) + std::string(text));
}

}  // namespace

bool Localization::isKnownLanguage(std::string_view name) {
    for (std::string_view l : kLanguages)
        if (l == name) return true;
    return false;
}

int Localization::loadDirectory(const std::string& dir) {
    int loaded = 0;
    // Tables go in one by one, each able to notify. With French current and both files valid,
    // listeners run after English and again after French.
    for (std::string_view lang : kLanguages) {
        const std::string path =
            (std::filesystem::path(dir) / (std::string(lang) + ".json")).string();
        std::error_code ec;
        // The error_code form returns false instead of throwing, so a path that cannot be examined
        // is treated like a missing file.
        if (!std::filesystem::is_regular_file(path, ec)) {
            logWarning("no string table for " + std::string(lang) + " (" + path + ")");
            continue;
        }
        if (loadFile(lang, path)) ++loaded;
    }
    return loaded;
}

bool Localization::loadFile(std::string_view language, const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        logError("cannot read " + path + ": " + ec.message());
        return false;
    }
    // Checked before opening, so an oversized file is not read into memory. A table of exactly
    // kMaxTableBytes passes.
    if (size > kMaxTableBytes) {
        logError(path + " is " + std::to_string(size) + " bytes, over the limit of " +
                 std::to_string(kMaxTableBytes));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("cannot read " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadText(language, text.str(), path);
}

bool Localization::loadText(std::string_view language, std::string_view json,
                            std::string_view sourceName) {
    const std::string source(sourceName);
    if (!isKnownLanguage(language)) {
        logError(source + ": unknown language \"" + std::string(language) + "\"");
        return false;
    }
    // Checked again because callers can pass text that did not come through loadFile.
    if (json.size() > kMaxTableBytes) {
        logError(source + " is over the size limit of " + std::to_string(kMaxTableBytes) +
                 " bytes");
        return false;
    }
    // Parsed without exceptions so that a bad file can never escape as one; the parser also
    // rejects ill-formed UTF-8.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        logError(source + ": not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        logError(source + ": the table must be a JSON object of key-string pairs");
        return false;
    }
    // Filled aside, so a non-string value halfway through returns with the old table untouched. An
    // empty object gives an empty table, which still counts as loaded.
    Table table;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            logError(source + ": the value of key \"" + it.key() + "\" is not a string");
            return false;
        }
        table.emplace(it.key(), it.value().get<std::string>());
    }
    tables_[std::string(language)] = std::move(table);
    // Other languages' tables cannot change what get returns, so replacing one notifies nobody.
    if (language == language_ || language == kFallbackLanguage) notify();
    return true;
}

bool Localization::hasTable(std::string_view language) const {
    return table(language) != nullptr;
}

std::vector<std::string> Localization::keys(std::string_view language) const {
    std::vector<std::string> out;
    if (const Table* t = table(language))
        for (const auto& [key, value] : *t) out.push_back(key);
    return out;
}

bool Localization::setLanguage(std::string_view name) {
    // Only the name is checked: a language without a loaded table is accepted, and get then
    // answers from English.
    if (!isKnownLanguage(name)) {
        logWarning("unknown language \"" + std::string(name) + "\"; staying with " + language_);
        return false;
    }
    if (name == language_) return true;
    language_ = std::string(name);
    notify();
    return true;
}

// Points at the map's own entry. Reloading that language replaces the contents behind the pointer,
// so use it at once and do not keep it.
const Localization::Table* Localization::table(std::string_view language) const {
    auto it = tables_.find(language);
    return it == tables_.end() ? nullptr : &it->second;
}

std::string Localization::get(std::string_view key) const {
    for (std::string_view lang : {std::string_view(language_), kFallbackLanguage}) {
        if (const Table* t = table(lang)) {
            auto it = t->find(key);
            // An empty string in the table counts as found and stops the search.
            if (it != t->end()) return it->second;
        }
    }
    // insert reports true only for a key not seen before. The set outlives language switches and
    // reloads, so such a key is not reported again.
    if (warnedKeys_.insert(std::string(key)).second)
        logWarning("no string for key \"" + std::string(key) + "\"");
    return std::string(key);
}

bool Localization::has(std::string_view key) const {
    for (std::string_view lang : {std::string_view(language_), kFallbackLanguage})
        if (const Table* t = table(lang); t != nullptr && t->find(key) != t->end()) return true;
    return false;
}

int Localization::addListener(std::function<void()> fn) {
    // Ids count up from 1 and removal does not hand them back, leaving 0 free to mean no
    // subscription.
    listeners_.emplace_back(++lastListenerId_, std::move(fn));
    return lastListenerId_;
}

void Localization::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Localization::notify() {
    // A listener may add or remove listeners (a text refresh can activate objects); only those
    // present now run, and one removed meanwhile is skipped.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
        // Found afresh by id because positions shift. If listener 1 of 1, 2, 3 removes 2 and adds
        // 4, this pass runs 1 and 3, and 4 waits for the next one.
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end()) continue;
        auto fn = it->second;  // the listener may remove itself while it runs
        fn();
    }
}

}  // namespace jb
