/*
 * Fills the run's AdsState when the object is created: first the remote values, then the banner
 * choices and identifiers from the scene fields, with Unity Ads started along the way. AdMob_Jelk
 * reads these values in its onStart, so this has to run earlier.
 */
#include "game/ads/AdsIds_Jelk.h"

#include "engine/services/AdNetworks.h"
#include "engine/services/Device.h"
#include "engine/services/RemoteSettings.h"

namespace jb::game {

void AdsIds_Jelk::readRemoteConfig(AdsState& s, const RemoteSettings& remote, bool reachable) {
    if (reachable) {
        // The second argument applies when the key is absent, so a reachable device with no remote
        // data gets the order 0 to 4 and all three switches off.
        s.AdPriority0 = remote.getInt("AdPriority0", 0);
        s.AdPriority1 = remote.getInt("AdPriority1", 1);
        s.AdPriority2 = remote.getInt("AdPriority2", 2);
        s.AdPriority3 = remote.getInt("AdPriority3", 3);
        s.AdPriority4 = remote.getInt("AdPriority4", 4);
        s.CB_Promotion = remote.getBool("CB_promotion", false);
        s.AdsOn = remote.getBool("AdsOn", false);
        s.BannerView = remote.getBool("BannerView", false);
    } else {
        s.AdPriority0 = 0;
        s.AdPriority1 = 1;
        s.AdPriority2 = 2;
        s.AdPriority3 = 3;
        s.AdPriority4 = 4;
        s.CB_Promotion = false;
    }
}

void AdsIds_Jelk::onCreate() {
    Engine& e = engine();
    AdsState& s = adsState(e);
    const Device* device = e.extension<Device>();
    const RemoteSettings* remote = e.extension<RemoteSettings>();
    // Empty settings used when the extension is missing.
    const RemoteSettings none;
    readRemoteConfig(s, remote != nullptr ? *remote : none,
                     device != nullptr && device->isNetworkReachable());
    s.bannerPosition = bannerPosition;
    s.bannerSize = bannerSize;
    adNetworks(e).unityAds().initialize(unityAdsId, false);
    s.bannerID = adMobBanner;
    s.interstitialID = adMobInterstitial;
    s.appId = adAppId;
    s.sdkKey = applovinSdkKey;
}

}  // namespace jb::game
