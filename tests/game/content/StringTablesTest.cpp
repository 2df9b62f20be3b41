// The six string tables against the committed content and the code: every text a player can see
// in a scene, a template or a level is localized, every key in use exists in every table, and a
// table gives an English string back only where the word is the same in that language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "engine/ui/Localization.h"
#include "game/core/TriggerSwitch.h"

namespace jb::game {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kContent = std::string(JB_SOURCE_DIR) + "/content/";

// Keys the code looks up by itself (the rest come from scene data).
const std::set<std::string> kCodeKeys = {TriggerSwitch::kInstructionKey,
                                         // The simulated ad networks' overlay in the window.
                                         "AdTestTag", "AdRewarded", "AdInterstitial", "AdBanner",
                                         "AdRewardIn", "AdEndsIn", "AdWaitingScript", "AdSkip",
                                         "AdClose", "AdSkipIn", "AdCloseIn"};

// Literal texts that stay as written: the title, the pause glyph, and texts code replaces before
// they show (the store's creature name, the language drop-down's caption).
bool literalAllowed(const std::string& path, const std::string& text) {
    static const std::set<std::string> kAlways = {"JAWBREAK", "II"};
    if (kAlways.count(text)) return true;
    return path.ends_with("/InfoBar/Name") || path.ends_with("/Language/DropDown/Caption");
}

// Keys whose string is rightly the same as the English one in that language.
const std::map<std::string, std::set<std::string>> kSameAsEnglish = {
    {"French", {"Volume", "Pause", "OK", "Mission", "ItemGrenade", "creature.crocodile"}},
    {"Japanese", {"OK"}},
    {"Spanish", {"No"}},
};

struct Use {
    std::string file, path;
};

struct Scan {
    std::map<std::string, Use> keys;    // key -> first place it is used
    std::vector<std::string> literals;  // visible texts that are not localized
};

void walk(const Json& node, const std::string& file, const std::string& path, Scan& scan) {
    if (node.is_array()) {
        for (const Json& v : node) walk(v, file, path, scan);
        return;
    }
    if (!node.is_object()) return;
    std::string here = path;
    if (node.contains("name") && node["name"].is_string())
        here += "/" + node["name"].get<std::string>();
    auto key = [&](const Json& v) {
        if (v.is_string() && !v.get<std::string>().empty())
            scan.keys.emplace(v.get<std::string>(), Use{file, here});
    };
    if (node.contains("type") && node["type"].is_string() && node.contains("fields") &&
        node["fields"].is_object()) {
        const std::string type = node["type"];
        const Json& f = node["fields"];
        if (type == "Text") {
            if (f.contains("localizationKey") && !f["localizationKey"].get<std::string>().empty())
                key(f["localizationKey"]);
            else if (f.contains("text") && f["text"].is_string()) {
                const std::string text = f["text"];
                if (std::regex_search(text, std::regex("[A-Za-z]")) && !literalAllowed(here, text))
                    scan.literals.push_back(file + ": " + here + " \"" + text + "\"");
            }
        }
        if (type == "TouchButton" && f.contains("caption")) key(f["caption"]);
        if (type == "Vexa_Store" && f.contains("ItemName"))
            for (const Json& k : f["ItemName"]) key(k);
        if (type == "Achievement") {
            if (f.contains("Name")) key(f["Name"]);
            if (f.contains("Description")) key(f["Description"]);
        }
        return;
    }
    for (const auto& [k, v] : node.items()) walk(v, file, here, scan);
}

Scan scanContent() {
    Scan scan;
    for (const char* folder : {"scenes", "templates", "levels"})
        for (const auto& e : fs::directory_iterator(kContent + folder)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            const std::string file = std::string(folder) + "/" + e.path().filename().string();
            walk(Json::parse(in), file, "", scan);
        }
    for (const std::string& k : kCodeKeys) scan.keys.emplace(k, Use{"code", ""});
    return scan;
}

TEST(StringTables, EveryVisibleTextIsLocalized) {
    const Scan scan = scanContent();
    EXPECT_GT(scan.keys.size(), 50u) << "the scan found the scenes";
    for (const std::string& literal : scan.literals)
        ADD_FAILURE() << "a visible text without a localization key: " << literal;
}

TEST(StringTables, EveryKeyInUseIsInAllSixTablesAndTranslated) {
    Localization loc;
    ASSERT_EQ(loc.loadDirectory(kContent + "strings"), 6);
    const Scan scan = scanContent();
    const std::vector<std::string> english = loc.keys("English");
    const std::set<std::string> englishKeys(english.begin(), english.end());
    for (const auto& [key, use] : scan.keys)
        EXPECT_TRUE(englishKeys.count(key)) << key << " (" << use.file << use.path << ")";

    for (std::string_view language : Localization::kLanguages) {
        if (language == Localization::kFallbackLanguage) continue;
        const std::vector<std::string> keys = loc.keys(language);
        EXPECT_EQ(keys, english) << language << " has the same keys as English";
        const auto same = kSameAsEnglish.find(std::string(language));
        for (const std::string& key : english) {
            if (key.starts_with("LanguageName.")) continue;  // each language's own name
            loc.setLanguage("English");
            const std::string en = loc.get(key);
            loc.setLanguage(language);
            const bool allowed = same != kSameAsEnglish.end() && same->second.count(key);
            if (!allowed) {
                EXPECT_NE(loc.get(key), en) << language << " leaves " << key << " in English";
            }
        }
    }
}

}  // namespace
}  // namespace jb::game
