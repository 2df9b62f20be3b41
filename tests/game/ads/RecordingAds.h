/*
 * One object takes the place of all four networks: the constructor remembers the ones in use and
 * then registers itself, so a call from the game reaches the journal first and the wrapped network
 * second. As the four share one journal, a test can check the order of calls across networks, not
 * just within one. Arguments and results pass through unchanged. setListener, setSdkKey and
 * setUnityAdListener are forwarded without leaving an entry.
 */
#pragma once
// Wraps the engine's ad networks and journals every call the game makes ("admob.isLoaded",
// "chartboost.has GameLoopEnd", ...) before passing it on.

#include <string>

#include "engine/services/AdNetworks.h"
#include "tests/support/Journal.h"

namespace jb::game::testing {

// Some names occur in two of the bases and are told apart by their parameters alone: initialize
// and show for AdMob and Unity Ads, showInterstitial for Chartboost and AppLovin. A changed
// signature must still match its own base.
class RecordingAds final : public ChartboostSdk,
                           public AdMobSdk,
                           public UnityAdsSdk,
                           public AppLovinSdk {
public:
    // The references must be taken before use() puts this object in their place; taken afterwards,
    // they would lead back here and each call would forward to itself. The wrapped networks are
    // not owned and have to outlive this object.
    explicit RecordingAds(AdNetworks& inner)
        : cb_(inner.chartboost()),
          am_(inner.admob()),
          ua_(inner.unityAds()),
          al_(inner.appLovin()) {
        inner.use(*this, *this, *this, *this);
    }
    test::Journal journal;

    // Chartboost
    bool hasInterstitial(std::string_view l) override {
        // Added before forwarding, so that if the wrapped call leads to further calls, their
        // entries follow the one that caused them.
        add("chartboost.has " + std::string(l));
        return cb_.hasInterstitial(l);
    }
    void showInterstitial(std::string_view l) override {
        add("chartboost.show " + std::string(l));
        cb_.showInterstitial(l);
    }
    void cacheInterstitial(std::string_view l) override {
        add("chartboost.cache " + std::string(l));
        cb_.cacheInterstitial(l);
    }
    // AdMob
    void initialize(std::string_view appId) override {
        add("admob.initialize");
        am_.initialize(appId);
    }
    AdMobHandle createBanner(std::string_view u, AdMobSize s, AdMobPosition p) override {
        add("admob.createBanner");
        return am_.createBanner(u, s, p);
    }
    AdMobHandle createInterstitial(std::string_view u) override {
        add("admob.createInterstitial");
        return am_.createInterstitial(u);
    }
    // The listener goes to the wrapped network itself, so its events reach the game without
    // passing through this class.
    void setListener(AdMobHandle a, AdMobListener l) override { am_.setListener(a, std::move(l)); }
    void load(AdMobHandle a, const AdMobRequest& r) override {
        add("admob.load");
        am_.load(a, r);
    }
    bool isLoaded(AdMobHandle a) const override {
        // The interface makes this query const, but the journal has to grow. The cast is valid
        // only as long as the recorder is not itself declared const.
        const_cast<RecordingAds*>(this)->add("admob.isLoaded");
        return am_.isLoaded(a);
    }
    void show(AdMobHandle a) override {
        add("admob.show");
        am_.show(a);
    }
    void hide(AdMobHandle a) override {
        add("admob.hide");
        am_.hide(a);
    }
    void destroy(AdMobHandle a) override {
        add("admob.destroy");
        am_.destroy(a);
    }
    // Unity Ads
    void initialize(std::string_view g, bool t) override {
        add("unity.initialize");
        ua_.initialize(g, t);
    }
    bool isReady(std::string_view p) override {
        // An empty placement is written as "default" in the journal only; the wrapped network
        // still receives the empty name.
        add("unity.isReady " + std::string(p.empty() ? "default" : p));
        return ua_.isReady(p);
    }
    void show(std::string_view p, std::function<void(AdShowResult)> r) override {
        add("unity.show " + std::string(p.empty() ? "default" : p));
        ua_.show(p, std::move(r));
    }
    // AppLovin
    void setSdkKey(std::string_view k) override { al_.setSdkKey(k); }
    void initializeSdk() override {
        add("applovin.initialize");
        al_.initializeSdk();
    }
    void setUnityAdListener(std::string_view n) override { al_.setUnityAdListener(n); }
    void preloadInterstitial() override {
        add("applovin.preload");
        al_.preloadInterstitial();
    }
    bool hasPreloadedInterstitial() override {
        add("applovin.hasPreloaded");
        return al_.hasPreloadedInterstitial();
    }
    void showInterstitial() override {
        add("applovin.show");
        al_.showInterstitial();
    }
    void loadRewardedInterstitial() override {
        add("applovin.loadRewarded");
        al_.loadRewardedInterstitial();
    }
    bool isIncentInterstitialReady() override {
        add("applovin.rewardedReady");
        return al_.isIncentInterstitialReady();
    }
    void showRewardedInterstitial() override {
        add("applovin.showRewarded");
        al_.showRewardedInterstitial();
    }
    void showBannerBottomCenter() override {
        add("applovin.showBanner");
        al_.showBannerBottomCenter();
    }
    void hideBanner() override {
        add("applovin.hideBanner");
        al_.hideBanner();
    }

private:
    void add(std::string line) { journal.add(std::move(line)); }

    ChartboostSdk& cb_;
    AdMobSdk& am_;
    UnityAdsSdk& ua_;
    AppLovinSdk& al_;
};

}  // namespace jb::game::testing
