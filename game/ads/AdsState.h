#pragma once
// The advertising subsystem's process-wide state of one run of the app: the ad configuration
// (AdsIds_Jelk's static fields), AppController_Jelk's ad-showing flag, the AdMob adapter's and
// the AppLovin listener's static fields. An engine extension made on first use, so a fresh app
// run starts from the initial values below. Field names are the classes' own.

#include <cstdint>
#include <string>

#include "engine/services/AdNetworks.h"

namespace jb {
class Engine;
}

namespace jb::game {

/// Where the AdMob banner sits (AdsIds_Jelk.BannerPosition).
enum class BannerPosition : std::int32_t {
    Bottom = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
/// The AdMob banner's size (AdsIds_Jelk.BannerSize).
enum class BannerSize : std::int32_t {
    Banner = 0,
    SmartBanner = 1,
    MediumRectangle = 2,
    IABBanner = 3,
    Leaderboard = 4
};

struct AdsState {
    // --- AdsIds_Jelk ------------------------------------------------------------------------
    /// Networks tried first to fourth at level end; AdPriority4 is stored, never used.
    std::int32_t AdPriority0 = 0;
    std::int32_t AdPriority1 = 1;
    std::int32_t AdPriority2 = 2;
    std::int32_t AdPriority3 = 3;
    std::int32_t AdPriority4 = 4;
    /// Chartboost may be used for interstitials.
    bool CB_Promotion = false;
    /// Interstitial scheduling is on.
    bool AdsOn = false;
    /// The AdMob banner is requested when the AdMob adapter starts.
    bool BannerView = false;
    /// Interstitial opportunities passed so far in this run; only grows.
    std::int32_t adsCount = 0;

    // --- AppController_Jelk -----------------------------------------------------------------
    bool adShowing = false;

    // --- AdMob_Jelk -------------------------------------------------------------------------
    AdMobHandle bannerView = 0;
    AdMobHandle interstitial = 0;
    std::string bannerID;
    std::string interstitialID;
    std::string appId;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    AdMobPosition adPosition = AdMobPosition::Bottom;
    AdMobSize adSize = AdMobSize::Banner;
    /// The test device registered in every AdMob ad request (setting ads.admob.test_device).
    std::string testDevice;

    // --- Lovin_Jelk -------------------------------------------------------------------------
    std::string sdkKey;
};

/// The ad state of the run an engine belongs to (made on first use).
AdsState& adsState(Engine& engine);

}  // namespace jb::game
