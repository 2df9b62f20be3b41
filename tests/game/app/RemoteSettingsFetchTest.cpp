// Remote settings from an http address: fetched in the background, applied when they arrive,
// kept for the next start; a failed or bad fetch keeps what there is.

#include "game/app/RemoteSettingsFetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/net/Http.h"
#include "engine/scene/Engine.h"
#include "engine/services/RemoteSettings.h"
#include "engine/storage/DataFiles.h"
#include "tests/support/FramePump.h"
#include "tests/support/LoopbackHttpServer.h"

namespace jb::test {
namespace {

// One start of the app. Building a second AppRun on the same directory plays the next start, with
// the files the first one left. The engine is declared first because the other members are made
// from it, in declaration order.
struct AppRun {
    Engine engine;
    RemoteSettings& remote = engine.emplaceExtension<RemoteSettings>();
    Http& http = Http::install(engine);
    DataFiles& files;

    explicit AppRun(const std::string& dir) : files(DataFiles::install(engine, dir)) {
        // The bundled values differ from the ones the server sends, so a test can tell from AdsOn
        // and AdPriority0 which source is in force.
        remote.loadText(R"({"AdsOn": false, "AdPriority0": 0})", "bundled");
    }
    void fetch(const std::string& url) {
        game::fetchRemoteSettings(engine, url);
        pumpUntil(
            engine, [&] { return http.activeCount() == 0; }, 5);
        // One more frame after the request count has dropped to zero, so the values are read only
        // once the engine has had a full tick with the answer in.
        engine.tick(1.0f / 60.0f);
    }
};

class RemoteSettingsFetch : public ::testing::Test {
protected:
    void SetUp() override {
#if JB_PLATFORM_WEB
        GTEST_SKIP() << "the loopback server needs threads, and the web build has no HTTP";
#else
        server_ = std::make_unique<LoopbackHttpServer>();
#endif
        // Named after the running test, so tests do not share a kept copy, and emptied first in
        // case an earlier run left one behind.
        dir = ::testing::TempDir() + "jb_remote_fetch_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skip, when SetUp has returned before setting dir; the check
        // then leaves the empty path alone.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    LoopbackHttpServer& server() {
        return *server_;
    }
    std::string dir;
    std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(RemoteSettingsFetch, FetchedValuesApplyAtOnceAndFromTheNextStart) {
    server().serve("/remote.json", R"({"AdsOn": true, "AdPriority0": 9})");
    {
        // The block ends the first run, engine included, before the next one opens the same
        // directory.
        AppRun run(dir);
        run.fetch(server().url("/remote.json"));
        EXPECT_TRUE(run.remote.getBool("AdsOn", false));
        EXPECT_EQ(run.remote.getInt("AdPriority0", 0), 9);
        EXPECT_TRUE(run.files.exists(game::kRemoteSettingsCacheName));
    }
    // Next start, with the server gone: the kept copy is read before any answer arrives, and
    // the failed fetch keeps it.
    const std::string url = server().url("/remote.json");
    // The same address now answers with status 500 and no body, so the values checked below can
    // only come from the kept copy.
    server().serve("/remote.json", "", 500);
    LogCapture logs;
    AppRun next(dir);
    game::fetchRemoteSettings(next.engine, url);
    // No frame has run yet, so it is the fetchRemoteSettings call itself that put the kept value
    // over the bundled false.
    EXPECT_TRUE(next.remote.getBool("AdsOn", false));
    pumpUntil(
        next.engine, [&] { return next.http.activeCount() == 0; }, 5);
    next.engine.tick(1.0f / 60.0f);
    EXPECT_EQ(next.remote.getInt("AdPriority0", 0), 9);
    EXPECT_TRUE(logs.contains(
        LogLevel::Error,
        "Remote settings: cannot fetch " + url + ": HTTP status 500; keeping the current values"));
}

// Three ways to fail: a body that is not JSON, one a single byte over the size limit, and a 503
// whose valid JSON would switch AdsOn to true if the status were ignored.
TEST_F(RemoteSettingsFetch, ABadAnswerChangesNothingAndIsNotKept) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Route route;
    };
    LoopbackHttpServer::Route notJson;
    notJson.body = "<html>busy</html>";
    LoopbackHttpServer::Route huge;
    huge.body = std::string(RemoteSettings::kMaxFileBytes + 1, ' ');
    LoopbackHttpServer::Route error;
    error.status = 503;
    error.body = R"({"AdsOn": true})";
    for (const Case& c : {Case{"/notjson", notJson}, Case{"/huge", huge}, Case{"/503", error}}) {
        SCOPED_TRACE(c.name);
        server().route(c.name, c.route);
        LogCapture logs;
        // The cases share one directory, so a bad answer kept by one would also be picked up by
        // the next.
        AppRun run(dir);
        run.fetch(server().url(c.name));
        EXPECT_FALSE(run.remote.getBool("AdsOn", false));
        EXPECT_FALSE(run.files.exists(game::kRemoteSettingsCacheName));
        EXPECT_FALSE(logs.lines().empty());
    }
}

}  // namespace
}  // namespace jb::test
