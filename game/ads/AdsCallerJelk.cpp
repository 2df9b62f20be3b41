/*
 * Decides, for one panel, which network's interstitial to show and when. onEnable schedules
 * WaitToAdLoad, the probe's answer reaches InternetResponce, and a good answer runs dispatch for
 * the panel's adLocation. Menu and selection share menuRecipe, pause has its own order, and level
 * end walks AdPriority0 to AdPriority3 by mutual recursion: AdSequence picks the network,
 * networkStep tries it and advance moves on. The overlay in AdloadP is taken down once the probe
 * has answered. adsCount lives in AdsState, so a visit to one panel affects what another does.
 */
#include "game/ads/AdsCallerJelk.h"

#include <functional>

#include <exception>

#include "engine/base/Log.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/ConnectivityProbe.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsState.h"
#include "game/core/AppState.h"

namespace jb::game {

void AdsCallerJelk::onEnable() {
    AdsState& s = adsState(engine());
    if (!s.AdsOn) return;
    // The string is the operation name given in describe, so the two must be renamed together.
    invoke("WaitToAdLoad", kWaitSeconds, ClockKind::Unscaled);
    // The first main-menu visit of a run (adsCount 0) gets no overlay, because dispatch only
    // counts that visit and shows no ad.
    if ((adLocation != AdLocation::MainMenu || s.adsCount > 0) && networkReachable())
        AdloadP = engine().instantiate(AdLoadingPannel, Vec3{0, 0, 0}, eulerDegrees(Vec3{0, 0, 0}));
}

void AdsCallerJelk::WaitToAdLoad() {
    if (!networkReachable()) return;
    ConnectivityProbe* probe = engine().extension<ConnectivityProbe>();
    if (probe == nullptr) probe = &ConnectivityProbe::install(engine(), Settings{});
    // The answer may come after this component is gone, so the callback holds a Ref instead of
    // this. A Ref that no longer resolves gives null, the cast stays null and the answer is
    // dropped.
    Ref<Component> self = ref();
    probe->check([self](bool ok) {
        if (auto* caller = dynamic_cast<AdsCallerJelk*>(self.get())) caller->InternetResponce(ok);
    });
}

void AdsCallerJelk::InternetResponce(bool ok) {
    if (ok)
        dispatch();
    else
        removeOverlay();
}

void AdsCallerJelk::dispatch() {
    AdsState& s = adsState(engine());
    switch (adLocation) {
        case AdLocation::MainMenu:
            setFlags(true, false, false);
            // The first visit raises adsCount from 0 to 1 and shows nothing. If a selection panel
            // has already counted, even the first main-menu visit tries an ad.
            if (s.adsCount <= 0)
                s.adsCount = 1;
            else
                ShowMainMenuAd();
            removeOverlay();
            break;
        case AdLocation::Selection:
            s.adsCount += 1;
            ShowSelectionAd();
            removeOverlay();
            break;
        case AdLocation::Pause:
            setFlags(false, false, true);
            ShowPauseAd();
            removeOverlay();
            // Stops the game clock whether or not an ad was shown; this class does not start it
            // again.
            engine().clock().setTimeScale(0);
            break;
        case AdLocation::GameEnd:
            // Stored before the walk starts, so it is recorded even when no network has an ad.
            appState(engine()).gameData.store().setInt("AdsShow", 1);
            // Must come before AdSequence, because the Chartboost turn in AdCallMnager picks its
            // placement from isGameLoopEnd.
            setFlags(false, true, false);
            AdSequence();
            s.adsCount += 1;
            removeOverlay();
            engine().clock().setTimeScale(0);
            break;
    }
}

// A ready Chartboost ad ends the recipe at once; otherwise AdMob gets its turn within the same
// call. Standard exceptions stop here, so a failing SDK costs one ad and dispatch still finishes
// its remaining steps.
void AdsCallerJelk::menuRecipe(std::string_view showAt) {
    Engine& e = engine();
    const bool cb = adsState(e).CB_Promotion;
    try {
        ChartboostSdk& chartboost = adNetworks(e).chartboost();
        if (cb && chartboost.hasInterstitial(showAt)) {
            chartboost.showInterstitial(showAt);
            removeOverlay();
            return;
        }
        if (cb) {
            chartboost.cacheInterstitial(kPlacementMainMenuEnd);
            removeOverlay();
        }
        if (AdMob_Jelk::IsInterstitialReady(e)) {
            AdMob_Jelk::ShowInterstitial(e);
            removeOverlay();
        }
    } catch (const std::exception& ex) {
        removeOverlay();
        log::error(std::string("Ad request failed: ") + ex.what());
    }
}

void AdsCallerJelk::ShowMainMenuAd() {
    menuRecipe(kPlacementMainMenuEnd);
}

void AdsCallerJelk::ShowSelectionAd() {
    menuRecipe(kPlacementStatic);
}

void AdsCallerJelk::ShowPauseAd() {
    Engine& e = engine();
    try {
        AdNetworks& ads = adNetworks(e);
        // Only the first ready network shows: Unity Ads, then AppLovin, then AdMob. Chartboost has
        // no part in the pause recipe.
        if (ads.unityAds().isReady()) {
            removeOverlay();
            ads.unityAds().show({});
        } else if (ads.appLovin().hasPreloadedInterstitial()) {
            removeOverlay();
            ads.appLovin().showInterstitial();
        } else {
            // Prepares AppLovin for a later opportunity; it is not asked again here, so AdMob
            // takes this one.
            ads.appLovin().preloadInterstitial();
            if (AdMob_Jelk::IsInterstitialReady(e)) {
                removeOverlay();
                AdMob_Jelk::ShowInterstitial(e);
            }
        }
    } catch (const std::exception& ex) {
        removeOverlay();
        log::error(std::string("Ad request failed: ") + ex.what());
    }
}

void AdsCallerJelk::ShowGameEndAd() {
    Engine& e = engine();
    const bool cb = adsState(e).CB_Promotion;
    try {
        AdNetworks& ads = adNetworks(e);
        if (cb && ads.chartboost().hasInterstitial(kPlacementGameLoopEnd)) {
            ads.chartboost().showInterstitial(kPlacementGameLoopEnd);
            return;
        }
        if (cb) ads.chartboost().cacheInterstitial(kPlacementGameLoopEnd);
        if (ads.unityAds().isReady()) {
            ads.unityAds().show({});
        } else if (ads.appLovin().hasPreloadedInterstitial()) {
            ads.appLovin().showInterstitial();
        } else {
            ads.appLovin().preloadInterstitial();
            if (AdMob_Jelk::IsInterstitialReady(e)) AdMob_Jelk::ShowInterstitial(e);
        }
    } catch (const std::exception& ex) {
        log::error(std::string("Ad request failed: ") + ex.what());
    }
}

// With priorities 0, 1, 2, 3, Chartboost switched off, AdMob not ready and Unity Ads ready, count
// runs 0, 1, 2; Unity Ads then shows and count returns to 0.
void AdsCallerJelk::AdSequence() {
    const AdsState& s = adsState(engine());
    switch (count) {
        case 0:
            AdCallMnager(s.AdPriority0);
            break;
        case 1:
            AdCallMnager(s.AdPriority1);
            break;
        case 2:
            AdCallMnager(s.AdPriority2);
            break;
        case 3:
            AdCallMnager(s.AdPriority3);
            break;
        default:
            break;
    }
}

// A number outside 0 to 3 runs no step, so nothing calls advance and the walk ends there. The same
// holds for Chartboost when neither isGameLoopEnd nor isStatic is set.
void AdsCallerJelk::AdCallMnager(int adnum) {
    switch (adnum) {
        case 0:
            if (isGameLoopEnd)
                ChartBoostInterstitalGameLoopEnd();
            else if (isStatic)
                ChartBoostInterstitalStatic();
            break;
        case 1:
            AdmobInterstitail();
            break;
        case 2:
            UnityInterstitail();
            break;
        case 3:
            ApplovinInterstial();
            break;
        default:
            break;
    }
}

void AdsCallerJelk::advance() {
    // The bound lets count reach 4, for which AdSequence has no case, so the recursion stops after
    // the fourth network.
    if (count <= 3) {
        count += 1;
        AdSequence();
    }
}

void AdsCallerJelk::networkStep(const std::function<bool()>& tryShow) {
    try {
        if (tryShow()) {
            count = 0;
            return;
        }
    } catch (const std::exception& ex) {
        removeOverlay();
        log::error(ex.what());
        return;
    }
    // Called outside the try block, so an error from a later network is handled in that network's
    // own step and not again here.
    advance();
}

void AdsCallerJelk::chartboostStep(std::string_view location) {
    networkStep([&] {
        Engine& e = engine();
        ChartboostSdk& chartboost = adNetworks(e).chartboost();
        // Chartboost being switched off counts the same as having no ad: false sends the walk on.
        if (!adsState(e).CB_Promotion || !chartboost.hasInterstitial(location)) return false;
        chartboost.showInterstitial(location);
        return true;
    });
}

void AdsCallerJelk::ChartBoostInterstitalMainMenuEnd() {
    chartboostStep(kPlacementMainMenuEnd);
}

void AdsCallerJelk::ChartBoostInterstitalMainMenuStart() {
    chartboostStep(kPlacementMainMenuStart);
}

void AdsCallerJelk::ChartBoostInterstitalGameLoopEnd() {
    chartboostStep(kPlacementGameLoopEnd);
}

void AdsCallerJelk::ChartBoostInterstitalStatic() {
    chartboostStep(kPlacementStatic);
}

void AdsCallerJelk::AdmobInterstitail() {
    networkStep([&] {
        // A false answer has already started a new AdMob request, so moving on still prepares an
        // ad for later.
        if (!AdMob_Jelk::IsInterstitialReady(engine())) return false;
        AdMob_Jelk::ShowInterstitial(engine());
        return true;
    });
}

void AdsCallerJelk::UnityInterstitail() {
    networkStep([&] {
        UnityAdsSdk& unity = adNetworks(engine()).unityAds();
        if (!unity.isReady()) return false;
        unity.show({});
        return true;
    });
}

void AdsCallerJelk::ApplovinInterstial() {
    networkStep([&] {
        AppLovinSdk& lovin = adNetworks(engine()).appLovin();
        if (!lovin.hasPreloadedInterstitial()) {
            // The walk does not wait for this preload; it serves a later opportunity.
            lovin.preloadInterstitial();
            return false;
        }
        lovin.showInterstitial();
        return true;
    });
}

void AdsCallerJelk::removeOverlay() {
    // The overlay may already have removed itself, so a missing or departing object is expected
    // here. Clearing the Ref makes a second call do nothing, which matters because a recipe and
    // dispatch can both call this.
    if (GameObject* o = AdloadP.get(); o != nullptr && !o->isBeingRemoved()) engine().remove(*o);
    AdloadP = nullptr;
}

// Writes all three flags together, so none stays set from an earlier call.
void AdsCallerJelk::setFlags(bool mainMenuEnd, bool gameLoopEnd, bool isStaticFlag) {
    isMainMenuEnd = mainMenuEnd;
    isGameLoopEnd = gameLoopEnd;
    isStatic = isStaticFlag;
}

// Without a Device extension the run counts as offline: no overlay and no probe.
bool AdsCallerJelk::networkReachable() {
    Device* d = engine().extension<Device>();
    return d != nullptr && d->isNetworkReachable();
}

}  // namespace jb::game
