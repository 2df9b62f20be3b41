/*
 * Checks that the ad adapters turn configuration, button presses and network events into the right
 * ad calls, rewards and sound volume. AdsTestApp supplies an engine with simulated ad networks: a
 * test makes an ad ready, shows it and ends it, then runs frames so that the resulting events
 * arrive. RecordingAds notes the calls made to the networks in a journal, and take() returns the
 * entries and empties it, so each expectation covers just the steps since the last one. A recorder
 * sees calls only from the moment it is created, so where it is built decides whether start-up
 * calls show up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/RewardLedger.h"
#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsIds_Jelk.h"
#include "game/ads/AppController_Jelk.h"
#include "game/ads/Lovin_Jelk.h"
#include "game/ads/ShowAds_Jelk.h"
#include "tests/game/ads/AdsTestApp.h"
#include "tests/game/ads/RecordingAds.h"

namespace jb::game::testing {
namespace {

using Lines = std::vector<std::string>;

// Priorities are taken as they come, repeated values included: three of them are 3 here.
// AdPriority4 is absent from the text and ends up as its own index, 4.
TEST(AdsIds_Jelk, RemoteConfigWithAndWithoutANetwork) {
    RemoteSettings remote;
    ASSERT_TRUE(remote.loadText(R"({"AdPriority0": 3, "AdPriority1": 7, "AdPriority2": 3,
                                    "AdPriority3": 3, "AdsOn": true, "BannerView": true})",
                                "test"));
    AdsState s;
    AdsIds_Jelk::readRemoteConfig(s, remote, true);
    EXPECT_EQ((std::vector<int>{s.AdPriority0, s.AdPriority1, s.AdPriority2, s.AdPriority3,
                                s.AdPriority4}),
              (std::vector<int>{3, 7, 3, 3, 4}));
    EXPECT_FALSE(s.CB_Promotion);  // missing "CB_promotion"
    EXPECT_TRUE(s.AdsOn);
    EXPECT_TRUE(s.BannerView);

    // Offline later in the same run: fixed order, Chartboost off, the switches stay.
    s.CB_Promotion = true;
    AdsIds_Jelk::readRemoteConfig(s, remote, false);
    EXPECT_EQ((std::vector<int>{s.AdPriority0, s.AdPriority1, s.AdPriority2, s.AdPriority3,
                                s.AdPriority4}),
              (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(s.CB_Promotion);
    EXPECT_TRUE(s.AdsOn);
    EXPECT_TRUE(s.BannerView);

    // A first start offline leaves interstitials and the banner off.
    AdsState fresh;
    // The same offline call on an untouched state shows that the switches kept above came from the
    // earlier online read: an offline read does not turn them on.
    AdsIds_Jelk::readRemoteConfig(fresh, remote, false);
    EXPECT_FALSE(fresh.AdsOn);
    EXPECT_FALSE(fresh.BannerView);
}

// Follows the identifiers from the component's fields into the shared state and on to the
// networks. The configuration runs as soon as the object is activated, whereas the AdMob adapter
// acts in the first frame.
TEST(AdsIds_Jelk, SetUpHandsTheIdentifiersToTheAdaptersAndStartsUnityAds) {
    AdsTestApp f;
    GameObject& o = f.engine().createObject("Ads");
    // The object is inactive while its fields are filled in; were it active, the configuration
    // could run before the identifiers are there.
    o.setActive(false);
    auto& ids = o.addComponent<AdsIds_Jelk>();
    ids.adMobBanner = "banner-unit";
    ids.adMobInterstitial = "inter-unit";
    ids.adAppId = "app";
    ids.applovinSdkKey = "key";
    ids.bannerPosition = BannerPosition::TopRight;
    ids.bannerSize = BannerSize::Leaderboard;
    o.addComponent<AdMob_Jelk>();
    o.setActive(true);
    EXPECT_EQ(f.state().interstitialID, "inter-unit");
    EXPECT_FALSE(f.state().BannerView);  // the bundled remote values
    // The switch has to be turned on between activation, which has just read it as off, and the
    // first frame, in which the adapter creates the banner. Set after f.frames(1), it would come
    // too late for the checks below.
    f.state().BannerView = true;
    EXPECT_EQ(f.state().sdkKey, "key");
    f.frames(1);
    // The AdMob adapter started after the configuration: banner at the mapped position.
    EXPECT_EQ(f.state().adPosition, AdMobPosition::TopRight);
    EXPECT_EQ(f.state().adSize, AdMobSize::Leaderboard);
    EXPECT_NE(f.state().bannerView, 0u);
    EXPECT_NE(f.state().interstitial, 0u);
    f.sim().makeReady(AdNetworkId::AdMob);
    f.sim().makeReady(AdNetworkId::UnityAds, "video");
    // This test never initializes Unity Ads itself, so a ready answer also shows that the
    // configuration did so.
    EXPECT_TRUE(f.ads().unityAds().isReady());
    ASSERT_EQ(f.sim().banners().size(), 1u);
    EXPECT_EQ(f.sim().banners()[0].position, static_cast<int>(AdMobPosition::TopRight));
    // The AdMob object lives on across scene loads.
    f.loadEmptyScene();
    // Comparing addresses proves that the same object survived, not that a new one with the same
    // name took its place.
    EXPECT_EQ(f.engine().find("Ads"), &o);
}

// Walks one interstitial through not ready, loaded, shown, closed and failed, checking the calls
// and the logged handler message at each stage.
TEST(AdMob_Jelk, InterstitialReadinessRequestsAgainAndHandlersLog) {
    LogCapture logs;
    AdsTestApp f;
    RecordingAds rec(f.ads());
    // Asking is not a plain query: when no interstitial is ready, the call also creates one and
    // starts loading it. Once one is loaded, the same question only reads the state, as the second
    // journal check shows.
    EXPECT_FALSE(AdMob_Jelk::IsInterstitialReady(f.engine()));
    EXPECT_EQ(rec.journal.take(), (Lines{"admob.createInterstitial", "admob.load"}));
    f.sim().makeReady(AdNetworkId::AdMob);
    // Network events are handed over when a frame runs, so the handler's log line is looked for
    // after this call.
    f.frames(1);
    EXPECT_TRUE(logs.contains("HandleInterstitialLoaded event received."));
    EXPECT_TRUE(AdMob_Jelk::IsInterstitialReady(f.engine()));
    EXPECT_EQ(rec.journal.take(), (Lines{"admob.isLoaded"}));
    AdMob_Jelk::ShowInterstitial(f.engine());
    // The next interstitial is requested straight after the show call, without waiting for the
    // current one to close. Closing then makes a further request.
    EXPECT_EQ(rec.journal.take(), (Lines{"admob.show", "admob.createInterstitial", "admob.load"}));
    f.frames(1);
    EXPECT_TRUE(logs.contains("HandleInterstitialOpened event received"));
    f.sim().finish();
    f.frames(1);
    // Closing asks for yet another one, then logs.
    EXPECT_EQ(rec.journal.take(), (Lines{"admob.createInterstitial", "admob.load"}));
    EXPECT_TRUE(logs.contains("HandleInterstitialClosed event received"));
    f.sim().failLoads(AdNetworkId::AdMob);
    f.frames(1);
    EXPECT_TRUE(logs.contains(
        "HandleInterstitialFailedToLoad event received with message: Simulated load failure"));
}

// The AppLovin listener's event table.
struct LovinFixture : AdsTestApp {
    Lovin_Jelk* lovin = nullptr;
    std::unique_ptr<RecordingAds> rec;

    LovinFixture() {
        lovin = &engine().createObject("AppLovinListener").addComponent<Lovin_Jelk>();
        frames(1);
        // Created after the first frame, so the listener's own start-up calls stay out of the
        // journal and the event tests begin with an empty one.
        rec = std::make_unique<RecordingAds>(ads());
        appState().globalConstant.watchVideo = 0;
    }
    float volume() { return engine().extension<AudioSystem>()->masterVolume(); }
};

TEST(Lovin_Jelk, StartsTheSdkAndRegistersItsObjectForEvents) {
    AdsTestApp f;
    // Here the recorder must exist before the component starts, because the start-up calls are
    // what this test checks.
    RecordingAds rec(f.ads());
    GameObject& o = f.engine().createObject("AppLovinListener");
    o.addComponent<Lovin_Jelk>();
    f.frames(1);
    EXPECT_EQ(rec.journal.take(),
              (Lines{"applovin.initialize", "applovin.loadRewarded", "applovin.preload"}));
    f.loadEmptyScene();
    ASSERT_EQ(f.engine().find("AppLovinListener"), &o);
    // Events reach the object by its name.
    f.appState().globalConstant.watchVideo = 0;
    f.sim().makeReady(AdNetworkId::AppLovin);
    // The ad is shown through the network directly and the test never calls the listener. The gold
    // can therefore arrive only if the event finds the object, which has also lived through a
    // scene load.
    f.ads().appLovin().showRewardedInterstitial();
    f.sim().finish();
    f.frames(2);
    EXPECT_EQ(f.appState().gameData.GetGold(), 50);
}

// Sends one raw event string per case to a fresh listener and checks gold, network calls, volume
// and flags together, so an unwanted side effect shows up as well.
TEST(Lovin_Jelk, EventTable) {
    struct Case {
        std::string ev;
        int gold;
        Lines calls;
        float volume;
    };
    // The current volume starts at 0.5 and the saved one is 0.3, so 0.5 in the last column means
    // untouched, 0.3 given back and 0 muted. A reward needs three parts and a numeric amount, but
    // pays 50 whatever that amount is: both 10 and 2.5 give 50. The reward marker may stand
    // anywhere in the text, while "DISPLAYEDINTER " with a trailing space matches nothing.
    const std::vector<Case> cases = {
        // Without an ad start seen, the end of an ad gives back the saved volume.
        {"REWARDAPPROVEDINFO|10|Coins", 50, {"applovin.loadRewarded"}, 0.3f},
        {"xxREWARDAPPROVEDINFO|2.5|Gold", 50, {"applovin.loadRewarded"}, 0.3f},
        {"REWARDAPPROVEDINFO", 0, {}, 0.5f},
        {"REWARDAPPROVEDINFO|10", 0, {}, 0.5f},
        {"REWARDAPPROVEDINFO|ten|Coins", 0, {}, 0.5f},
        {"DISPLAYEDINTER", 0, {"applovin.preload"}, 0},
        {"VIDEOBEGAN", 0, {"applovin.preload"}, 0},
        {"HIDDENINTER", 0, {}, 0.3f},
        {"VIDEOSTOPPED", 0, {}, 0.3f},
        {"LOADFAILED", 0, {"applovin.loadRewarded"}, 0.5f},
        {"DISPLAYEDINTER ", 0, {}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ev);
        // Gold, volume and the flags live in the app, so each case needs a new one to keep results
        // from leaking into the next.
        LovinFixture f;
        f.appState().gameData.SetVolum(0.3f);
        f.engine().extension<AudioSystem>()->setMasterVolume(0.5f);
        // The flag starts at the opposite of what the checks below expect, so they pass only if
        // the event really changed it. It becomes false when an ad starts and true when one ends.
        f.state().adShowing = c.ev == "DISPLAYEDINTER" || c.ev == "VIDEOBEGAN";
        f.lovin->onAppLovinEventReceived(c.ev);
        EXPECT_EQ(f.appState().gameData.GetGold(), c.gold);
        EXPECT_EQ(f.rec->journal.take(), c.calls);
        EXPECT_FLOAT_EQ(f.volume(), c.volume);
        if (c.ev == "DISPLAYEDINTER" || c.ev == "VIDEOBEGAN") {
            EXPECT_FALSE(f.state().adShowing);
        }
        if (c.ev == "HIDDENINTER" || c.ev == "VIDEOSTOPPED") {
            EXPECT_TRUE(f.state().adShowing);
        }
        // The stored note depends only on the marker being present. A malformed reward such as
        // "REWARDAPPROVEDINFO|10" pays nothing and still leaves it.
        const bool rewardEvent = c.ev.find("REWARDAPPROVEDINFO") != std::string::npos;
        EXPECT_EQ(f.appState().gameData.store().getString("a", ""),
                  rewardEvent ? "rewarded ad is called" : "");
    }
}

// An ad mutes the game while it plays and then gives back what the player had: a mute stays a
// mute, a paused game stays silent, and a reward in the middle of an ad does the same.
TEST(Lovin_Jelk, AnAdGivesBackThePlayersVolume) {
    struct Case {
        float saved, before;
        std::vector<std::string> events;
        float after;
    };
    // The saved setting and the volume before the ad differ on purpose in the last three rows: the
    // result must be the earlier volume, 0.6 or 0, and not the saved 0.8. The last row has no
    // closing event, so there the reward alone brings the sound back.
    const Case cases[] = {
        {0, 0, {"DISPLAYEDINTER", "HIDDENINTER"}, 0},
        {0, 0, {"VIDEOBEGAN", "REWARDAPPROVEDINFO|10|Coins", "VIDEOSTOPPED"}, 0},
        {0.8f, 0, {"DISPLAYEDINTER", "DISPLAYEDINTER", "HIDDENINTER"}, 0},  // paused game
        {0.8f, 0.6f, {"VIDEOBEGAN", "VIDEOSTOPPED"}, 0.6f},
        {0.8f, 0.6f, {"VIDEOBEGAN", "REWARDAPPROVEDINFO|10|Coins"}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.front() + " " + std::to_string(c.before));
        LovinFixture f;
        f.appState().gameData.SetVolum(c.saved);
        f.engine().extension<AudioSystem>()->setMasterVolume(c.before);
        f.lovin->onAppLovinEventReceived(c.events.front());
        EXPECT_FLOAT_EQ(f.volume(), 0) << "muted while the ad plays";
        // Starts at 1 because the first event was already sent above, to check the mute on its
        // own.
        for (std::size_t i = 1; i < c.events.size(); ++i)
            f.lovin->onAppLovinEventReceived(c.events[i]);
        EXPECT_FLOAT_EQ(f.volume(), c.after);
    }
}

TEST(Lovin_Jelk, FailedLoadsRetryAtMostAHundredTimesUntilAMenuSceneEvent) {
    LovinFixture f;
    // While the menu scene is active each event resets the retry count, so the limit could never
    // be reached there.
    f.lovin->MenuSceneName = 99;  // the active scene is not the menu
    // Counts the reloads since the previous call, because take() empties the journal. Calling it
    // twice in a row would give 0 the second time.
    auto loads = [&] {
        int n = 0;
        for (const auto& l : f.rec->journal.take()) n += l == "applovin.loadRewarded";
        return n;
    };
    for (int i = 0; i < 11; ++i) f.lovin->onAppLovinEventReceived("LOADFAILED");
    EXPECT_EQ(loads(), 11);
    for (int i = 0; i < 100; ++i) f.lovin->onAppLovinEventReceived("LOADFAILED");
    // 11 retries are used up already, so of the next 100 failures just 100 - 11 = 89 cause a load
    // and the last 11 are ignored.
    EXPECT_EQ(loads(), 89);
    EXPECT_EQ(f.lovin->count, 100);
    // Any event while the menu scene is active resets the count.
    f.lovin->MenuSceneName = f.engine().activeSceneIndex();
    f.lovin->onAppLovinEventReceived("LOADFAILED");
    EXPECT_EQ(loads(), 1);
    // The reset happens before the event is handled, so this failure is counted as the first of a
    // new series and the count is 1, not 0.
    EXPECT_EQ(f.lovin->count, 1);
}

TEST(Lovin_Jelk, EventsAreIgnoredWhileOffline) {
    LovinFixture f;
    // The listener has already started online by now, so the empty journal below concerns the
    // events alone.
    f.device().setReachabilityMode(ReachabilityMode::Offline);
    for (const char* ev : {"REWARDAPPROVEDINFO|10|Coins", "DISPLAYEDINTER", "LOADFAILED"})
        f.lovin->onAppLovinEventReceived(ev);
    EXPECT_EQ(f.appState().gameData.GetGold(), 0);
    EXPECT_TRUE(f.rec->journal.take().empty());
    // The volume is still 1, so the display event did not mute the game. Otherwise it could stay
    // silent, as the closing event would be ignored too.
    EXPECT_FLOAT_EQ(f.volume(), 1);
}

// Rewarded videos through the button operations, both networks.
TEST(ShowAds_Jelk, RewardedPathsPayOnlyAFinishedVideoAndOnlyOnce) {
    struct Case {
        AdNetworkId network;
        AdShowResult result;
        int gold;
    };
    for (const Case& c : {Case{AdNetworkId::UnityAds, AdShowResult::Finished, 50},
                          Case{AdNetworkId::UnityAds, AdShowResult::Skipped, 0},
                          Case{AdNetworkId::UnityAds, AdShowResult::Failed, 0},
                          Case{AdNetworkId::AppLovin, AdShowResult::Finished, 50},
                          Case{AdNetworkId::AppLovin, AdShowResult::Skipped, 0}}) {
        SCOPED_TRACE(std::string(adNetworkDisplayName(c.network)) + " " +
                     std::to_string(static_cast<int>(c.result)));
        LogCapture logs;
        AdsTestApp f;
        auto& lovin = f.engine().createObject("AppLovinListener").addComponent<Lovin_Jelk>();
        auto& buttons = f.engine().createObject("Buttons").addComponent<ShowAds_Jelk>();
        // There is no AdsIds_Jelk object in this app to start Unity Ads, so the test does it by
        // hand.
        f.ads().unityAds().initialize("game", false);
        f.frames(1);
        // Only the network under test has a video ready, so the one button operation must pick
        // that network. The check on current() confirms it before the video is ended.
        f.sim().makeReady(c.network, c.network == AdNetworkId::UnityAds ? "rewardedVideo" : "");
        f.appState().globalConstant.watchVideo = 0;
        buttons.ShowRewardedAd();
        ASSERT_TRUE(f.sim().current().has_value());
        EXPECT_EQ(f.sim().current()->network, c.network);
        EXPECT_TRUE(f.sim().endCurrent(c.result));
        // The first call took the ad off the screen, so the second returns false and must not lead
        // to another reward.
        EXPECT_FALSE(f.sim().endCurrent(c.result));  // a second finish: nothing on screen
        // The result travels through queued events, so a few frames pass before gold and ledger
        // are read. This also gives an unwanted second payment time to appear.
        f.frames(3);
        EXPECT_EQ(f.appState().gameData.GetGold(), c.gold);
        if (c.network == AdNetworkId::UnityAds && c.result == AdShowResult::Finished) {
            EXPECT_EQ(logs.count("The ad was successfully shown."), 1);
        }
        // The ledger pairs each finished video with one payment.
        const RewardLedger& ledger = RewardLedger::of(f.engine());
        const int finished = c.result == AdShowResult::Finished ? 1 : 0;
        EXPECT_EQ(ledger.finished(), finished);
        // Skipped and failed videos must leave both counters at 0; a finished one raises each to
        // exactly 1.
        EXPECT_EQ(ledger.paid(), finished);
        EXPECT_TRUE(ledger.violations().empty());
        if (c.network == AdNetworkId::AppLovin && finished == 1) {
            // A network that repeats its reward event pays again: the ledger records it.
            lovin.onAppLovinEventReceived("REWARDAPPROVEDINFO|10|Coins");
            ASSERT_EQ(ledger.violations().size(), 1u);
            EXPECT_EQ(ledger.violations()[0].what, "video 1 from applovin paid 2 times");
        }
    }
}

// The button first asks whether an ad is cached. If not, it requests one for the next press and
// shows nothing; if so, it shows the ad without caching another.
TEST(ShowAds_Jelk, ChartboostButtonLogsAndCachesWhenNothingIsReady) {
    LogCapture logs;
    AdsTestApp f;
    RecordingAds rec(f.ads());
    auto& buttons = f.engine().createObject("Buttons").addComponent<ShowAds_Jelk>();
    buttons.ChartBoost();
    EXPECT_EQ(rec.journal.take(),
              (Lines{"chartboost.has MainMenuStart", "chartboost.cache MainMenuStart"}));
    EXPECT_TRUE(logs.contains("ChartBoost MainMenuStart"));
    EXPECT_TRUE(logs.contains("ChartBoost not available MainMenuStart"));
    // Once the same location is ready, a second press takes the other branch.
    f.sim().makeReady(AdNetworkId::Chartboost, "MainMenuStart");
    buttons.ChartBoost();
    EXPECT_EQ(rec.journal.take(),
              (Lines{"chartboost.has MainMenuStart", "chartboost.show MainMenuStart"}));
    EXPECT_TRUE(logs.contains("ChartBoost Shown MainMenuStart"));
}

TEST(AppController_Jelk, ScalesBetweenTheScreenAndTheReferenceScreen) {
    AdsTestApp f;
    f.device().setScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(AppController_Jelk::getMWidth(f.engine(), 640), 960);
    EXPECT_FLOAT_EQ(AppController_Jelk::getMHeight(f.engine(), 360), 540);
    EXPECT_FLOAT_EQ(AppController_Jelk::getRWidth(f.engine(), 960), 640);
    EXPECT_FLOAT_EQ(AppController_Jelk::getRHeight(f.engine(), 540), 360);
}

}  // namespace
}  // namespace jb::game::testing
