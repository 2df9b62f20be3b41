#pragma once
// AdsCallerJelk: the interstitial scheduler on one ad-opportunity panel. Each time the panel is
// enabled (and ads are on) it shows a loading overlay, waits 0.3 seconds, asks the
// connectivity probe whether the internet is really reachable and then runs its context's
// recipe; at level end it walks the configured network priorities until one has an ad ready.
//
// The 0.3-second wait counts real (unscaled) time, like the overlay's own self-removal
// (DestroyAdsLoadPannel): the pause and level-end panels appear while the game clock is
// stopped, and a wait on the scaled clock would never end there.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class AdsCallerJelk : public Behaviour {
public:
    enum class AdLocation : std::int32_t { MainMenu = 0, Selection = 1, Pause = 2, GameEnd = 3 };

    /// Seconds between the panel's appearance and the probe request.
    static constexpr float kWaitSeconds = 0.3f;

    // --- Scene fields -------------------------------------------------------------------------

    /// Loading overlay shown while an ad is fetched.
    TemplateRef AdLoadingPannel;
    AdLocation adLocation = AdLocation::MainMenu;

    // --- Runtime ------------------------------------------------------------------------------

    /// Position in the priority list during a level-end walk.
    int count = 0;
    bool isMainMenuEnd = false;
    bool isGameLoopEnd = false;
    bool isStatic = false;
    /// The live loading overlay, or none.
    Ref<GameObject> AdloadP;

    void onEnable() override;

    // --- Operations ---------------------------------------------------------------------------

    /// 0.3 seconds after enabling: asks the probe when the device reports a network.
    void WaitToAdLoad();
    /// The probe's answer: the context dispatch, or removing the overlay.
    void InternetResponce(bool ok);

    void ShowMainMenuAd();
    void ShowSelectionAd();
    void ShowPauseAd();
    /// Stand-alone level-end recipe (no code path of the game calls it).
    void ShowGameEndAd();
    /// One step of the priority walk at the current count.
    void AdSequence();
    /// Tries network number adnum once (0 Chartboost, 1 AdMob, 2 Unity Ads, 3 AppLovin).
    void AdCallMnager(int adnum);
    void ChartBoostInterstitalMainMenuEnd();
    void ChartBoostInterstitalMainMenuStart();
    void ChartBoostInterstitalGameLoopEnd();
    void ChartBoostInterstitalStatic();
    void AdmobInterstitail();
    void UnityInterstitail();
    void ApplovinInterstial();

    static void describe(TypeBuilder<AdsCallerJelk>& t) {
        t.name("AdsCallerJelk")
            .field("AdLoadingPannel", &AdsCallerJelk::AdLoadingPannel)
            .enumField("adLocation", &AdsCallerJelk::adLocation,
                       {"MainMenu", "Selection", "Pause", "GameEnd"})
            .op("WaitToAdLoad", &AdsCallerJelk::WaitToAdLoad)
            .op("ShowMainMenuAd", &AdsCallerJelk::ShowMainMenuAd)
            .op("ShowSelectionAd", &AdsCallerJelk::ShowSelectionAd)
            .op("ShowPauseAd", &AdsCallerJelk::ShowPauseAd)
            .op("ShowGameEndAd", &AdsCallerJelk::ShowGameEndAd)
            .op("AdSequence", &AdsCallerJelk::AdSequence)
            .op("AdCallMnager", &AdsCallerJelk::AdCallMnager)
            .op("ChartBoostInterstitalMainMenuEnd",
                &AdsCallerJelk::ChartBoostInterstitalMainMenuEnd)
            .op("ChartBoostInterstitalMainMenuStart",
                &AdsCallerJelk::ChartBoostInterstitalMainMenuStart)
            .op("ChartBoostInterstitalGameLoopEnd",
                &AdsCallerJelk::ChartBoostInterstitalGameLoopEnd)
            .op("ChartBoostInterstitalStatic", &AdsCallerJelk::ChartBoostInterstitalStatic)
            .op("AdmobInterstitail", &AdsCallerJelk::AdmobInterstitail)
            .op("UnityInterstitail", &AdsCallerJelk::UnityInterstitail)
            .op("ApplovinInterstial", &AdsCallerJelk::ApplovinInterstial);
    }

private:
    void dispatch();
    void removeOverlay();
    /// One network's turn in the walk: tryShow shows its ad and says so. A shown ad resets
    /// `count`; a thrown error removes the overlay, is logged and ends the walk; otherwise the
    /// walk moves on to the next network.
    void networkStep(const std::function<bool()>& tryShow);
    void setFlags(bool mainMenuEnd, bool gameLoopEnd, bool isStaticFlag);
    /// Main-menu and selection recipes: Chartboost at showAt, then AdMob.
    void menuRecipe(std::string_view showAt);
    void chartboostStep(std::string_view location);
    /// The walk's "nothing ready here": next priority while count is 3 or less.
    void advance();
    bool networkReachable();
};

/// Chartboost placements.
inline constexpr const char* kPlacementMainMenuEnd = "MainMenuEnd";
inline constexpr const char* kPlacementGameLoopEnd = "GameLoopEnd";
inline constexpr const char* kPlacementStatic = "Static";
inline constexpr const char* kPlacementMainMenuStart = "MainMenuStart";

}  // namespace jb::game
