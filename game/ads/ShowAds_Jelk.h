#pragma once
// ShowAds_Jelk: one operation per button for showing each network's ads (bound by scenes; no
// game code calls them), the rewarded-video request and the Unity Ads result handler.

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/AdNetworks.h"

namespace jb::game {

class ShowAds_Jelk : public Behaviour {
public:
    /// The Unity Ads placement of rewarded videos.
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    Ref<GameObject> simple;
    Ref<GameObject> rewarded;

    void ChartBoostMMEnd();
    void ChartBoostGLEnd();
    void ChartBoostStatic();
    void ChartBoost();
    void AdMobBanner();
    void AdMobInterstitial();
    void HideAdMobBanner();
    void DestroyAdMobBanner();
    void ShowAppLovin();
    void ShowAppLovinBanner();
    void HideAppLovinBanner();
    void DestroyAppLovinBanner() {}
    void ShowUnity();
    void ShowUnityRewardedAd();
    /// Unity Ads "rewardedVideo" when ready (with HandleShowResult), else an AppLovin rewarded
    /// video when ready (its reward arrives as an AppLovin event), else nothing.
    void ShowRewardedAd();
    void ShowAppLovinRewarded();
    void ShowVungle() { hideBoth(); }
    void VungleRewarded() { hideBoth(); }
    void EnableRewarded();
    void EnableSimple();
    void HandleShowResult(AdShowResult result);
    /// HandleShowResult without an instance (the result of a video outliving its button).
    static void handleShowResult(Engine& engine, AdShowResult result);

    static void describe(TypeBuilder<ShowAds_Jelk>& t) {
        t.name("ShowAds_Jelk")
            .field("simple", &ShowAds_Jelk::simple)
            .field("rewarded", &ShowAds_Jelk::rewarded)
            .op("ChartBoostMMEnd", &ShowAds_Jelk::ChartBoostMMEnd)
            .op("ChartBoostGLEnd", &ShowAds_Jelk::ChartBoostGLEnd)
            .op("ChartBoostStatic", &ShowAds_Jelk::ChartBoostStatic)
            .op("ChartBoost", &ShowAds_Jelk::ChartBoost)
            .op("AdMobBanner", &ShowAds_Jelk::AdMobBanner)
            .op("AdMobInterstitial", &ShowAds_Jelk::AdMobInterstitial)
            .op("HideAdMobBanner", &ShowAds_Jelk::HideAdMobBanner)
            .op("DestroyAdMobBanner", &ShowAds_Jelk::DestroyAdMobBanner)
            .op("ShowAppLovin", &ShowAds_Jelk::ShowAppLovin)
            .op("ShowAppLovinBanner", &ShowAds_Jelk::ShowAppLovinBanner)
            .op("HideAppLovinBanner", &ShowAds_Jelk::HideAppLovinBanner)
            .op("DestroyAppLovinBanner", &ShowAds_Jelk::DestroyAppLovinBanner)
            .op("ShowUnity", &ShowAds_Jelk::ShowUnity)
            .op("ShowUnityRewardedAd", &ShowAds_Jelk::ShowUnityRewardedAd)
            .op("ShowRewardedAd", &ShowAds_Jelk::ShowRewardedAd)
            .op("ShowAppLovinRewarded", &ShowAds_Jelk::ShowAppLovinRewarded)
            .op("ShowVungle", &ShowAds_Jelk::ShowVungle)
            .op("VungleRewarded", &ShowAds_Jelk::VungleRewarded)
            .op("EnableRewarded", &ShowAds_Jelk::EnableRewarded)
            .op("EnableSimple", &ShowAds_Jelk::EnableSimple);
    }

private:
    void chartboostAt(const char* location);
    void hideBoth();
    void showUnityRewarded();
};

}  // namespace jb::game
