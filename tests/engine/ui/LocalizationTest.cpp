// The localization service: language switch, fallbacks, bad tables, the committed tables, and
// texts that follow the language.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/ui/Localization.h"
#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

// Exercises string lookup by key and language, first on a bare Localization object, then on the
// committed tables, and last through Text components in an engine. A lookup tries the current
// language, then English, then returns the key itself. The two small tables here feed both
// fixtures; tests that load another table under the same language name replace the earlier one.
// Log output is captured because much of the checked behaviour is which warning or error appears,
// and how often.
constexpr const char* kEnglish = R"({"Play": "Play", "Back": "Back", "Gold": "Gold"})";
// "Gold" is left out on purpose of the Spanish table: the fallback tests need a key that only
// English has.
constexpr const char* kSpanish = R"({"Play": "Jugar", "Back": "Atrás"})";

class Localized : public ::testing::Test {
protected:
    Localized() {
        log::setStderrEnabled(false);
        // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(loc.loadText("English", kEnglish, "English.json"));
        EXPECT_TRUE(loc.loadText("Spanish", kSpanish, "Spanish.json"));
    }
    LogCapture logs;
    Localization loc;
};

TEST_F(Localized, SwitchesLanguageAndFallsBackToEnglishThenToTheKey) {
    EXPECT_EQ(loc.language(), "English");
    EXPECT_EQ(loc.get("Play"), "Play");
    EXPECT_TRUE(loc.setLanguage("Spanish"));
    EXPECT_EQ(loc.language(), "Spanish");
    EXPECT_EQ(loc.get("Back"), "Atrás");
    EXPECT_EQ(loc.get("Gold"), "Gold");  // missing in Spanish: English
    // Falling back to English is silent; only a key missing from both tables is logged.
    EXPECT_TRUE(logs.lines().empty());

    EXPECT_EQ(loc.get("Nowhere"), "Nowhere");  // missing everywhere: the key, warned once
    EXPECT_EQ(loc.get("Nowhere"), "Nowhere");
    EXPECT_EQ(logs.count("Localization: no string for key \"Nowhere\""), 1);
    EXPECT_FALSE(loc.has("Nowhere"));

    EXPECT_TRUE(loc.setLanguage("Korean"));  // known, no table loaded: all English
    EXPECT_EQ(loc.get("Play"), "Play");
}

TEST_F(Localized, UnknownLanguageNamesChangeNothing) {
    loc.setLanguage("Spanish");
    int changes = 0;
    loc.addListener([&] { ++changes; });
    // Names must match exactly: a different case, an empty name and a trailing space are all
    // refused, and the current language stays.
    for (const char* name : {"Klingon", "spanish", "", "French "}) {
        EXPECT_FALSE(loc.setLanguage(name)) << name;
        EXPECT_EQ(loc.language(), "Spanish");
    }
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "Localization: unknown language \"Klingon\"; staying with Spanish"));
    EXPECT_TRUE(loc.setLanguage("Spanish"));  // the same language: no change to announce
    EXPECT_EQ(changes, 0);
    // French has no table in this fixture, but it is a known name, so the switch succeeds and
    // listeners are told.
    EXPECT_TRUE(loc.setLanguage("French"));
    EXPECT_EQ(changes, 1);
}

// Loading is all or nothing. In the third case "Play" is valid and only "Back" is wrong; had the
// table been taken in part, "Back" would fall back to the English "Back" instead of staying
// "Atrás".
TEST_F(Localized, BadTablesAreReportedAndTheOldTableKept) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"Play": "Jug)", "Localization: Spanish.json: not valid JSON"},
        {R"(["Jugar"])",
         "Localization: Spanish.json: the table must be a JSON object of "
         "key-string pairs"},
        {R"({"Play": "Jugar", "Back": 3})",
         "Localization: Spanish.json: the value of key \"Back\" is not a string"},
        {"{\"Play\": \"\xff\xfe\"}", "Localization: Spanish.json: not valid JSON"},
    };
    loc.setLanguage("Spanish");
    for (const Case& c : cases) {
        // Two of the cases expect the same message, so without clearing, the last one could pass
        // on the first one's log line.
        logs.clear();
        EXPECT_FALSE(loc.loadText("Spanish", c.text, "Spanish.json"));
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.error)) << c.text;
        EXPECT_EQ(loc.get("Play"), "Jugar");
        EXPECT_EQ(loc.get("Back"), "Atrás");
    }
}

TEST_F(Localized, BadFilesAreNamedInTheError) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("jb_strings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    {
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // on disk before loadDirectory reads them.
        std::ofstream(dir / "English.json") << R"({"Play": "Play!"})";
        std::ofstream(dir / "Spanish.json") << R"({"Play": )";
    }
    // The result counts the tables that loaded: English only. The broken Spanish file is an error,
    // whereas a language with no file is just a warning.
    EXPECT_EQ(loc.loadDirectory(dir.string()), 1);
    const std::string spanish = (dir / "Spanish.json").string();
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Localization: " + spanish + ": not valid JSON"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Localization: no string table for French (" +
                                                     (dir / "French.json").string() + ")"));
    loc.setLanguage("Spanish");
    EXPECT_EQ(loc.get("Play"), "Jugar");  // the earlier Spanish table stays
    // The new English table holds only "Play", so this "Gold" is now the key itself, not a
    // translation.
    EXPECT_EQ(loc.get("Gold"), "Gold");   // English was replaced by the file's table
    loc.setLanguage("English");
    EXPECT_EQ(loc.get("Play"), "Play!");

    // Asking for one particular file that is missing is an error, unlike the warning for a gap
    // found by loadDirectory.
    EXPECT_FALSE(loc.loadFile("French", (dir / "Missing.json").string()));
    EXPECT_EQ(logs.lines().back().level, LogLevel::Error);
    std::filesystem::remove_all(dir);
}

TEST(CommittedStringTables, EveryLanguageHasEveryEnglishKey) {
    log::setStderrEnabled(false);
    LogCapture logs;
    Localization loc;
    const std::string dir = std::string(JB_SOURCE_DIR) + "/content/strings";
    ASSERT_EQ(loc.loadDirectory(dir), 6);
    const std::vector<std::string> english = loc.keys("English");
    // The comparison further down is relative to English, so a key dropped from all tables at once
    // would go unnoticed there; this list catches it.
    for (const char* key :
         {"Play",     "Settings", "Back",       "QualityLow",    "QualityMedium", "QualityHigh",
          "Language", "Volume",   "Level",      "LevelComplete", "LevelFailed",   "Pause",
          "Resume",   "Restart",  "NextLevel",  "MainMenu",      "Store",         "Coins",
          "Gold",     "Buy",      "WatchVideo", "Achievements",  "Claim"})
        EXPECT_TRUE(std::find(english.begin(), english.end(), key) != english.end()) << key;
    // Whole key lists are compared, so an extra key in a translation fails just as a missing one
    // does.
    for (std::string_view lang : Localization::kLanguages)
        EXPECT_EQ(loc.keys(lang), english) << lang;
    // Every translation keeps the numbered places of the English string.
    for (const std::string& key : english) {
        // The inner loop leaves the last language selected, so English has to be restored before
        // the reference string is read.
        loc.setLanguage("English");
        // Control bytes stand in as arguments because they can be counted without being confused
        // with ordinary text. "{1} of {0}" yields two marks in either order; only the total is
        // compared, so a translation may reorder its places.
        const std::string want = Text::format(loc.get(key), {"\x01", "\x02"});
        const auto places = std::count(want.begin(), want.end(), '\x01') +
                            std::count(want.begin(), want.end(), '\x02');
        for (std::string_view lang : Localization::kLanguages) {
            loc.setLanguage(lang);
            const std::string got = Text::format(loc.get(key), {"\x01", "\x02"});
            EXPECT_EQ(std::count(got.begin(), got.end(), '\x01') +
                          std::count(got.begin(), got.end(), '\x02'),
                      places)
                << key << " in " << lang;
        }
    }
    loc.setLanguage("English");
    // An empty log also shows that no lookup above ended in a missing-key warning.
    EXPECT_TRUE(logs.lines().empty());

    loc.setLanguage("Chinese");
    EXPECT_EQ(loc.get("Play"), "开始游戏");
    loc.setLanguage("Japanese");
    EXPECT_EQ(loc.get("Settings"), "設定");
    loc.setLanguage("French");
    EXPECT_EQ(loc.get("NextLevel"), "Niveau suivant");
}

// The service is an extension inside the engine, and loc only refers to it. The engine belongs to
// the base class, so it is built before this reference and destroyed after it.
class LocalizedTexts : public UiFixture {
protected:
    LocalizedTexts() : loc(engine.emplaceExtension<Localization>()) {
        loc.loadText("English", kEnglish, "English.json");
        loc.loadText("Spanish", kSpanish, "Spanish.json");
    }
    Text& text(const std::string& name, const std::string& key) {
        Text& t = engine.createObject(name, canvasObject).addComponent<Text>();
        t.setLocalizationKey(key);
        return t;
    }
    Localization& loc;
};

TEST_F(LocalizedTexts, TextsFollowTheLanguage) {
    Text& play = text("Play", "Play");
    Text& hidden = text("Back", "Back");
    hidden.gameObject().setActive(false);
    // This text has no localization key, so a language switch must leave its content alone.
    Text& plain = engine.createObject("Score", canvasObject).addComponent<Text>();
    plain.text = "12";
    EXPECT_EQ(play.text, "Play");

    loc.setLanguage("Spanish");
    EXPECT_EQ(play.text, "Jugar");
    EXPECT_EQ(hidden.text, "Atrás");  // inactive texts follow too
    EXPECT_EQ(plain.text, "12");

    // A text from a template subscribes on its own.
    GameObject& copy = engine.instantiate(play.gameObject(), {}, Quat{1, 0, 0, 0}, canvasObject);
    loc.setLanguage("English");
    EXPECT_EQ(copy.getComponent<Text>()->text, "Play");

    // A removed text stops listening.
    engine.remove(play.gameObject());
    // The removal is flushed before the next switch, so that switch runs without the removed text;
    // play must not be read from here on.
    engine.flushRemovals();
    loc.setLanguage("Spanish");
    EXPECT_EQ(copy.getComponent<Text>()->text, "Jugar");
}

TEST_F(LocalizedTexts, NumberedPlacesAreFilledInEveryLanguage) {
    loc.loadText("English", R"({"Goal": "Eat {0} targets", "Two": "{1} of {0}"})", "English.json");
    loc.loadText("Spanish", R"({"Goal": "Come {0} objetivos"})", "Spanish.json");
    Text& goal = text("Goal", "Goal");
    EXPECT_EQ(goal.text, "Eat {0} targets") << "no argument yet: the place stays";
    // The arguments are kept and applied to the pattern of each new language. Formatting the shown
    // text would not work, since "Eat 7 targets" no longer has a place to fill.
    goal.setFormatArgs({"7"});
    EXPECT_EQ(goal.text, "Eat 7 targets");
    loc.setLanguage("Spanish");
    EXPECT_EQ(goal.text, "Come 7 objetivos");

    // With arguments a and b, only places 0 and 1 can be filled. An index without an argument, a
    // non-number, empty braces and an unclosed brace stay as written, and a repeated place is
    // filled each time.
    const std::pair<const char*, const char*> cases[] = {
        {"{1} of {0}", "b of a"}, {"{2} {x} {} {0", "{2} {x} {} {0"}, {"{0}{0}", "aa"}};
    for (const auto& [pattern, want] : cases)
        EXPECT_EQ(Text::format(pattern, {"a", "b"}), want) << pattern;
}

TEST_F(LocalizedTexts, TextCreatedInactiveShowsTheLanguageOfItsFirstActivation) {
    GameObject& o = engine.createObject("Later", canvasObject);
    o.setActive(false);
    // The key is then written straight into the field through the type description, bypassing
    // setLocalizationKey. The text therefore has to look up its string when it is activated.
    Text& t = o.addComponent<Text>();
    *static_cast<std::string*>(t.type().findField("localizationKey")->address(t)) = "Back";
    // Switched while the object is still inactive, so the activation must use the current language
    // rather than the one at creation.
    loc.setLanguage("Spanish");
    o.setActive(true);
    EXPECT_EQ(t.text, "Atrás");
}

}  // namespace
}  // namespace jb::test
