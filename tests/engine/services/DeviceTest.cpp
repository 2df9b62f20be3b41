// Device services: quality level, addresses (encoding, checks, how they are opened),
// reachability settings, screen and quit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace jb::test {
namespace {

using ::testing::ElementsAre;

// The steps share one device, so each starts from the level the previous one left. The range is 0
// to 2: setting 7 while at 2 clamps to 2 and tells nobody, whereas -3 while at 1 clamps to 0 and
// is announced as 0, the clamped value and not the requested one.
TEST(DeviceQuality, ClampsAndNotifiesOnlyOnChange) {
    Device d;
    std::vector<int> heard;
    d.addQualityListener([&](int level) { heard.push_back(level); });
    struct Step {
        int set;
        int level;
        std::vector<int> heard;
    };
    const Step steps[] = {
        {0, 0, {}},  {2, 2, {2}},  {2, 2, {}},       {7, 2, {}},
        {1, 1, {1}}, {-3, 0, {0}}, {INT_MIN, 0, {}}, {INT_MAX, 2, {2}},
    };
    for (const Step& s : steps) {
        // Cleared for each step, so the comparison sees only what this one call announced.
        heard.clear();
        d.setQualityLevel(s.set);
        EXPECT_EQ(d.qualityLevel(), s.level) << "set " << s.set;
        EXPECT_EQ(heard, s.heard) << "set " << s.set;
    }
}

// The first listener removes itself during the first notification. The second must still hear that
// same change, so removal may not disturb the walk over the listeners.
TEST(DeviceQuality, ListenersMayRemoveThemselvesWhileBeingTold) {
    Device d;
    std::vector<std::string> heard;
    int selfId = 0;
    // The id is known only after the call returns, so the lambda captures selfId by reference and
    // reads it later, when it is told of a change.
    selfId = d.addQualityListener([&](int) {
        heard.push_back("once");
        d.removeQualityListener(selfId);
    });
    const int keep =
        d.addQualityListener([&](int level) { heard.push_back(std::to_string(level)); });
    d.setQualityLevel(1);
    d.setQualityLevel(2);
    d.removeQualityListener(keep);
    // With both listeners gone this change is heard by nobody, which is why the list ends at "2".
    d.setQualityLevel(0);
    EXPECT_THAT(heard, ElementsAre("once", "1", "2"));
}

TEST(DeviceUrls, EncodesEverythingOutsideTheUnreservedSet) {
    // Encoding works byte by byte with upper-case hex digits. The two UTF-8 bytes of one accented
    // letter give %C3%A9, and a lone \xFF, which is not valid UTF-8, is encoded as well and not
    // refused. The case with a zero byte passes its length explicitly, because a plain literal
    // would end at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"com.jawbreak.game", "com.jawbreak.game"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {"a b", "a%20b"},
        {"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
        {"100%", "100%25"},
        {"x\"'<>;$(id)`", "x%22%27%3C%3E%3B%24%28id%29%60"},
        {"\n\r\t", "%0A%0D%09"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xC3\xA9", "%C3%A9"},
        {"\xFF", "%FF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Device::urlEncode(in), out) << in;
}

TEST(DeviceUrls, StorePageFromTheTemplate) {
    Device d;
    EXPECT_EQ(d.storePageUrl("com.jawbreak.game"), "market://details?id=com.jawbreak.game");
    // The identifier is encoded before it goes into the template, so its & and = stay part of the
    // id value and cannot start another query parameter.
    EXPECT_EQ(d.storePageUrl("a&b=c"), "market://details?id=a%26b%3Dc");
    ASSERT_TRUE(d.setStoreUrlTemplate("https://apps.example/details?id={id}&ref={id}"));
    // Every {id} in the template is replaced, not just the first.
    EXPECT_EQ(d.storePageUrl("x y"), "https://apps.example/details?id=x%20y&ref=x%20y");
    ASSERT_TRUE(d.setStoreUrlTemplate("https://apps.example/app/"));  // no {id}: appended
    EXPECT_EQ(d.storePageUrl("com.a"), "https://apps.example/app/com.a");

    LogCapture logs;
    // A refused template logs one line and leaves the previous one in force.
    EXPECT_FALSE(d.setStoreUrlTemplate("file:///tmp/{id}"));
    EXPECT_EQ(d.storeUrlTemplate(), "https://apps.example/app/");
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(DeviceUrls, OnlyAllowedSchemesAndPlainAddressesAreOpened) {
    Device d;
    // The prefix comes on top of kMaxUrlBytes letters, so the length exceeds the limit while the
    // characters and scheme are acceptable; only the length can be the reason.
    const std::string tooLong = "https://example.invalid/" + std::string(Device::kMaxUrlBytes, 'a');
    struct Case {
        std::string url;
        std::string reason;  // empty: accepted
    };
    // Schemes are compared without regard to case. Characters are checked before the scheme: the
    // address with a leading space is reported for its space and not as having no scheme. A
    // leading dash or colon leaves no valid scheme name.
    const Case cases[] = {
        {"https://example.invalid/page", ""},
        {"http://example.invalid", ""},
        {"HTTPS://example.invalid", ""},
        {"market://details?id=com.jawbreak.game", ""},
        {"file:///etc/passwd", "scheme 'file' is not allowed (allowed: http, https, market)"},
        {"javascript:alert(1)",
         "scheme 'javascript' is not allowed (allowed: http, https, market)"},
        {"ftp://example.invalid", "scheme 'ftp' is not allowed (allowed: http, https, market)"},
        {"example.invalid/page", "address has no scheme"},
        {"-https://example.invalid", "address has no scheme"},
        {":https", "address has no scheme"},
        {"", "empty address"},
        {" https://example.invalid", "address has spaces, control or non-ASCII characters"},
        {"https://example.invalid/a b", "address has spaces, control or non-ASCII characters"},
        {"https://example.invalid/\n--help", "address has spaces, control or non-ASCII characters"},
        {"https://example.invalid/\xC3\xA9", "address has spaces, control or non-ASCII characters"},
        {tooLong, "address longer than 2048 bytes"},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        // checkUrl() gives the reason as text, and openUrl() must agree with it: true exactly when
        // the reason is empty, otherwise one error line ending in that same reason.
        EXPECT_EQ(d.checkUrl(c.url), c.reason) << c.url;
        EXPECT_EQ(d.openUrl(c.url), c.reason.empty()) << c.url;
        if (!c.reason.empty()) {
            ASSERT_EQ(logs.lines().size(), 1u) << c.url;
            EXPECT_EQ(logs.lines()[0].level, LogLevel::Error);
            EXPECT_THAT(logs.lines()[0].text, ::testing::EndsWith(c.reason));
        }
    }
    // Four cases in the table carry no reason, and only those are recorded. The device is headless
    // by default, so accepting them starts no program.
    EXPECT_EQ(d.openedUrls().size(), 4u);

    LogCapture logs;
    EXPECT_FALSE(d.openStorePage(""));
    EXPECT_TRUE(
        logs.contains(LogLevel::Error, "Device: no package identifier to open a store page for"));
}

/// A temporary directory with an opener script that records its arguments, one per line.
class Opener : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the unique name over the X characters, so it needs a writable string,
        // and dir may be set only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "jb-device-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        script = (dir / "opener.sh").string();
        // The script changes to its own directory first, so args lands beside it whatever the
        // working directory of the test. It writes the argument count and then each argument on
        // its own line. The temporary stream closes at the end of the statement, so the file is
        // complete before anything runs it.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "cd \"$(dirname \"$0\")\"\n"
                                 "echo \"$#\" > args\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args; done\n";
        // A file made by ofstream has no execute permission, and without it the opener could not
        // be started.
        chmod(script.c_str(), 0700);
        device.setUrlOpener(script);
    }
    void TearDown() override {
        // Waits for openers that are still running before their directory is deleted, since they
        // write into it.
        device.reapOpeners(true);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Gives an empty string when the opener has not written its file, which differs from a run
    // without arguments: that would record a count of 0.
    std::string recorded() const {
        std::ifstream in(dir / "args");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir;
    std::string script;
    Device device;
};

TEST_F(Opener, HeadlessLogsTheAddressAndStartsNothing) {
    ASSERT_TRUE(device.headless());
    LogCapture logs;
    EXPECT_TRUE(device.openStorePage("com.other.app"));
    EXPECT_EQ(device.reapOpeners(true), 0);
    // An opener is configured by SetUp(), so the absent args file shows that headless mode held it
    // back. The address is still logged and recorded as opened.
    EXPECT_FALSE(std::filesystem::exists(dir / "args"));
    EXPECT_TRUE(logs.contains(
        LogLevel::Info,
        "Device: open URL market://details?id=com.other.app (headless: not launched)"));
    EXPECT_THAT(device.openedUrls(), ElementsAre("market://details?id=com.other.app"));
}

TEST_F(Opener, TheAddressReachesTheOpenerAsOneUntouchedArgument) {
#if JB_PLATFORM_WEB
    GTEST_SKIP()
        << "the web build has no processes to start: a browser opens addresses in a new tab";
#endif
    device.setHeadless(false);
    // Characters a shell would act on must arrive as they are, and nothing else may run.
    const std::string pwned = (dir / "pwned").string();
    // Every character here passes the address check. ${IFS} stands where a command needs a space,
    // because a real space would be refused before the opener is reached. If a shell interpreted
    // the text, touch would create the pwned file.
    const std::string url =
        "https://example.invalid/a?x=1;touch${IFS}" + pwned + "&y=$(touch${IFS}" + pwned + ")|`id`";
    LogCapture logs;
    ASSERT_TRUE(device.openUrl(url));
    // The opener runs as a separate process, so its record may be read only after this wait.
    EXPECT_EQ(device.reapOpeners(true), 0);
    // The leading 1 is the argument count: the address was not split at any of its special
    // characters.
    EXPECT_EQ(recorded(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(pwned));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "Device: opening URL " + url));
}

TEST_F(Opener, AnOpenerThatFailsIsReported) {
#if JB_PLATFORM_WEB
    GTEST_SKIP()
        << "the web build has no processes to start: a browser opens addresses in a new tab";
#endif
    device.setHeadless(false);
    LogCapture logs;
    // An opener that cannot be started is known at once: openUrl() returns false and the address
    // is not recorded.
    device.setUrlOpener((dir / "missing-opener").string());
    EXPECT_FALSE(device.openUrl("https://example.invalid"));
    EXPECT_TRUE(device.openedUrls().empty());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_THAT(logs.lines()[0].text, ::testing::StartsWith("Device: cannot start '"));

    // The standard command false starts normally and exits with status 1. openUrl() has already
    // returned true by then, so the failure is reported only when the process is reaped.
    device.setUrlOpener("false");
    logs.clear();
    EXPECT_TRUE(device.openUrl("https://example.invalid"));
    device.reapOpeners(true);
    EXPECT_TRUE(logs.contains(
        LogLevel::Error, "Device: 'false' failed to open https://example.invalid (exit status 1)"));
}

TEST(DeviceReachability, SettingTable) {
    struct Case {
        const char* value;
        ReachabilityMode mode;
        NetworkReachability answer;
    };
    const Case cases[] = {
        {"online", ReachabilityMode::Online, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"mobile", ReachabilityMode::Mobile, NetworkReachability::ReachableViaCarrierData},
        {"offline", ReachabilityMode::Offline, NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        Settings s;
        s.set(Device::kKeyNetwork, c.value);
        Device d;
        d.applySettings(s);
        EXPECT_EQ(d.reachabilityMode(), c.mode) << c.value;
        EXPECT_EQ(d.internetReachability(), c.answer) << c.value;
        EXPECT_EQ(d.isNetworkReachable(), c.answer != NetworkReachability::NotReachable);
    }

    Device d;
    EXPECT_EQ(d.reachabilityMode(), ReachabilityMode::Auto);
    (void)d.internetReachability();  // machine-dependent; must only answer
    (void)Device::hasActiveNetworkInterface();

    // A mode other than the default Auto is set first, so the loop can tell keeping the current
    // mode from falling back to the default.
    d.setReachabilityMode(ReachabilityMode::Offline);
    LogCapture logs;
    // Values must match exactly: a capital letter or a trailing space is enough for refusal. Each
    // of the four logs one line, and the one for "wifi" is third, at index 2.
    for (const char* bad : {"Online", "", "wifi", "offline "}) {
        Settings s;
        s.set(Device::kKeyNetwork, bad);
        d.applySettings(s);
        EXPECT_EQ(d.reachabilityMode(), ReachabilityMode::Offline) << bad;
    }
    EXPECT_EQ(logs.lines().size(), 4u);
    EXPECT_EQ(logs.lines()[2].text,
              "Device: setting device.network = 'wifi' is not one of auto, online, mobile, "
              "offline; keeping offline");
}

TEST(DeviceSettings, AppliesEachKeyAndKeepsDefaultsForBadValues) {
    Settings s;
    s.set(Device::kKeyPackageId, "com.example.dino");
    // The list is split at commas, trimmed and lower-cased. It replaces the default schemes and
    // does not extend them, which is why the http address below is refused.
    s.set(Device::kKeyUrlSchemes, "https, Market");
    s.set(Device::kKeyStoreUrl, "https://apps.example/details?id={id}");
    s.set(Device::kKeyUrlOpener, "/usr/local/bin/opener");
    Engine engine;
    Device& d = Device::install(engine, s);
    EXPECT_EQ(engine.extension<Device>(), &d);
    EXPECT_EQ(d.packageId(), "com.example.dino");
    EXPECT_THAT(d.allowedSchemes(), ElementsAre("https", "market"));
    EXPECT_EQ(d.storePageUrl(d.packageId()), "https://apps.example/details?id=com.example.dino");
    EXPECT_EQ(d.urlOpener(), "/usr/local/bin/opener");
    EXPECT_NE(d.checkUrl("http://example.invalid"), "");

    LogCapture logs;
    Settings bad;
    bad.set(Device::kKeyPackageId, "");
    // One bad entry refuses the whole list. Had the valid part been applied, only https would
    // remain, but market is still there afterwards.
    bad.set(Device::kKeyUrlSchemes, "https,not a scheme");
    // The store template is held to the allowed schemes too, and ftp is not among them.
    bad.set(Device::kKeyStoreUrl, "ftp://apps.example/{id}");
    bad.set(Device::kKeyUrlOpener, "");
    d.applySettings(bad);
    EXPECT_EQ(d.packageId(), "com.example.dino");
    EXPECT_THAT(d.allowedSchemes(), ElementsAre("https", "market"));
    EXPECT_EQ(d.storeUrlTemplate(), "https://apps.example/details?id={id}");
    EXPECT_EQ(d.urlOpener(), "/usr/local/bin/opener");
    // One line for each of the four bad keys: a failure in one does not stop the others from being
    // checked.
    EXPECT_EQ(logs.lines().size(), 4u);
}

TEST(DeviceScreen, DefaultsRefusalsAndQuit) {
    Device d;
    EXPECT_EQ(d.screenWidth(), 1280);
    EXPECT_EQ(d.screenHeight(), 720);
    EXPECT_EQ(d.packageId(), "com.jawbreak.game");
    EXPECT_EQ(d.sleepTimeout(), SleepTimeout::SystemSetting);
    d.setScreenSize(1920, 1080);
    LogCapture logs;
    // A size is taken or refused as a whole: {100, -1} must not change the width to 100. The first
    // element names std::pair so that the type of the other braces can be deduced.
    for (auto [w, h] : {std::pair{0, 100}, {100, -1}, {Device::kMaxScreenSide + 1, 10}}) {
        d.setScreenSize(w, h);
        EXPECT_EQ(d.screenWidth(), 1920);
        EXPECT_EQ(d.screenHeight(), 1080);
    }
    EXPECT_EQ(logs.lines().size(), 3u);
    d.setSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(d.sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_FALSE(d.quitRequested());
    d.requestQuit();
    // Asking again is harmless: the request only sets a flag, and just the first one is logged.
    d.requestQuit();
    EXPECT_TRUE(d.quitRequested());
    EXPECT_EQ(logs.count("Device: quit requested"), 1);
}

}  // namespace
}  // namespace jb::test
