/*
 * Turns button presses into calls on the ad networks' SDKs, fetched from the engine on each press,
 * so the component keeps no ad state of its own. Interstitials and videos are shown only when the
 * network reports one ready; otherwise the press shows nothing, though the Chartboost operations
 * then start caching one. A Unity rewarded video reports back through handleShowResult, which pays
 * the reward.
 */
#include "game/ads/ShowAds_Jelk.h"

#include "engine/base/Log.h"
#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsCallerJelk.h"
#include "game/core/SetActive.h"
#include "game/menus/Data_Jelk.h"

namespace jb::game {

// A press with nothing cached only starts the caching, so an ad can appear at the next press for
// the same location at the earliest.
void ShowAds_Jelk::chartboostAt(const char* location) {
    ChartboostSdk& cb = adNetworks(engine()).chartboost();
    if (cb.hasInterstitial(location))
        cb.showInterstitial(location);
    else
        cb.cacheInterstitial(location);
}

void ShowAds_Jelk::ChartBoostMMEnd() {
    chartboostAt(kPlacementMainMenuEnd);
}

void ShowAds_Jelk::ChartBoostGLEnd() {
    chartboostAt(kPlacementGameLoopEnd);
}

void ShowAds_Jelk::ChartBoostStatic() {
    chartboostAt(kPlacementStatic);
}

void ShowAds_Jelk::ChartBoost() {
    ChartboostSdk& cb = adNetworks(engine()).chartboost();
    log::info("ChartBoost MainMenuStart");
    if (cb.hasInterstitial(kPlacementMainMenuStart)) {
        cb.showInterstitial(kPlacementMainMenuStart);
        log::info("ChartBoost Shown MainMenuStart");
    } else {
        log::info("ChartBoost not available MainMenuStart");
        cb.cacheInterstitial(kPlacementMainMenuStart);
    }
}

void ShowAds_Jelk::AdMobBanner() {
    AdMob_Jelk::RequestBanner(engine());
}

void ShowAds_Jelk::AdMobInterstitial() {
    if (AdMob_Jelk::IsInterstitialReady(engine())) AdMob_Jelk::ShowInterstitial(engine());
}

void ShowAds_Jelk::HideAdMobBanner() {
    AdMob_Jelk::HideBanner(engine());
}

void ShowAds_Jelk::DestroyAdMobBanner() {
    AdMob_Jelk::DestroyBanner(engine());
}

void ShowAds_Jelk::ShowAppLovin() {
    AppLovinSdk& lovin = adNetworks(engine()).appLovin();
    if (lovin.hasPreloadedInterstitial()) lovin.showInterstitial();
}

void ShowAds_Jelk::ShowAppLovinBanner() {
    adNetworks(engine()).appLovin().showBannerBottomCenter();
}

void ShowAds_Jelk::HideAppLovinBanner() {
    adNetworks(engine()).appLovin().hideBanner();
}

// Both objects go off before the readiness check, so when no ad is ready they stay off; simple
// comes on only together with an ad.
void ShowAds_Jelk::ShowUnity() {
    hideBoth();
    UnityAdsSdk& unity = adNetworks(engine()).unityAds();
    if (unity.isReady()) {
        setActive(simple, true);
        unity.show({});
    }
}

void ShowAds_Jelk::ShowUnityRewardedAd() {
    hideBoth();
    showUnityRewarded();
}

// Leaves simple and rewarded as they are: ShowUnityRewardedAd hides them first, ShowRewardedAd
// does not.
void ShowAds_Jelk::showUnityRewarded() {
    UnityAdsSdk& unity = adNetworks(engine()).unityAds();
    if (!unity.isReady(kRewardedPlacement)) return;
    // The result may arrive after this button's scene is gone; the reward is still due.
    Engine* e = &engine();
    // The callback captures the engine and not this, which is why handleShowResult is static; the
    // engine must still exist when the result arrives.
    unity.show(kRewardedPlacement, [e](AdShowResult result) { handleShowResult(*e, result); });
}

void ShowAds_Jelk::ShowRewardedAd() {
    AdNetworks& ads = adNetworks(engine());
    if (ads.unityAds().isReady(kRewardedPlacement)) {
        showUnityRewarded();
    } else if (ads.appLovin().isIncentInterstitialReady()) {
        ads.appLovin().showRewardedInterstitial();
    }
}

void ShowAds_Jelk::ShowAppLovinRewarded() {
    hideBoth();
    AppLovinSdk& lovin = adNetworks(engine()).appLovin();
    if (lovin.isIncentInterstitialReady()) lovin.showRewardedInterstitial();
}

void ShowAds_Jelk::EnableRewarded() {
    setActive(rewarded, true);
}

void ShowAds_Jelk::EnableSimple() {
    setActive(simple, true);
}

void ShowAds_Jelk::HandleShowResult(AdShowResult result) {
    handleShowResult(engine(), result);
}

// Only Finished pays; Failed and Skipped just log. Each call with Finished pays again, so pass a
// video's result in once.
void ShowAds_Jelk::handleShowResult(Engine& engine, AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed:
            log::error("The ad failed to be shown.");
            break;
        case AdShowResult::Skipped:
            log::info("The ad was skipped before reaching the end.");
            break;
        case AdShowResult::Finished:
            log::info("The ad was successfully shown.");
            Data_Jelk::RewardedAdWatched(engine);
            break;
    }
}

void ShowAds_Jelk::hideBoth() {
    setActive(rewarded, false);
    setActive(simple, false);
}

}  // namespace jb::game
