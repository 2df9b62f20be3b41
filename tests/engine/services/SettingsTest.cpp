// The settings map: file text and command-line assignments, and what is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace jb::test {
namespace {

TEST(Settings, ParsesLinesAndReportsBadOnesByLineNumber) {
    // Comment and blank lines count towards the reported numbers, so the line without an equals
    // sign is number 5. The "ctl" literal is split in two because \x01 followed directly by b
    // would be read as one longer hex escape.
    const std::string text =
        "# device settings\n"
        "\n"
        "  device.package_id =  com.example.dino  \r\n"
        "device.network=offline\n"
        "no equals sign here\n"
        "bad key! = 1\n"
        " = nothing\n"
        "device.network = online\n"
        "url = https://example.invalid/a=b\n"
        "empty =\n"
        "ctl = a\x01"
        "b\n"
        "last.line = no newline";
    LogCapture logs;
    Settings s;
    // The result is the number of refused lines, not of stored entries. Parsing goes on after each
    // bad line.
    EXPECT_EQ(s.parseText(text, "game.cfg"), 4);
    EXPECT_EQ(s.getString("device.package_id", ""), "com.example.dino");
    EXPECT_EQ(s.getString("device.network", ""), "online");  // the later entry wins
    // Only the first equals sign separates key and value; later ones belong to the value.
    EXPECT_EQ(s.getString("url", ""), "https://example.invalid/a=b");
    // An empty value is stored, and get() distinguishes it from a key that is absent.
    EXPECT_EQ(s.get("empty"), std::optional<std::string>(""));
    EXPECT_EQ(s.getString("last.line", ""), "no newline");
    EXPECT_FALSE(s.has("ctl"));
    // Six assignments are accepted, but device.network appears twice and takes one entry.
    EXPECT_EQ(s.entries().size(), 5u);

    std::vector<std::string> errors;
    for (const LogLine& l : logs.lines()) errors.push_back(l.text);
    EXPECT_THAT(errors, ::testing::ElementsAre(
                            "Settings: game.cfg:5: expected key=value, got 'no equals sign here'",
                            "Settings: game.cfg:6: refused 'bad key!': key 'bad key!' has "
                            "characters outside [A-Za-z0-9_.-]",
                            "Settings: game.cfg:7: refused '': empty key",
                            "Settings: game.cfg:11: refused 'ctl': value has control characters"));
}

// Each limit is tried at its exact value, which is accepted, and one above it, which is refused
// with one log line and stores nothing.
TEST(Settings, RefusesOversizedKeysValuesAndTooManyEntries) {
    LogCapture logs;
    Settings s;
    EXPECT_TRUE(s.set(std::string(Settings::kMaxKeyBytes, 'k'), "v"));
    EXPECT_FALSE(s.set(std::string(Settings::kMaxKeyBytes + 1, 'k'), "v"));
    EXPECT_TRUE(s.set("k", std::string(Settings::kMaxValueBytes, 'v')));
    EXPECT_FALSE(s.set("k2", std::string(Settings::kMaxValueBytes + 1, 'v')));
    EXPECT_EQ(s.getString("k", "").size(), Settings::kMaxValueBytes);
    EXPECT_FALSE(s.has("k2"));

    // Two entries exist already, so the loop adds key2 onwards and stops exactly at the limit. The
    // key5 replaced below is one of these.
    for (std::size_t i = s.entries().size(); i < Settings::kMaxEntries; ++i)
        ASSERT_TRUE(s.set("key" + std::to_string(i), "x"));
    EXPECT_FALSE(s.set("one.too.many", "x"));
    EXPECT_TRUE(s.set("key5", "replaced"));  // replacing an existing key is still fine
    EXPECT_EQ(s.getString("key5", ""), "replaced");
    EXPECT_EQ(logs.lines().size(), 3u);
}

TEST(Settings, CommandLineAssignments) {
    LogCapture logs;
    Settings s;
    EXPECT_TRUE(s.setAssignment("device.network=offline"));
    // Spaces around the key and value are trimmed and the split is at the first equals sign, as in
    // a file.
    EXPECT_TRUE(s.setAssignment("a = b = c"));
    EXPECT_FALSE(s.setAssignment("device.network"));
    EXPECT_EQ(s.getString("device.network", ""), "offline");
    EXPECT_EQ(s.getString("a", ""), "b = c");
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "Settings: command line: expected key=value, got 'device.network'"));
}

TEST(Settings, LoadsFilesWithinTheSizeCap) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "jb-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    const std::string good = (dir / "good.cfg").string();
    const std::string big = (dir / "big.cfg").string();
    std::ofstream(good) << "device.network = mobile\n";
    // The first line is a valid entry and the rest reads as a comment, so only the size can be the
    // reason for refusal: the six bytes of that line put the file over the limit.
    std::ofstream(big) << "a = b\n" << std::string(Settings::kMaxFileBytes, '#');

    LogCapture logs;
    Settings s;
    EXPECT_TRUE(s.loadFile(good));
    EXPECT_EQ(s.getString("device.network", ""), "mobile");
    EXPECT_FALSE(s.loadFile(big));
    // The oversized file is refused as a whole; not even its valid first line is applied.
    EXPECT_FALSE(s.has("a"));
    EXPECT_FALSE(s.loadFile((dir / "missing.cfg").string()));
    // One line each for the oversized and the missing file, in that order, so index 0 below is the
    // size message.
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_THAT(logs.lines()[0].text, ::testing::HasSubstr("more than the limit of 65536"));

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace jb::test
