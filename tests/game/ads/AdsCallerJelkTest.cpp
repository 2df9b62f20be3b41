/*
 * Checks when a panel with AdsCallerJelk tries an ad and which networks it asks, in what order.
 * Activating the panel is what starts an attempt: an overlay may appear, a short wait and a
 * connection probe follow, and then the networks are asked according to the panel's location.
 * SchedulerFixture builds the app, the overlay template and inactive panels. Tests show a panel,
 * let it settle, and compare the recorded calls, the overlays and the counters. A visit is
 * repeated by hiding and showing the same panel, so adsCount in the shared state and count on the
 * instance build up within a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsCallerJelk.h"
#include "game/ads/DestroyAdsLoadPannel.h"
#include "tests/game/ads/AdsTestApp.h"
#include "tests/game/ads/RecordingAds.h"

namespace jb::game::testing {
namespace {

using Loc = AdsCallerJelk::AdLocation;
using Lines = std::vector<std::string>;

// An app with the ad networks prepared and a recorder attached last. Ads are switched on unless
// the constructor is told otherwise.
struct SchedulerFixture : AdsTestApp {
    std::unique_ptr<RecordingAds> rec;

    explicit SchedulerFixture(bool adsOn = true) {
        auto overlay = Engine::makeDetached("AdLoadingPannel");
        overlay->addComponent<DestroyAdsLoadPannel>();
        engine().addTemplate("AdLoadingPannel", std::move(overlay));
        // Unity Ads and the first AdMob interstitial are set up before the recorder exists, so
        // these calls stay out of the expected lists. With an interstitial already in place, a
        // readiness question shows up as admob.isLoaded.
        ads().unityAds().initialize("game", false);
        AdMob_Jelk::RequestInterstitial(engine());
        state().AdsOn = adsOn;
        rec = std::make_unique<RecordingAds>(ads());
    }

    // Returns the panel still inactive. Location and overlay template have to be set before
    // activation, because activation starts the attempt; tests may change more of the state before
    // calling show().
    AdsCallerJelk& panel(Loc loc, const std::string& name = "Panel") {
        GameObject& o = engine().createObject(name);
        o.setActive(false);
        auto& caller = o.addComponent<AdsCallerJelk>();
        caller.adLocation = loc;
        caller.AdLoadingPannel = engine().templateRef("AdLoadingPannel");
        return caller;
    }
    void show(AdsCallerJelk& c) { c.gameObject().setActive(true); }
    void hide(AdsCallerJelk& c) { c.gameObject().setActive(false); }
    int overlays() {
        int n = 0;
        // Only instances carry the "(Clone)" suffix, so the template itself is not counted.
        engine().forEachObject([&](GameObject& o) { n += o.name() == "AdLoadingPannel(Clone)"; });
        return n;
    }
    /// Past the 0.3 s wait and the probe's answer.
    void settle() { seconds(0.4f); }
    // Returns the network calls since the last time and empties the journal. AdMob create and load
    // calls are left out, because they also accompany showing an ad and would blur the order in
    // which networks are asked.
    Lines calls() {
        Lines out;
        for (auto& l : rec->journal.take())
            if (l != "admob.createInterstitial" && l != "admob.load") out.push_back(l);
        return out;
    }
};

TEST(AdsCallerJelk, AdsOffDoesNothingInEveryContext) {
    for (Loc loc : {Loc::MainMenu, Loc::Selection, Loc::Pause, Loc::GameEnd}) {
        SCOPED_TRACE(static_cast<int>(loc));
        SchedulerFixture f(false);
        AdsCallerJelk& c = f.panel(loc);
        // Starts from a running clock, so the check below would notice if the Pause or GameEnd
        // panel stopped it.
        f.engine().clock().setTimeScale(1);
        f.show(c);
        EXPECT_EQ(f.overlays(), 0);
        // One second is well past the 0.3 s wait, so an attempt that was merely delayed would be
        // seen.
        f.seconds(1);
        EXPECT_EQ(f.overlays(), 0);
        EXPECT_TRUE(f.calls().empty());
        EXPECT_EQ(f.state().adsCount, 0);
        EXPECT_EQ(f.engine().clock().timeScale(), 1);
        EXPECT_FALSE(f.probe().busy());
    }
}

TEST(AdsCallerJelk, FirstMainMenuVisitIsFreeAndTheNextTriesChartboostThenAdMob) {
    SchedulerFixture f;
    f.state().CB_Promotion = true;
    AdsCallerJelk& menu = f.panel(Loc::MainMenu);
    // The first visit only raises adsCount from 0 to 1. There is no overlay and no network is
    // asked.
    f.show(menu);
    EXPECT_EQ(f.overlays(), 0);
    f.settle();
    EXPECT_EQ(f.state().adsCount, 1);
    EXPECT_TRUE(f.calls().empty());
    EXPECT_TRUE(menu.isMainMenuEnd);

    f.hide(menu);
    // The second visit puts the overlay up at once. Chartboost is asked and, not being ready, told
    // to cache; then AdMob is asked. No ad is shown, and adsCount stays at 1.
    f.show(menu);
    EXPECT_EQ(f.overlays(), 1);
    f.settle();
    EXPECT_EQ(f.overlays(), 0);
    EXPECT_EQ(f.calls(), (Lines{"chartboost.has MainMenuEnd", "chartboost.cache MainMenuEnd",
                                "admob.isLoaded"}));
    EXPECT_EQ(f.state().adsCount, 1);

    // Chartboost ready at the placement: shown, AdMob not asked.
    f.sim().makeReady(AdNetworkId::Chartboost, "MainMenuEnd");
    f.hide(menu);
    f.show(menu);
    f.settle();
    EXPECT_EQ(f.calls(), (Lines{"chartboost.has MainMenuEnd", "chartboost.show MainMenuEnd"}));
}

TEST(AdsCallerJelk, SelectionBeforeAnyMenuVisitShowsTheOverlayAndTriesAnAd) {
    SchedulerFixture f;
    f.sim().makeReady(AdNetworkId::AdMob);
    AdsCallerJelk& sel = f.panel(Loc::Selection);
    f.show(sel);
    EXPECT_EQ(f.overlays(), 1);
    f.settle();
    // Unlike the first main menu visit, this one counts and tries an ad in the same go.
    EXPECT_EQ(f.state().adsCount, 1);
    EXPECT_EQ(f.calls(), (Lines{"admob.isLoaded", "admob.show"}));
    EXPECT_EQ(f.sim().shownCount(AdNetworkId::AdMob), 1);
    EXPECT_EQ(f.overlays(), 0);
}

TEST(AdsCallerJelk, PauseRecipePrefersUnityThenAppLovinThenAdMobAndStopsTheClock) {
    struct Case {
        const char* ready;
        Lines expected;
    };
    // A network that is not ready passes the turn to the next. AppLovin is also told to preload
    // when it has nothing, so preload follows hasPreloaded in the last two rows but not in the row
    // where it is ready.
    const std::vector<Case> cases = {
        {"unity", {"unity.isReady default", "unity.show default"}},
        {"applovin", {"unity.isReady default", "applovin.hasPreloaded", "applovin.show"}},
        {"admob",
         {"unity.isReady default", "applovin.hasPreloaded", "applovin.preload", "admob.isLoaded",
          "admob.show"}},
        {"none",
         {"unity.isReady default", "applovin.hasPreloaded", "applovin.preload", "admob.isLoaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ready);
        SchedulerFixture f;
        const std::string r = c.ready;
        if (r == "unity") f.sim().makeReady(AdNetworkId::UnityAds, "video");
        if (r == "applovin") f.sim().makeReady(AdNetworkId::AppLovin, "inter");
        if (r == "admob") f.sim().makeReady(AdNetworkId::AdMob);
        AdsCallerJelk& pause = f.panel(Loc::Pause);
        f.engine().clock().setTimeScale(1);
        f.show(pause);
        f.settle();
        EXPECT_EQ(f.calls(), c.expected);
        EXPECT_TRUE(pause.isStatic);
        // The clock goes from 1 to 0 in each row, including the one in which no ad is shown.
        EXPECT_EQ(f.engine().clock().timeScale(), 0);
        EXPECT_EQ(f.overlays(), 0);
        EXPECT_EQ(f.shownTotal(), r == "none" ? 0 : 1);
    }
}

// The level-end walk over the priority slots.
TEST(AdsCallerJelk, LevelEndWalksThePrioritiesUntilANetworkIsReady) {
    struct Case {
        const char* name;
        std::vector<int> priorities;
        bool cbPromotion;
        std::vector<AdNetworkId> ready;
        Lines expected;
        int count;
    };
    // With CB_Promotion off Chartboost is not even asked.
    const Lines noneReady = {"admob.isLoaded", "unity.isReady default", "applovin.hasPreloaded",
                             "applovin.preload"};
    // The traces give the numbers: 0 asks Chartboost, 1 AdMob, 2 Unity Ads, 3 AppLovin. Numbers
    // such as 7 and 9 end the walk, even with a ready network behind them. A slot that yields no
    // ad adds one to count, including Chartboost when it is switched off, so the first row ends at
    // 4 with only three networks asked. Showing an ad leaves count at 0, even after two failed
    // slots.
    const std::vector<Case> cases = {
        {"defaults, Chartboost off, none ready", {0, 1, 2, 3}, false, {}, noneReady, 4},
        {"defaults, Chartboost off but ready: skipped",
         {0, 1, 2, 3},
         false,
         {AdNetworkId::Chartboost, AdNetworkId::AppLovin},
         {"admob.isLoaded", "unity.isReady default", "applovin.hasPreloaded", "applovin.show"},
         0},
        {"defaults, Chartboost on and ready",
         {0, 1, 2, 3},
         true,
         {AdNetworkId::Chartboost},
         {"chartboost.has GameLoopEnd", "chartboost.show GameLoopEnd"},
         0},
        {"Unity ready third",
         {0, 1, 2, 3},
         true,
         {AdNetworkId::UnityAds},
         {"chartboost.has GameLoopEnd", "admob.isLoaded", "unity.isReady default",
          "unity.show default"},
         0},
        {"AdPriority0 = 9 does nothing", {9, 1, 2, 3}, true, {AdNetworkId::AdMob}, {}, 0},
        {"AdPriority1 = 7 ends the walk", {1, 7, 2, 3}, false, {}, {"admob.isLoaded"}, 1},
        {"3, 3, 3, 3 tries AppLovin four times",
         {3, 3, 3, 3},
         false,
         {},
         {"applovin.hasPreloaded", "applovin.preload", "applovin.hasPreloaded", "applovin.preload",
          "applovin.hasPreloaded", "applovin.preload", "applovin.hasPreloaded", "applovin.preload"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchedulerFixture f;
        AdsState& s = f.state();
        s.AdPriority0 = c.priorities[0];
        s.AdPriority1 = c.priorities[1];
        s.AdPriority2 = c.priorities[2];
        s.AdPriority3 = c.priorities[3];
        s.CB_Promotion = c.cbPromotion;
        // Readiness is set per placement, so each network needs the one that the level-end walk
        // uses. Chartboost has to be ready at GameLoopEnd.
        for (AdNetworkId id : c.ready) {
            if (id == AdNetworkId::Chartboost) f.sim().makeReady(id, "GameLoopEnd");
            if (id == AdNetworkId::AdMob) f.sim().makeReady(id);
            if (id == AdNetworkId::UnityAds) f.sim().makeReady(id, "video");
            if (id == AdNetworkId::AppLovin) f.sim().makeReady(id, "inter");
        }
        AdsCallerJelk& end = f.panel(Loc::GameEnd);
        f.engine().clock().setTimeScale(1);
        f.show(end);
        f.settle();
        EXPECT_EQ(f.calls(), c.expected);
        EXPECT_EQ(end.count, c.count);
        EXPECT_TRUE(end.isGameLoopEnd);
        // The visit is counted, the clock stopped and AdsShow stored in every row, whether or not
        // an ad came up.
        EXPECT_EQ(f.state().adsCount, 1);
        EXPECT_EQ(f.engine().clock().timeScale(), 0);
        EXPECT_EQ(f.appState().gameData.store().getInt("AdsShow", 0), 1);
    }
}

TEST(AdsCallerJelk, StandAloneLevelEndRecipeCachesChartboostThenFallsThrough) {
    SchedulerFixture f;
    f.state().CB_Promotion = true;
    AdsCallerJelk& c = f.panel(Loc::GameEnd);
    // Called directly on a panel that is still inactive, so there is no overlay, wait or probe and
    // the calls are recorded before it returns. The order is fixed here: AdMob comes last,
    // although the default priorities put it ahead of Unity Ads.
    c.ShowGameEndAd();
    EXPECT_EQ(f.calls(), (Lines{"chartboost.has GameLoopEnd", "chartboost.cache GameLoopEnd",
                                "unity.isReady default", "applovin.hasPreloaded",
                                "applovin.preload", "admob.isLoaded"}));
    f.sim().makeReady(AdNetworkId::Chartboost, "GameLoopEnd");
    c.ShowGameEndAd();
    EXPECT_EQ(f.calls(), (Lines{"chartboost.has GameLoopEnd", "chartboost.show GameLoopEnd"}));
}

TEST(AdsCallerJelk, AfterAFruitlessWalkTheSameInstanceTriesNothingMore) {
    SchedulerFixture f;
    AdsCallerJelk& end = f.panel(Loc::GameEnd);
    f.show(end);
    f.settle();
    EXPECT_EQ(end.count, 4);
    // Discards the calls of the first walk, so the check for emptiness below covers the second
    // showing alone.
    f.calls();
    // AdMob is ready now, so a new walk would find an ad. None is asked for, yet the visit still
    // raises adsCount to 2.
    f.sim().makeReady(AdNetworkId::AdMob);
    f.hide(end);
    f.show(end);
    f.settle();
    EXPECT_TRUE(f.calls().empty());
    EXPECT_EQ(f.state().adsCount, 2);
}

TEST(AdsCallerJelk, NoAdWhenOfflineOrTheProbeSaysTooSlow) {
    {
        SchedulerFixture f;
        f.device().setReachabilityMode(ReachabilityMode::Offline);
        f.sim().makeReady(AdNetworkId::AdMob);
        AdsCallerJelk& sel = f.panel(Loc::Selection);
        f.show(sel);
        // Offline is known at once, so the overlay does not even appear and no probe is started.
        EXPECT_EQ(f.overlays(), 0);
        f.settle();
        EXPECT_TRUE(f.calls().empty());
        EXPECT_FALSE(f.probe().busy());
    }
    {
        SchedulerFixture f;
        double now = 0;
        // Every reading moves the time on by 200, so any two readings are at least that far apart
        // and the probe takes the connection for slow.
        f.probe().setTimeSource([&] { return now += 200; });
        f.sim().makeReady(AdNetworkId::AdMob);
        AdsCallerJelk& sel = f.panel(Loc::Selection);
        f.show(sel);
        // The overlay goes up before the probe has answered. The slow verdict then has to take it
        // down again, without asking a network or counting the visit.
        EXPECT_EQ(f.overlays(), 1);
        f.settle();
        EXPECT_EQ(f.overlays(), 0);
        EXPECT_TRUE(f.calls().empty());
        EXPECT_EQ(f.state().adsCount, 0);
    }
}

// Two panels in the same probe window: the second request is dropped, and its overlay still
// goes away on its own while the game clock is stopped.
TEST(AdsCallerJelk, SecondPanelWithinTheProbeWindowIsDroppedAndItsOverlayRemovesItself) {
    SchedulerFixture f;
    f.sim().makeReady(AdNetworkId::AdMob);
    AdsCallerJelk& a = f.panel(Loc::Selection, "A");
    AdsCallerJelk& b = f.panel(Loc::Selection, "B");
    // With the game clock at 0, the wait, the probe and the removal of the overlays cannot depend
    // on scaled time.
    f.engine().clock().setTimeScale(0);
    f.show(a);
    f.show(b);
    // Both panels put up their overlay straight away. Only one request goes on to the networks,
    // which is why a single pair of calls and an adsCount of 1 are expected.
    EXPECT_EQ(f.overlays(), 2);
    f.settle();
    EXPECT_EQ(f.calls(), (Lines{"admob.isLoaded", "admob.show"}));
    EXPECT_EQ(f.state().adsCount, 1);
    EXPECT_EQ(f.overlays(), 0);
    // The panel's reference to its overlay reads as null once the overlay is gone, so it does not
    // dangle.
    EXPECT_EQ(a.AdloadP.get(), nullptr);
}

}  // namespace
}  // namespace jb::game::testing
