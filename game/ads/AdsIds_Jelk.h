#pragma once
// AdsIds_Jelk: the configuration point of the ad layer. Its scene fields carry the per-app
// network identifiers; when its object is created it reads the remote ad configuration into
// the run's AdsState (only while the device reports a network), hands the identifiers to the
// AdMob and AppLovin adapters and starts Unity Ads. The scene creates it before those adapters
// start.
//
// The Chartboost id and signature are kept for the Chartboost SDK's own settings; nothing
// applies them at run time.

#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdsState.h"

namespace jb {
class RemoteSettings;
}

namespace jb::game {

class AdsIds_Jelk : public Behaviour {
public:
    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    std::string chartboostId;
    std::string chartboostSignature;
    std::string adAppId;
    std::string adMobBanner;
    std::string adMobInterstitial;
    std::string applovinSdkKey;
    std::string unityAdsId;

    void onCreate() override;

    /// Steps 1 and 2 of the set-up: the remote values when reachable, else the fixed order
    /// with Chartboost off (AdsOn and BannerView untouched).
    static void readRemoteConfig(AdsState& state, const RemoteSettings& remote, bool reachable);

    static void describe(TypeBuilder<AdsIds_Jelk>& t) {
        t.name("AdsIds_Jelk")
            .enumField(
                "bannerPosition", &AdsIds_Jelk::bannerPosition,
                {"Bottom", "Top", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"})
            .enumField("bannerSize", &AdsIds_Jelk::bannerSize,
                       {"Banner", "SmartBanner", "MediumRectangle", "IABBanner", "Leaderboard"})
            .field("chartboostId", &AdsIds_Jelk::chartboostId)
            .field("chartboostSignature", &AdsIds_Jelk::chartboostSignature)
            .field("adAppId", &AdsIds_Jelk::adAppId)
            .field("adMobBanner", &AdsIds_Jelk::adMobBanner)
            .field("adMobInterstitial", &AdsIds_Jelk::adMobInterstitial)
            .field("applovinSdkKey", &AdsIds_Jelk::applovinSdkKey)
            .field("unityAdsId", &AdsIds_Jelk::unityAdsId);
    }
};

}  // namespace jb::game
