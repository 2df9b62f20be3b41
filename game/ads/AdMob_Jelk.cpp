/*
 * Drives one AdMob banner and one interstitial through handles kept in AdsState, so the static
 * calls need no component instance. onStart initializes the SDK, translates the configured
 * position and size and issues the first requests. After that, closing an interstitial, showing
 * one or finding none ready each leads to RequestInterstitial, which overwrites the stored handle.
 * The ad ids and banner settings must already be in AdsState when onStart runs.
 */
#include "game/ads/AdMob_Jelk.h"

#include "engine/base/Log.h"

namespace jb::game {

namespace {

AdMobRequest newRequest(const AdsState& s) {
    return AdMobRequest{s.testDevice};
}

}  // namespace

AdMobPosition AdMob_Jelk::mapPosition(BannerPosition position) {
    switch (position) {
        case BannerPosition::Bottom:
            return AdMobPosition::Bottom;
        case BannerPosition::Top:
            return AdMobPosition::Top;
        case BannerPosition::TopLeft:
            return AdMobPosition::TopLeft;
        case BannerPosition::TopRight:
            return AdMobPosition::TopRight;
        case BannerPosition::BottomLeft:
            return AdMobPosition::BottomLeft;
        case BannerPosition::BottomRight:
            return AdMobPosition::BottomRight;
        case BannerPosition::Center:
            return AdMobPosition::Center;
    }
    // Reached only by a value outside the enumerators, such as a bad number cast to the enum.
    return AdMobPosition::Bottom;
}

AdMobSize AdMob_Jelk::mapSize(BannerSize size) {
    switch (size) {
        case BannerSize::Banner:
            return AdMobSize::Banner;
        case BannerSize::SmartBanner:
            return AdMobSize::SmartBanner;
        case BannerSize::MediumRectangle:
            return AdMobSize::MediumRectangle;
        case BannerSize::IABBanner:
            return AdMobSize::IABBanner;
        case BannerSize::Leaderboard:
            return AdMobSize::Leaderboard;
    }
    return AdMobSize::Banner;
}

void AdMob_Jelk::RequestBanner(Engine& engine) {
    AdsState& s = adsState(engine);
    AdMobSdk& sdk = adNetworks(engine).admob();
    s.bannerView = sdk.createBanner(s.bannerID, s.adSize, s.adPosition);
    AdMobListener l;
    l.loaded = [] { log::info("HandleAdLoaded event received."); };
    l.failedToLoad = [](const std::string& message) {
        log::info("HandleFailedToReceiveAd event received with message: " + message);
    };
    l.opening = [] { log::info("HandleAdOpened event received"); };
    l.closed = [] { log::info("HandleAdClosed event received"); };
    l.leftApplication = [] { log::info("HandleAdLeftApplication event received"); };
    // The listener is attached before load, so no event of this request can arrive without a
    // handler.
    sdk.setListener(s.bannerView, std::move(l));
    sdk.load(s.bannerView, newRequest(s));
}

void AdMob_Jelk::RequestInterstitial(Engine& engine) {
    AdsState& s = adsState(engine);
    AdMobSdk& sdk = adNetworks(engine).admob();
    s.interstitial = sdk.createInterstitial(s.interstitialID);
    AdMobListener l;
    l.loaded = [] { log::info("HandleInterstitialLoaded event received."); };
    l.failedToLoad = [](const std::string& message) {
        log::info("HandleInterstitialFailedToLoad event received with message: " + message);
    };
    l.opening = [] { log::info("HandleInterstitialOpened event received"); };
    // The handler keeps a reference to the engine, so the engine must outlive this listener.
    l.closed = [&engine] {
        RequestInterstitial(engine);
        log::info("HandleInterstitialClosed event received");
    };
    l.leftApplication = [] { log::info("HandleInterstitialLeftApplication event received"); };
    sdk.setListener(s.interstitial, std::move(l));
    sdk.load(s.interstitial, newRequest(s));
}

bool AdMob_Jelk::IsInterstitialReady(Engine& engine) {
    AdsState& s = adsState(engine);
    // Handle 0 is the state before the first request, so the SDK is asked only about a handle it
    // has issued.
    if (s.interstitial != 0 && adNetworks(engine).admob().isLoaded(s.interstitial)) return true;
    RequestInterstitial(engine);
    return false;
}

void AdMob_Jelk::ShowInterstitial(Engine& engine) {
    // Showing has to come first: RequestInterstitial overwrites the handle, and the reverse order
    // would show an ad that has only begun to load.
    adNetworks(engine).admob().show(adsState(engine).interstitial);
    RequestInterstitial(engine);
}

void AdMob_Jelk::HideBanner(Engine& engine) {
    adNetworks(engine).admob().hide(adsState(engine).bannerView);
}

void AdMob_Jelk::DestroyBanner(Engine& engine) {
    adNetworks(engine).admob().destroy(adsState(engine).bannerView);
}

void AdMob_Jelk::onStart() {
    Engine& e = engine();
    AdsState& s = adsState(e);
    if (!s.appId.empty()) adNetworks(e).admob().initialize(s.appId);
    e.keepAcrossLoads(gameObject());
    // The mapping must precede RequestBanner, which reads adPosition and adSize from the state.
    s.adPosition = mapPosition(s.bannerPosition);
    s.adSize = mapSize(s.bannerSize);
    if (s.BannerView) RequestBanner(e);
    // Requested whatever AdsOn says; AdsCallerJelk checks that switch when its panel is enabled.
    RequestInterstitial(e);
}

}  // namespace jb::game
