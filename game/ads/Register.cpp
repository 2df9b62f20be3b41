/*
 * Adds the eight advertising behaviours to the component registry so that scene files can name
 * them; registerGameComponents runs it once per process, and a new ad behaviour needs both its
 * include and its line here.
 */
#include "game/ads/Register.h"

#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsCallerJelk.h"
#include "game/ads/AdsIds_Jelk.h"
#include "game/ads/AdsTest_Jelk.h"
#include "game/ads/AppController_Jelk.h"
#include "game/ads/DestroyAdsLoadPannel.h"
#include "game/ads/Lovin_Jelk.h"
#include "game/ads/ShowAds_Jelk.h"

namespace jb::game {

void registerAdsComponents() {
    registerComponent<AdMob_Jelk>();
    registerComponent<AdsIds_Jelk>();
    registerComponent<AdsTest_Jelk>();
    registerComponent<AppController_Jelk>();
    registerComponent<AdsCallerJelk>();
    registerComponent<DestroyAdsLoadPannel>();
    registerComponent<Lovin_Jelk>();
    registerComponent<ShowAds_Jelk>();
}

}  // namespace jb::game
