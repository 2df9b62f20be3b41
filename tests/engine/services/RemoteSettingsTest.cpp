/*
 * Tests RemoteSettings through its three ways in: text in memory, a URL, and install, which reads
 * a bundled file and then the address kept in Settings. Two rules run through the checks: a source
 * that loads replaces all earlier values, and one that fails is logged and changes nothing.
 * TempFile puts each source on disk for file URLs. Reads pass a default different from the stored
 * value wherever the two must be told apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Settings.h"

namespace jb {
namespace {

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& text) {
        // A name of its own (mkstemps): under Node every process has the same pid.
        path = (std::filesystem::temp_directory_path() / "jb_remote_XXXXXX.json").string();
        // The 5 is the length of ".json", which mkstemps leaves in place while it overwrites the
        // X's in path itself.
        const int fd = ::mkstemps(path.data(), 5);
        if (fd >= 0) ::close(fd);
        std::ofstream(path) << text;
    }
    ~TempFile() { std::filesystem::remove(path); }
};

TEST(RemoteSettings, KeepsIntegersAndBooleansAndAnswersDefaultsForTheRest) {
    LogCapture logs;
    RemoteSettings r;
    // Big is 2^32, one past the largest unsigned 32-bit value, and Text holds a digit that must
    // not be converted.
    ASSERT_TRUE(r.loadText(R"({"AdPriority0": 9, "AdsOn": true, "Big": 4294967296,
                               "Neg": -5, "Frac": 1.5, "Text": "3", "Null": null})",
                           "test"));
    EXPECT_EQ(r.getInt("AdPriority0", 0), 9);
    EXPECT_EQ(r.getInt("Neg", 0), -5);
    EXPECT_TRUE(r.getBool("AdsOn", false));
    for (const char* key : {"Big", "Frac", "Text", "Null", "Missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r.getInt(key, 7), 7);
        EXPECT_FALSE(r.has(key));
    }
    // The wrong kind answers the default.
    EXPECT_EQ(r.getInt("AdsOn", 3), 3);
    EXPECT_TRUE(r.getBool("AdPriority0", true));
    // Four entries dropped while loading, then two reads of the wrong kind. Asking for Missing
    // logs nothing.
    EXPECT_EQ(logs.lines().size(), 4u + 2u);
}

TEST(RemoteSettings, BadOrMissingSourcesLogAndKeepTheValues) {
    TempFile good(R"({"AdsOn": true})");
    TempFile broken(R"({"AdsOn": false, )");
    // Valid JSON, but the top level is not an object.
    TempFile array("[1, 2]");
    // The JSON library would stop at the NUL and take the object before it.
    TempFile nulGarbage(std::string(R"({"AdsOn": false})") + '\0' + "garbage");
    struct Case {
        std::string url;
        bool ok;
    };
    for (const Case& c :
         {Case{"file://" + broken.path, false}, Case{"file://" + array.path, false},
          Case{"file://" + nulGarbage.path, false}, Case{"file:///no/such/remote.json", false},
          Case{"file://relative.json", false}, Case{"https://example.invalid/remote.json", false},
          Case{"ftp://example.invalid/remote.json", false}, Case{"file://" + good.path, true}}) {
        SCOPED_TRACE(c.url);
        LogCapture logs;
        RemoteSettings r;
        ASSERT_TRUE(r.loadText(R"({"AdsOn": true, "AdPriority1": 3})", "bundled"));
        EXPECT_EQ(r.loadUrl(c.url), c.ok);
        EXPECT_TRUE(r.getBool("AdsOn", false));
        // After a success AdPriority1 is gone and the default 1 comes back; after a failure the
        // bundled 3 remains.
        EXPECT_EQ(r.getInt("AdPriority1", 1), c.ok ? 1 : 3);
        EXPECT_EQ(logs.lines().empty(), c.ok);
    }
}

TEST(RemoteSettings, InstallReadsTheBundledFileThenTheAddressSetting) {
    TempFile bundled(R"({"AdPriority0": 2, "AdsOn": false})");
    TempFile remote(R"({"AdsOn": true})");
    {
        Engine engine;
        RemoteSettings& r = RemoteSettings::install(engine, Settings{}, bundled.path);
        EXPECT_EQ(r.getInt("AdPriority0", 0), 2);
        EXPECT_FALSE(r.getBool("AdsOn", true));
    }
    {
        Engine engine;
        Settings s;
        s.set(RemoteSettings::kKeyUrl, "file://" + remote.path);
        RemoteSettings& r = RemoteSettings::install(engine, s, bundled.path);
        EXPECT_TRUE(r.getBool("AdsOn", false));
        // The remote file replaced the bundled values instead of being merged over them.
        EXPECT_FALSE(r.has("AdPriority0"));
    }
}

}  // namespace
}  // namespace jb
