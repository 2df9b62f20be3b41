/*
 * Drives the simulated ad networks through the SDK interfaces a game would call and checks what
 * they report back. Every test builds a SimFixture, which installs SimulatedAds into a fresh
 * Engine from key/value settings. Time then moves when run() ticks the engine, while in scripted
 * mode the test itself settles loads and shows through calls such as makeReady, finish and skip.
 * Results land in local vectors through callbacks, or, for AppLovin, as strings sent to an
 * EventSink. Those strings reach the fixture through the global gEvents, so just one fixture may
 * be alive at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/Settings.h"
#include "engine/services/SimulatedAds.h"

namespace jb {
namespace {

// Seconds per tick. Waits in the tests are built from this step: run(0.04f) is two ticks and
// run(0.5f) is 25.
constexpr float kFrame = 0.02f;
using Kv = std::vector<std::pair<std::string, std::string>>;

// Receives AppLovin events by object name, as the game's listener does.
std::vector<std::string>* gEvents = nullptr;
class EventSink : public Component {
public:
    void onAppLovinEventReceived(const std::string& ev) {
        if (gEvents != nullptr) gEvents->push_back(ev);
    }
    static void describe(TypeBuilder<EventSink>& t) {
        t.name("SimAdsEventSink")
            .op("onAppLovinEventReceived", &EventSink::onAppLovinEventReceived);
    }
};

struct SimFixture {
    Engine engine;
    SimulatedAds* sim = nullptr;
    std::vector<std::string> events;

    explicit SimFixture(Kv settings = {}) {
        Settings s;
        for (auto& [k, v] : settings) s.set(k, v);
        sim = &SimulatedAds::install(engine, s);
        gEvents = &events;
        // The AppLovin test passes this same object name to setUnityAdListener; if the two differ,
        // its events no longer reach the sink.
        GameObject& o = engine.createObject("Listener");
        o.addComponent<EventSink>();
    }
    // This body runs before the members are destroyed, and events is destroyed before engine.
    // Clearing the pointer here keeps an event raised during engine teardown from being pushed
    // into a dead vector.
    ~SimFixture() { gEvents = nullptr; }
    AdNetworks& ads() { return adNetworks(engine); }
    void run(float seconds) {
        // The small margin absorbs float rounding in the running sum: without it a t that ends
        // just under the target would add one tick too many.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.tick(kFrame);
    }
};

// Load outcome by fill rate and failure mode, through AdMob's listener.
TEST(SimulatedAds, LoadsFinishAfterTheDelayWithTheConfiguredOutcome) {
    struct Case {
        const char* fill;
        const char* failure;
        std::string expected;
    };
    // Fill rates of 1 and 0 leave nothing to chance. The third case has full fill and still fails,
    // so the failure mode outranks the fill rate.
    for (const Case& c : {Case{"1", "none", "loaded"}, Case{"0", "none", "failed:No fill"},
                          Case{"1", "load", "failed:Simulated load failure"}}) {
        SCOPED_TRACE(std::string(c.fill) + "/" + c.failure);
        SimFixture f(Kv{{"ads.admob.fill_rate", c.fill},
                        {"ads.admob.failure", c.failure},
                        {"ads.admob.load_delay", "0.5"}});
        AdMobSdk& admob = f.ads().admob();
        std::vector<std::string> heard;
        const AdMobHandle h = admob.createInterstitial("unit");
        AdMobListener l;
        l.loaded = [&] { heard.push_back("loaded"); };
        l.failedToLoad = [&](const std::string& m) { heard.push_back("failed:" + m); };
        admob.setListener(h, l);
        admob.load(h, {});
        // 0.4 s is short of the 0.5 s delay, so nothing may be heard yet; the 0.2 s below brings
        // the total to 0.6 s.
        f.run(0.4f);
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(admob.isLoaded(h));
        f.run(0.2f);
        // Comparing the whole vector also proves that the listener was called exactly once.
        ASSERT_EQ(heard, std::vector<std::string>{c.expected});
        EXPECT_EQ(admob.isLoaded(h), c.expected == "loaded");
    }
}

TEST(SimulatedAds, ShownAdFinishesOnItsOwnAndCanBeSkippedAfterTheCloseDelay) {
    SimFixture f(
        Kv{{"ads.unityads.load_delay", "0"}, {"ads.show_seconds", "2"}, {"ads.close_after", "1"}});
    UnityAdsSdk& unity = f.ads().unityAds();
    unity.initialize("game", false);
    f.run(0.04f);
    ASSERT_TRUE(unity.isReady("rewardedVideo"));
    std::vector<AdShowResult> results;
    unity.show("rewardedVideo", [&](AdShowResult r) { results.push_back(r); });
    // The ad is on screen as soon as show() returns, with no tick in between; only its result
    // waits for the frame loop.
    ASSERT_TRUE(f.sim->current().has_value());
    EXPECT_EQ(f.sim->current()->network, AdNetworkId::UnityAds);
    EXPECT_EQ(f.sim->current()->kind, AdKind::Rewarded);
    // A second full-screen ad is refused while one is on screen.
    std::vector<AdShowResult> second;
    // Readiness is asserted first so that the failure below comes from the occupied screen and not
    // from a missing ad.
    ASSERT_TRUE(unity.isReady());
    unity.show({}, [&](AdShowResult r) { second.push_back(r); });
    f.run(0.5f);
    EXPECT_EQ(second, std::vector<AdShowResult>{AdShowResult::Failed});
    EXPECT_FALSE(f.sim->closeCurrent());  // before close_after
    // The ad has now been up for 0.5 + 0.6 = 1.1 s, past the close_after of 1 s but short of the 2
    // s at which it would end by itself.
    f.run(0.6f);
    ASSERT_TRUE(f.sim->closeCurrent());
    f.run(0.04f);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Skipped});

    // Reloaded after the show; this time it plays to its end.
    f.run(0.04f);
    ASSERT_TRUE(unity.isReady("rewardedVideo"));
    unity.show("rewardedVideo", [&](AdShowResult r) { results.push_back(r); });
    // 1.9 s is just under show_seconds, so the Skipped result of the first show is still the only
    // one. The next 0.2 s crosses the 2 s mark.
    f.run(1.9f);
    EXPECT_EQ(results.size(), 1u);
    f.run(0.2f);
    EXPECT_EQ(results.back(), AdShowResult::Finished);
    EXPECT_FALSE(f.sim->current().has_value());
}

TEST(SimulatedAds, ShowFailureModeReportsFailedAndShowsNothing) {
    SimFixture f(Kv{{"ads.unityads.load_delay", "0"}, {"ads.unityads.failure", "show"}});
    UnityAdsSdk& unity = f.ads().unityAds();
    unity.initialize("game", false);
    f.run(0.04f);
    std::vector<AdShowResult> results;
    unity.show({}, [&](AdShowResult r) { results.push_back(r); });
    EXPECT_FALSE(f.sim->current().has_value());
    EXPECT_TRUE(results.empty());  // delivered from the frame loop, not inside show()
    f.run(0.04f);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Failed});
}

TEST(SimulatedAds, ScriptedModeWaitsForTheScriptAndSendsAppLovinEventsByName) {
    SimFixture f(Kv{{"ads.mode", "scripted"}});
    AppLovinSdk& lovin = f.ads().appLovin();
    lovin.setUnityAdListener("Listener");
    lovin.loadRewardedInterstitial();
    lovin.preloadInterstitial();
    // Ten seconds of frames settle no load in scripted mode; makeReady does that and returns how
    // many waiting loads it completed, here the rewarded ad and the interstitial.
    f.run(10);
    EXPECT_FALSE(lovin.isIncentInterstitialReady());
    EXPECT_EQ(f.sim->makeReady(AdNetworkId::AppLovin), 2);
    ASSERT_TRUE(lovin.isIncentInterstitialReady());
    lovin.showRewardedInterstitial();
    // A shown ad does not time out in scripted mode either, so it is still current after ten more
    // seconds.
    f.run(10);
    ASSERT_TRUE(f.sim->current().has_value());
    EXPECT_TRUE(f.sim->finish());
    // The first finish() cleared the screen, so a second one has nothing to end and returns false.
    EXPECT_FALSE(f.sim->finish());
    lovin.showInterstitial();
    EXPECT_TRUE(f.sim->skip());
    lovin.loadRewardedInterstitial();
    EXPECT_EQ(f.sim->failLoads(AdNetworkId::AppLovin), 1);
    // Lets events still waiting for a frame go out before the full sequence is compared. The order
    // matters: finish() yields the reward before VIDEOSTOPPED, while skip() yields only
    // HIDDENINTER.
    f.run(0.04f);
    EXPECT_EQ(f.events, (std::vector<std::string>{"LOADEDREWARDED", "LOADEDINTER", "VIDEOBEGAN",
                                                  "REWARDAPPROVEDINFO|10|Coins", "VIDEOSTOPPED",
                                                  "DISPLAYEDINTER", "HIDDENINTER", "LOADFAILED"}));
}

TEST(SimulatedAds, ChartboostCachesPerLocation) {
    SimFixture f(Kv{{"ads.mode", "scripted"}});
    ChartboostSdk& cb = f.ads().chartboost();
    cb.cacheInterstitial("GameLoopEnd");
    EXPECT_EQ(f.sim->makeReady(AdNetworkId::Chartboost), 1);
    EXPECT_TRUE(cb.hasInterstitial("GameLoopEnd"));
    EXPECT_FALSE(cb.hasInterstitial("Static"));
    // Showing a location that was never cached puts nothing on screen, and the shownCount of 1 at
    // the end confirms that it is not counted as a show.
    cb.showInterstitial("Static");
    EXPECT_FALSE(f.sim->current().has_value());
    cb.showInterstitial("GameLoopEnd");
    ASSERT_TRUE(f.sim->current().has_value());
    EXPECT_EQ(f.sim->current()->placement, "GameLoopEnd");
    EXPECT_EQ(f.sim->shownCount(AdNetworkId::Chartboost), 1);
}

TEST(SimulatedAds, BannersShowOnceLoadedUntilHiddenOrDestroyed) {
    SimFixture f(Kv{{"ads.mode", "scripted"}});
    AdMobSdk& admob = f.ads().admob();
    const AdMobHandle b = admob.createBanner("banner", AdMobSize::SmartBanner, AdMobPosition::Top);
    admob.load(b, {});
    EXPECT_TRUE(f.sim->banners().empty());
    // Completing the load is enough to display the banner: no show() call and no tick is needed.
    // After hide(), show() brings it back without another load.
    f.sim->makeReady(AdNetworkId::AdMob);
    ASSERT_EQ(f.sim->banners().size(), 1u);
    EXPECT_EQ(f.sim->banners()[0].position, static_cast<int>(AdMobPosition::Top));
    admob.hide(b);
    EXPECT_TRUE(f.sim->banners().empty());
    admob.show(b);
    EXPECT_EQ(f.sim->banners().size(), 1u);
    admob.destroy(b);
    EXPECT_TRUE(f.sim->banners().empty());
    // The AppLovin banner appears at once, without a load or makeReady, even in scripted mode.
    f.ads().appLovin().showBannerBottomCenter();
    ASSERT_EQ(f.sim->banners().size(), 1u);
    EXPECT_EQ(f.sim->banners()[0].network, AdNetworkId::AppLovin);
    f.ads().appLovin().hideBanner();
    EXPECT_TRUE(f.sim->banners().empty());
}

TEST(SimulatedAds, BadSettingsAreLoggedAndKeepTheDefaults) {
    // Must exist before the fixture, because the settings are read and the errors logged while the
    // fixture is being built.
    LogCapture logs;
    SimFixture f(Kv{{"ads.mode", "live"},
                    {"ads.admob.fill_rate", "1.5"},
                    {"ads.chartboost.load_delay", "soon"},
                    {"ads.applovin.failure", "sometimes"}});
    EXPECT_EQ(f.sim->mode(), AdMode::Simulated);
    // A rate of 1.5 clamped to the top of the range would also read 1.0, so it is the count of
    // four errors below that shows the value was refused.
    EXPECT_EQ(f.sim->config(AdNetworkId::AdMob).fillRate, 1.0f);
    EXPECT_EQ(f.sim->config(AdNetworkId::Chartboost).loadDelay, 1.0f);
    EXPECT_EQ(f.sim->config(AdNetworkId::AppLovin).failure, AdFailure::None);
    int errors = 0;
    for (const LogLine& l : logs.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 4);
}

}  // namespace
}  // namespace jb
