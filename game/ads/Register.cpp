#include "game/ads/Register.h"

#include "game/ads/AdMob_Jelk.h"
#include "game/ads/AdsCallerJelk.h"
#include "game/ads/Data_Jelk.h"
#include "game/ads/DestroyAdsLoadPannel.h"
#include "game/ads/Vexa_InAppStore.h"

namespace jb::game {

void registerAdsComponents() {
    registerComponent<AdMob_Jelk>();
    registerComponent<AdsCallerJelk>();
    registerComponent<Data_Jelk>();
    registerComponent<DestroyAdsLoadPannel>();
    registerComponent<Items>();
    registerComponent<Vexa_InAppStore>();
}

}  // namespace jb::game
