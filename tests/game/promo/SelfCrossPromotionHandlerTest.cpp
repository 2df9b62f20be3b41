// The promotion window's catalogue against a loopback server: the run orders, the version rule,
// picture replacement and deletion, the log lines, the store-page buttons, and hostile answers,
// pictures and identifiers. Every test also checks that nothing was written outside the data
// directory.

#include "game/promo/SelfCrossPromotionHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/image/SpriteStore.h"
#include "engine/net/Http.h"
#include "engine/services/Device.h"
#include "engine/storage/DataFiles.h"
#include "game/promo/Register.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/support/FramePump.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PngBytes.h"

namespace jb::test {
namespace {

namespace fs = std::filesystem;
using game::SelfCrossPromotionHandler;
using Handler = SelfCrossPromotionHandler;
using Route = LoopbackHttpServer::Route;
using Kind = LoopbackHttpServer::Kind;
using Snapshot = std::map<std::string, std::string>;

// Used as both the connect and the total limit of each window. The timed tests allow one second on
// top, so a run must end in under 2 real seconds.
constexpr float kTimeout = 1.0f;

// The index is encoded in the first colour byte, so a decoded picture can be traced back to its
// app: index 2 gives 80. Indices 0 to 6 stay distinct; 7 would be 280 and wrap to 24.
std::string colourPng(int i) {
    return pngBytes(4, 4, static_cast<std::uint8_t>(40 * i), 7, 9);
}

// Each test plays one or more runs of the app over one temporary directory. A run is one Engine;
// replacing it drops everything held in memory, while the files, the server and its hit counts
// carry over.
class Promo : public ::testing::Test {
protected:
    /// False for tests that read only file addresses.
    virtual bool needsServer() const { return true; }
    void SetUp() override {
#if JB_PLATFORM_WEB
        if (needsServer())
            GTEST_SKIP() << "the loopback server needs threads, and the web build has no HTTP";
#endif
        // The data directory sits one level below the temporary root, so a file written beside it
        // shows up in TearDown as a second top-level entry.
        fs::create_directory(tmp.path() / "data");
        startRun();
    }
    void TearDown() override {
        // A skipped set-up returns before the data directory exists, and iterating over it would
        // throw.
        if (IsSkipped()) return;
        // The engine goes first, so that whatever its destruction does to the files is covered by
        // the checks below.
        engine.reset();
        std::set<std::string> top;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            top.insert(e.path().filename().string());
        EXPECT_EQ(top, std::set<std::string>{"data"}) << "nothing is written outside the data dir";
        for (const auto& [name, bytes] : snapshot())
            EXPECT_TRUE(name == Handler::kSettingsFileName ||
                        name.rfind(Handler::kImageFilePrefix, 0) == 0)
                << "unexpected file " << name;
    }

    /// A fresh run of the app (the data directory persists).
    void startRun() {
        // Assigning the new engine directly would build it while the old one was still alive. The
        // reset ends the old run first, and with it every Handler, Button or Device reference a
        // test still holds.
        engine.reset();
        // Runs within a test get the seeds 1, 2, 3 and so on, so they differ from each other but
        // repeat from one execution to the next.
        engine = std::make_unique<Engine>(seed++);
        DataFiles::install(*engine, dataDir());
        device = &engine->emplaceExtension<Device>();
        Http::install(*engine);
        SpriteStore::install(*engine);
    }
    std::string dataDir() const {
        return tmp.file("data");
    }

    /// The promotion window: an image and two buttons, with the handler on the root.
    Handler& addWindow(const std::string& url, bool logOn = true) {
        GameObject& root = engine->createObject("Promo");
        auto& image = engine->createObject("Image", &root).addComponent<Image>();
        auto& play = engine->createObject("Play", &root).addComponent<Button>();
        auto& ok = engine->createObject("Ok", &root).addComponent<Button>();
        auto& h = root.addComponent<Handler>();
        h.configFileUrl = url;
        h.logOn = logOn;
        h.PromoImage = Ref<Image>(&image);
        h.PlayBtn = Ref<Button>(&play);
        h.OkBtn = Ref<Button>(&ok);
        h.limits.connectTimeout = kTimeout;
        h.limits.totalTimeout = kTimeout;
        // The oversized descriptor in the tests is over 100 KiB, so it exceeds this limit, while
        // the catalogues made by descriptor() stay far below it.
        h.limits.descriptorBytes = 64 * 1024;
        h.limits.imageBytes = 256 * 1024;
        return h;
    }
    /// Runs frames until the handler's set-up and every routine it started have ended;
    /// returns the real seconds it took.
    double run(Handler& h, double maxSeconds = 20) {
        // One frame is run before the first look at busy(), so that the set-up has begun; a
        // handler that has not started yet could otherwise pass for one that has finished. This
        // frame is not part of the returned time.
        engine->tick(1.0f / 60.0f);
        return pumpUntil(
            *engine, [&] { return !h.busy(); }, maxSeconds);
    }

    /// A descriptor of n apps; pictures at /img/<tag><i> (served with colourPng(i)).
    std::string descriptor(int version, int n, const std::string& tag = "a",
                           const std::string& suffix = "-Android") {
        // Building the text also registers the pictures it names, so a test need only serve the
        // descriptor itself. A suffix other than "-Android" puts the list under a key the handler
        // does not read.
        std::string apps;
        for (int i = 0; i < n; ++i) {
            const std::string path = "/img/" + tag + std::to_string(i);
            // Tags other than "a" are shifted by three colours, so the same index never has the
            // same bytes in an old "a" and a new "b" catalogue. For index 1 the colour bytes are
            // 40 and 160, which shows whether a picture was really replaced.
            server().serve(path, colourPng(i + (tag == "a" ? 0 : 3)));
            apps += std::string(i ? "," : "") + R"({"AppTitle":"App )" + std::to_string(i) +
                    R"(","IconUrl":")" + server().url(path) + R"(","Id":"com.test.)" + tag +
                    std::to_string(i) + R"("})";
        }
        return R"({"Version":)" + std::to_string(version) + R"(,"AppsList)" + suffix + R"(":[)" +
               apps + "]}";
    }

    // Maps each file name to its full contents, so comparing two snapshots catches added, removed
    // and altered files at once. Binary mode keeps the picture bytes exact.
    Snapshot snapshot() const {
        Snapshot out;
        for (const auto& e : fs::directory_iterator(dataDir())) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out[e.path().filename().string()] = s.str();
        }
        return out;
    }
    /// Caches a catalogue of n apps (version 1) through a first run, then starts a new run.
    Snapshot cacheCatalogue(int n) {
        server().serve("/seed.json", descriptor(1, n));
        Handler& h = addWindow(server().url("/seed.json"), false);
        run(h);
        // One picture per app plus the descriptor. An exact count also shows that no staged or
        // temporary file stayed behind.
        EXPECT_EQ(snapshot().size(), static_cast<std::size_t>(n) + 1);
        // The update check is made once per run, so without a new run the caller's own window
        // would show the cache and never ask the server.
        startRun();
        return snapshot();
    }
    // Keeps the logging order and ignores lines from other parts of the engine, so tests can
    // compare the whole sequence: an extra, absent or reordered promotion line fails.
    std::vector<std::string> promoLines(const LogCapture& log, LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& l : log.lines())
            if (l.level == level && l.text.rfind("SelfCrossPromo: ", 0) == 0) out.push_back(l.text);
        return out;
    }

    /// Started when first used.
    LoopbackHttpServer& server() {
        // Creating it late lets the file-address tests run without the server's threads. The same
        // instance serves all runs of a test, so routes stay registered and hits add up across
        // startRun().
        if (!server_) server_ = std::make_unique<LoopbackHttpServer>();
        return *server_;
    }

    // Members are destroyed in reverse order, so the directory outlives the server and the engine
    // that may still be using it.
    TempDir tmp;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::uint32_t seed = 1;
    std::unique_ptr<Engine> engine;
    // Owned by the current engine and set again by each startRun(), so the list of opened
    // addresses starts empty in every run.
    Device* device = nullptr;
};

TEST_F(Promo, FirstRunStoresTheCatalogueAndShowsARandomApp) {
    const std::string text = descriptor(1, 3);
    server().serve("/d.json", text);
    LogCapture log;
    Handler& h = addWindow(server().url("/d.json"));
    run(h);

    // The list is compared whole, which pins both the wording and the order: path, download, first
    // load.
    EXPECT_EQ(
        promoLines(log, LogLevel::Info),
        (std::vector<std::string>{
            "SelfCrossPromo: data path: " + dataDir() + "/SelfCrossPromo.json",
            "SelfCrossPromo: Descriptor downloaded", "SelfCrossPromo: First time file load"}));
    EXPECT_TRUE(promoLines(log, LogLevel::Error).empty());
    const Snapshot files = snapshot();
    EXPECT_EQ(files.at("SelfCrossPromo.json"), text) << "stored verbatim";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(files.at(Handler::imageFileName(i)), colourPng(i));
    ASSERT_TRUE(h._currentDesc.has_value());
    EXPECT_EQ(h._currentDesc->Version, 1);
    EXPECT_EQ(h._currentDesc->AppsCount, 3);
    EXPECT_EQ(server().hits("/d.json"), 1) << "no second check in the first run";
    EXPECT_TRUE(Handler::_updatesChecked(*engine));

    // The chosen app's picture is shown, Play opens its store page, OK closes the window.
    ASSERT_GE(h.randomNumberofApps, 0);
    // Which app is drawn is left open. The identifier, sprite name and colour are all derived from
    // the one index, so they must agree: for index 2, com.test.a2 and a colour byte of 80.
    ASSERT_LT(h.randomNumberofApps, 3);
    EXPECT_EQ(h.id, "com.test.a" + std::to_string(h.randomNumberofApps));
    Image& image = *h.PromoImage;
    EXPECT_TRUE(image.enabled());
    EXPECT_EQ(image.sprite, Handler::spriteName(h.randomNumberofApps));
    // Calling install again is how the test reaches the store that this engine already has.
    const SpriteStore::Sprite* sprite = SpriteStore::install(*engine).find(image.sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->image.width, 4);
    EXPECT_EQ(sprite->image.rgba[0], 40 * h.randomNumberofApps);
    ASSERT_TRUE(h.PlayBtn->click());
    // Comparing with a one-element list also proves that a single click runs a single action.
    EXPECT_EQ(device->openedUrls(), std::vector<std::string>{"market://details?id=" + h.id});
    ASSERT_TRUE(h.OkBtn->click());
    EXPECT_EQ(device->openedUrls().size(), 1u) << "OK opens no store";
    EXPECT_FALSE(h.gameObject().activeSelf()) << "OK closes the window";

    // A later set-up in the same run (a scene reload) shows the cache without downloading.
    engine->remove(h.gameObject());
    Handler& again = addWindow(server().url("/d.json"));
    run(again);
    // Hits are cumulative, so a total still at 1 means the second window made no request.
    EXPECT_EQ(server().hits("/d.json"), 1);
    EXPECT_TRUE(again.PromoImage->enabled());
    EXPECT_EQ(snapshot(), files);
}

// Only the version number decides. The server offers four "b" apps under version 1 while two "a"
// apps are cached under version 1, and none of the new contents may get through.
TEST_F(Promo, SameVersionChangesNothingEvenWithOtherContents) {
    const Snapshot cached = cacheCatalogue(2);
    // The caching run has already fetched this picture, so the later check is against this
    // baseline and not against zero.
    const int imageHits = server().hits("/img/a0");
    server().serve("/same.json", descriptor(1, 4, "b"));
    LogCapture log;
    Handler& h = addWindow(server().url("/same.json"));
    run(h);
    EXPECT_EQ(snapshot(), cached);
    EXPECT_EQ(server().hits("/same.json"), 1) << "one refresh per run";
    EXPECT_EQ(server().hits("/img/a0"), imageHits) << "cached pictures are not fetched again";
    EXPECT_TRUE(log.contains(LogLevel::Info, "SelfCrossPromo: Downloaded version is not new."));
    EXPECT_EQ(h._currentDesc->AppsCount, 2);
    EXPECT_TRUE(h.PromoImage->enabled());
}

TEST_F(Promo, HigherVersionWithFewerAppsReplacesPicturesAndDeletesTheRest) {
    // Five cached apps shrink to three: indices 0 to 2 must be overwritten and 3 and 4 deleted,
    // which leaves three pictures and the descriptor, four files.
    cacheCatalogue(5);
    const std::string text = descriptor(2, 3, "b");
    server().serve("/v2.json", text);
    LogCapture log;
    Handler& h = addWindow(server().url("/v2.json"));
    run(h);
    const Snapshot files = snapshot();
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(files.at("SelfCrossPromo.json"), text);
    // The offset of 3 is the one descriptor() applies to the "b" tag, so an old picture left in
    // place would differ here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(files.at(Handler::imageFileName(i)), colourPng(i + 3));
    EXPECT_EQ(files.count(Handler::imageFileName(3)) + files.count(Handler::imageFileName(4)), 0u);
    EXPECT_EQ(h._currentDesc->Version, 2);
    EXPECT_EQ(h.id.rfind("com.test.b", 0), 0u) << "a newly chosen app of the new catalogue";
    EXPECT_TRUE(promoLines(log, LogLevel::Error).empty());
    // One action per button, the newest app's.
    h.PlayBtn->click();
    // The cached catalogue may already have given the button an action before the update arrived.
    // A leftover one would add a second address to this list.
    EXPECT_EQ(device->openedUrls(), std::vector<std::string>{"market://details?id=" + h.id});
}

TEST_F(Promo, FailedFirstDownloadLeavesNothingAndTheNextSetUpTriesAgain) {
    server().serve("/fail.json", "down", 500);
    LogCapture log;
    Handler& h = addWindow(server().url("/fail.json"));
    run(h);
    EXPECT_TRUE(snapshot().empty());
    EXPECT_EQ(promoLines(log, LogLevel::Error),
              std::vector<std::string>{"SelfCrossPromo: WWW error: HTTP status 500"});
    EXPECT_FALSE(h._currentDesc.has_value());
    // There is no startRun() here on purpose: both windows belong to one run. A failed download
    // must not count as the run's update check, or the second window would stay without a
    // catalogue.
    engine->remove(h.gameObject());
    Handler& again = addWindow(server().url("/fail.json"));
    run(again);
    // Two hits for two set-ups, so a failure is not retried within the same set-up either.
    EXPECT_EQ(server().hits("/fail.json"), 2);
}

TEST_F(Promo, UnreadableDescriptorsAreLoggedAndLeaveTheCache) {
    // Valid JSON with a higher version, but with its list under the iOS key. The string must
    // outlive the array below, which holds a pointer into it.
    const std::string iosOnly = descriptor(5, 1, "a", "-iOS");
    // Besides broken JSON, the cases cover an absent list, a version that is text or too large for
    // a 32-bit int, a list that is an object, an app without Id, a title that is a number, and a
    // top level that is an array. Where a version can be read it is above the cached 1, so the
    // version rule cannot be what turns the answer away.
    const char* cases[] = {
        "{not json",
        "",
        R"({"Version":5})",
        R"({"Version":"5","AppsList-Android":[]})",
        R"({"Version":1e12,"AppsList-Android":[]})",
        R"({"Version":5,"AppsList-Android":{}})",
        R"({"Version":5,"AppsList-Android":[{"AppTitle":"x","IconUrl":"http://127.0.0.1/"}]})",
        R"({"Version":5,"AppsList-Android":[{"AppTitle":1,"IconUrl":"u","Id":"i"}]})",
        "[1,2,3]",
        iosOnly.c_str(),
    };
    const Snapshot cached = cacheCatalogue(1);
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Each case needs its own run, because the update check is not repeated within one.
        startRun();
        server().serve("/bad.json", text);
        LogCapture log;
        Handler& h = addWindow(server().url("/bad.json"), false);
        run(h);
        EXPECT_EQ(snapshot(), cached);
        EXPECT_EQ(
            promoLines(log, LogLevel::Error),
            (std::vector<std::string>{"SelfCrossPromo: Json parse error",
                                      "SelfCrossPromo: Error parsing downloaded descriptor file"}));
        EXPECT_EQ(h._currentDesc->Version, 1) << "the cached catalogue stays in use";
    }
}

TEST_F(Promo, WithLogOffOnlyErrorsAreWritten) {
    std::string text = descriptor(1, 2);
    // The new path is not served and answers 404. Both the search text and the count of 7 belong
    // to "/img/a1", so they must change together.
    text.replace(text.find("/img/a1"), 7, "/img/gone");
    server().serve("/d.json", text);
    LogCapture log;
    Handler& h = addWindow(server().url("/d.json"), false);
    run(h);
    EXPECT_TRUE(promoLines(log, LogLevel::Info).empty());
    EXPECT_EQ(promoLines(log, LogLevel::Error),
              (std::vector<std::string>{"SelfCrossPromo: WWW error: HTTP status 404",
                                        "SelfCrossPromo: Failded to load image"}));
    // With no cache to fall back on, a catalogue with a failed picture is still stored and used.
    // When an older catalogue is cached, the same failure rejects the new one, as a later test
    // shows.
    EXPECT_TRUE(snapshot().count(Handler::imageFileName(0)));
    EXPECT_FALSE(snapshot().count(Handler::imageFileName(1))) << "the next image was still tried";
    EXPECT_EQ(h.randomNumberofApps, 0) << "only an app with a picture is shown";
    EXPECT_TRUE(h.PromoImage->enabled());
}

TEST_F(Promo, TheRunningAppItselfIsHiddenButItsButtonsStillWork) {
    std::string text = descriptor(1, 1);
    // 11 is the length of "com.test.a0". The swap makes the only app in the catalogue the one that
    // is running, so there is no other app to choose.
    text.replace(text.find("com.test.a0"), 11, device->packageId());
    server().serve("/self.json", text);
    Handler& h = addWindow(server().url("/self.json"));
    run(h);
    EXPECT_FALSE(h.PromoImage->enabled());
    ASSERT_TRUE(h.PlayBtn->click());
    EXPECT_EQ(device->openedUrls().back(), "market://details?id=" + device->packageId());
}

// A cached descriptor that no longer parses is fetched again in the same set-up, and the
// pictures of whatever catalogue it was are replaced or removed.
TEST_F(Promo, DamagedCacheIsFetchedAgainAndItsPicturesReplaced) {
    cacheCatalogue(3);
    // cacheCatalogue() has already begun the next run, but no window exists yet, so the set-up of
    // the window added below is the first to read the damaged file.
    ASSERT_TRUE(DataFiles(dataDir()).write(Handler::kSettingsFileName, "{broken"));
    // The version is again 1, the same as the one just destroyed. It must be accepted all the
    // same, since the damaged cache has no readable version to compare with.
    const std::string text = descriptor(1, 2, "b");
    server().serve("/d.json", text);
    LogCapture log;
    Handler& h = addWindow(server().url("/d.json"));
    run(h);
    EXPECT_TRUE(log.contains(LogLevel::Error, "SelfCrossPromo: Json parse error"));
    EXPECT_EQ(server().hits("/d.json"), 1);
    const Snapshot files = snapshot();
    EXPECT_EQ(files.size(), 3u) << "the third old picture is gone";
    EXPECT_EQ(files.at(Handler::kSettingsFileName), text);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(files.at(Handler::imageFileName(i)), colourPng(i + 3));
    ASSERT_TRUE(h._currentDesc.has_value());
    EXPECT_TRUE(h.PromoImage->enabled());
    EXPECT_EQ(h.id.rfind("com.test.b", 0), 0u);
}

// The window's picture and link always belong to one app of one catalogue.
TEST_F(Promo, ANewCatalogueWithAFailedPictureLeavesTheOldOneWhole) {
    const Snapshot cached = cacheCatalogue(2);
    std::string text = descriptor(2, 2, "b");
    // Only the second picture fails; the first downloads normally. That makes this a test of
    // all-or-nothing: the good picture must not replace its cached counterpart.
    text.replace(text.find("/img/b1"), 7, "/img/gone");
    server().serve("/v2.json", text);
    LogCapture log;
    Handler& h = addWindow(server().url("/v2.json"), false);
    run(h);
    EXPECT_EQ(snapshot(), cached) << "descriptor and pictures are kept as one";
    EXPECT_TRUE(log.contains(LogLevel::Error, "SelfCrossPromo: Failded to load image"));
    ASSERT_TRUE(h._currentDesc.has_value());
    EXPECT_EQ(h._currentDesc->Version, 1);
    EXPECT_EQ(h.id, "com.test.a" + std::to_string(h.randomNumberofApps));
    const SpriteStore::Sprite* sprite = SpriteStore::install(*engine).find(h.PromoImage->sprite);
    ASSERT_NE(sprite, nullptr);
    // A mix of catalogues would show here: the "b" picture for index 0 has the colour byte 120,
    // the cached one 0.
    EXPECT_EQ(sprite->image.rgba[0], 40 * h.randomNumberofApps) << "the chosen app's own picture";
    h.PlayBtn->click();
    EXPECT_EQ(device->openedUrls(), std::vector<std::string>{"market://details?id=" + h.id});

    // The next run, with the picture back, takes the new catalogue whole.
    startRun();
    // The address that failed now serves colour 4, which is what index 1 of a "b" catalogue would
    // have (1 + 3).
    server().serve("/img/gone", colourPng(4));
    Handler& next = addWindow(server().url("/v2.json"), false);
    run(next);
    EXPECT_EQ(next._currentDesc->Version, 2);
    EXPECT_EQ(snapshot().at(Handler::kSettingsFileName), text);
    EXPECT_EQ(snapshot().at(Handler::imageFileName(1)), colourPng(4));
    EXPECT_EQ(next.id.rfind("com.test.b", 0), 0u);
}

// What a run killed mid-update leaves: the temporaries of unfinished writes and staged pictures
// go; a staged descriptor means the update was committed, and it is finished.
TEST_F(Promo, LeftoversOfAnInterruptedRunAreTidiedAtStart) {
    cacheCatalogue(3);
    const std::string v2 = descriptor(2, 2, "b");
    {
        DataFiles files(dataDir());
        // Stands for a write that was cut off before its temporary file took the final name.
        std::ofstream(fs::path(dataDir()) / ".SelfCrossPromoImage0.png.tmp999999999-4") << "part";
        // Index 5 lies outside the two apps of the staged catalogue, so this picture has no place
        // to go and must be deleted, not moved.
        ASSERT_TRUE(files.write(Handler::stagedImageName(5), colourPng(5)));
        ASSERT_TRUE(files.write(Handler::kStagedDescriptorName, v2));
        ASSERT_TRUE(files.write(Handler::stagedImageName(1), colourPng(4)));
        // Picture 1 is already in place while picture 0, written next, is still staged. This is an
        // update stopped between two moves, and finishing it must cope with both states.
        ASSERT_TRUE(files.rename(Handler::stagedImageName(1), Handler::imageFileName(1)));
        ASSERT_TRUE(files.write(Handler::stagedImageName(0), colourPng(3)));
    }
    // Nothing is served at this address, so the version 2 found below can only have come from the
    // staged files on disk.
    Handler& h = addWindow(server().url("/none.json"), false);
    run(h);
    const Snapshot files = snapshot();
    // The descriptor and two pictures: the third picture of the old catalogue has to go as well
    // when the update is finished.
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(Handler::kSettingsFileName), v2);
    EXPECT_EQ(files.at(Handler::imageFileName(0)), colourPng(3));
    EXPECT_EQ(files.at(Handler::imageFileName(1)), colourPng(4));
    EXPECT_EQ(h._currentDesc->Version, 2);

    // A staged descriptor that is damaged is dropped; the cached catalogue stays.
    startRun();
    ASSERT_TRUE(DataFiles(dataDir()).write(Handler::kStagedDescriptorName, "{cut"));
    Handler& again = addWindow(server().url("/none.json"), false);
    run(again);
    EXPECT_EQ(snapshot(), files);
    EXPECT_EQ(again._currentDesc->Version, 2);
}

// Hostile descriptor answers, with a catalogue cached: each ends within its time-out plus a
// second and leaves the cache byte for byte.
TEST_F(Promo, HostileDescriptorAnswersEndInTimeAndLeaveTheCache) {
    Route trickle{Kind::Trickle};
    // The pauses are shorter than the one-second limit, so a limit on silence alone would not end
    // this answer; the limit on the total time has to.
    trickle.interval = std::chrono::milliseconds(300);
    server().route("/stall.json", Route{Kind::Stall});
    server().route("/trickle.json", trickle);
    server().route("/endless.json", Route{Kind::Endless});
    Route loop{Kind::Redirect};
    // The route redirects to itself, so only a cap on the number of redirects ends it before the
    // time-out. The check of at most 4 hits below pins that cap.
    loop.location = server().url("/loop.json");
    server().route("/loop.json", loop);
    Route toFile{Kind::Redirect};
    // The target is a readable descriptor of the cached version. If the redirect were followed
    // there would be no WWW error at all, so the error expected below shows that a web answer
    // cannot lead to a local file.
    toFile.location = "file://" + dataDir() + "/SelfCrossPromo.json";
    server().route("/tofile.json", toFile);
    server().serve("/500.json", "{}", 500);
    // Leading spaces are legal in JSON and version 9 is newer, so the size limit is the only
    // reason to refuse this answer.
    server().serve("/huge.json", std::string(100 * 1024, ' ') + descriptor(9, 1));

    const Snapshot cached = cacheCatalogue(1);
    for (const char* path : {"/stall.json", "/trickle.json", "/endless.json", "/loop.json",
                             "/tofile.json", "/500.json", "/huge.json"}) {
        SCOPED_TRACE(path);
        startRun();
        LogCapture log;
        Handler& h = addWindow(server().url(path), false);
        const double seconds = run(h);
        EXPECT_LT(seconds, kTimeout + 1.0);
        EXPECT_EQ(snapshot(), cached);
        const auto errors = promoLines(log, LogLevel::Error);
        // Exactly one error per case: the download fails as a whole and nothing is passed on to
        // the parser, which would log lines of its own.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("SelfCrossPromo: WWW error: ", 0), 0u) << errors[0];
        EXPECT_LE(server().hits("/loop.json"), 4);
    }
}

// Hostile pictures in a newer catalogue: the cached catalogue stays, descriptor and picture.
TEST_F(Promo, HostilePicturesKeepTheCachedOne) {
    const Snapshot cached = cacheCatalogue(1);
    const std::string good = colourPng(0);
    server().serve("/p/truncated", good.substr(0, good.size() / 2));
    // A few bytes whose header claims a million pixels each way. The byte limit cannot catch this;
    // at four bytes a pixel, decoding it would need about 4 TB, so it has to be refused by its
    // dimensions.
    server().serve("/p/huge", pngHeaderOnly(1000000, 1000000));
    server().serve("/p/text", "<html>not a picture</html>");
    server().route("/p/stall", Route{Kind::Stall});
    server().route("/p/endless", Route{Kind::Endless});
    // The list covers broken or oversized pictures, answers that do not end, an unserved path,
    // path climbing, local files named in several ways, and an unreachable port with shell
    // characters. The addresses are pasted into the JSON without escaping, so an entry must not
    // contain a quote or a backslash.
    const std::string urls[] = {
        server().url("/p/truncated"),
        server().url("/p/huge"),
        server().url("/p/text"),
        server().url("/p/stall"),
        server().url("/p/endless"),
        server().url("/p/missing"),
        server().url("/../../../../etc/passwd"),
        "file:///etc/passwd",
        "file://" + dataDir() + "/SelfCrossPromo.json",
        "/etc/passwd",
        "../SelfCrossPromoImage0.png",
        "SelfCrossPromoImage0.png",  // a plain name is read next to the descriptor: a 404 here
        "http://127.0.0.1:1/$(touch pwned);`id`",
    };
    // Every descriptor is newer than the cached version 1, so the picture is always tried and its
    // failure is what keeps the old catalogue.
    int version = 2;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        startRun();
        const std::string text = R"({"Version":)" + std::to_string(version++) +
                                 R"(,"AppsList-Android":[{"AppTitle":"x","IconUrl":")" + url +
                                 R"(","Id":"com.test.x"}]})";
        server().serve("/v.json", text);
        LogCapture log;
        Handler& h = addWindow(server().url("/v.json"), false);
        const double seconds = run(h);
        EXPECT_LT(seconds, kTimeout + 1.0);
        EXPECT_EQ(snapshot(), cached);
        EXPECT_EQ(h._currentDesc->Version, 1);
        EXPECT_EQ(h.id, "com.test.a0");
        EXPECT_TRUE(log.contains(LogLevel::Error, "SelfCrossPromo: Failded to load image"));
    }
}

TEST_F(Promo, HostileIdentifiersNeverBecomePathsOrCommands) {
    const std::vector<std::string> ids = {"../../../etc/passwd", "/tmp/absolute",
                                          "a;rm -rf ~;$(touch pwned)`id`|&>x", "..",
                                          "com.ok.app?x=1&id=2#frag"};
    std::string apps;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        server().serve("/img/" + std::to_string(i), colourPng(1));
        std::string escaped;
        // Only quotes and backslashes are escaped, which is enough for the identifiers above. One
        // with control characters would need more to stay valid JSON.
        for (char c : ids[i])
            escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        apps += std::string(i ? "," : "") + R"({"AppTitle":"../../x","IconUrl":")" +
                server().url("/img/" + std::to_string(i)) + R"(","Id":")" + escaped + R"("})";
    }
    server().serve("/ids.json", R"({"Version":1,"AppsList-Android":[)" + apps + "]}");
    Handler& h = addWindow(server().url("/ids.json"), false);
    run(h);
    EXPECT_EQ(snapshot().size(), ids.size() + 1) << "only the fixed file names";
    for (const std::string& id : ids) {
        // The window shows just one app drawn at random, so the action is fetched and run directly
        // for each identifier instead of clicking Play.
        h.getBtnAction(id)();
        const std::string url = device->openedUrls().back();
        const std::string query = url.substr(std::string("market://details?id=").size());
        EXPECT_EQ(query, Device::urlEncode(id));
        // Checked apart from urlEncode, so a fault in that function could not hide itself by
        // appearing on both sides of the comparison above. Dots and percent signs are allowed to
        // remain.
        EXPECT_EQ(query.find_first_of("/;$`|&> ?#="), std::string::npos) << query;
    }
    // A relative path, so this looks in the working directory of the test, where a shell running
    // the embedded touch command would have left the file.
    EXPECT_FALSE(fs::exists("pwned"));
}

// Takes the catalogue from file addresses, so it needs no server and its test is not skipped on
// the web build.
class PromoBundled : public Promo {
protected:
    bool needsServer() const override { return false; }
};

TEST_F(PromoBundled, TheBundledCatalogueLoadsFromItsFileAddress) {
    const std::string content = std::string(JB_SOURCE_DIR) + "/content/";
    auto* config = &engine->emplaceExtension<game::SelfCrossPromoConfig>();
    // The window below is given an empty address, which makes the handler use this default. It
    // must be set before run(), when the address is read.
    config->defaultConfigFileUrl = game::fileUrl(content + game::kBundledPromoCatalogue);
    LogCapture log;
    Handler& h = addWindow("");
    run(h);
    EXPECT_TRUE(promoLines(log, LogLevel::Error).empty());
    ASSERT_TRUE(h._currentDesc.has_value());
    ASSERT_GE(h._currentDesc->AppsCount, 3);
    const Snapshot files = snapshot();
    for (int i = 0; i < h._currentDesc->AppsCount; ++i) {
        // The bundled catalogue names its pictures by plain file name, resolved next to the
        // descriptor in promo/. The stored copies must match those files byte for byte.
        std::ifstream in(content + "promo/" + h._currentDesc->Items[i].IconUrl, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(files.at(Handler::imageFileName(i)), bytes.str());
    }
    EXPECT_TRUE(h.PromoImage->enabled());
    EXPECT_EQ(h.id.rfind("com.jawbreak.", 0), 0u);
}

// Calls the parser directly, without an engine or files. The iOS list comes first in the text and
// unknown keys appear at both levels, so neither position nor extra fields may affect the result.
TEST(PromoParse, ReadsTheAndroidListInOrder) {
    const auto desc = Handler::parseResponse(
        R"({"Version":7,"Other":true,"AppsList-iOS":[{"AppTitle":"i","IconUrl":"u","Id":"ios"}],
            "AppsList-Android":[{"AppTitle":"A","IconUrl":"http://h/a.png","Id":"com.a","More":1},
                                {"AppTitle":"B","IconUrl":"http://h/b.png","Id":"com.b"}]})");
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(desc->Version, 7);
    EXPECT_EQ(desc->AppsCount, 2);
    ASSERT_EQ(desc->Items.size(), 2u);
    EXPECT_EQ(desc->Items[0].AppTitle, "A");
    EXPECT_EQ(desc->Items[0].IconUrl, "http://h/a.png");
    EXPECT_EQ(desc->Items[1].Id, "com.b");
    // An empty list and a negative version are both valid, unlike an absent list, which counts as
    // a parse error.
    const auto empty = Handler::parseResponse(R"({"Version":-3,"AppsList-Android":[]})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->Version, -3);
    EXPECT_EQ(empty->AppsCount, 0);
}

}  // namespace
}  // namespace jb::test
