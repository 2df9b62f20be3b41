#pragma once
// AdMob_Jelk: owns the AdMob banner and interstitial of the run (their handles live in
// AdsState). The component starts the SDK once and keeps its object alive across scene loads;
// the static operations work on the run's state from anywhere.

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdsState.h"

namespace jb::game {

class AdMob_Jelk : public Behaviour {
public:
    /// AdMob's position and size of the same name as the configuration's.
    static AdMobPosition mapPosition(BannerPosition position);
    static AdMobSize mapSize(BannerSize size);

    /// Creates a banner for bannerID with adSize at adPosition, with the log handlers, and
    /// loads it.
    static void RequestBanner(Engine& engine);
    /// Replaces the interstitial with a new one for interstitialID (log handlers, and a closed
    /// handler that requests the next one) and loads it.
    static void RequestInterstitial(Engine& engine);
    /// True when the current interstitial has loaded; otherwise requests one and says false.
    static bool IsInterstitialReady(Engine& engine);
    /// Shows the current interstitial, then requests the next one at once.
    static void ShowInterstitial(Engine& engine);
    static void HideBanner(Engine& engine);
    static void DestroyBanner(Engine& engine);

    /// Start-up: SDK, keep alive, mapping, banner when BannerView, first interstitial.
    void onStart() override;

    static void describe(TypeBuilder<AdMob_Jelk>& t) { t.name("AdMob_Jelk"); }
};

}  // namespace jb::game
