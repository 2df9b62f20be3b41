/*
 * Arms a one-shot removal of its own object on each enable, through a delayed call.
 */
#include "game/ads/DestroyAdsLoadPannel.h"

namespace jb::game {

void DestroyAdsLoadPannel::onEnable() {
    invoke(
        "DestroySelf", kLifetimeSeconds,
        [this] {
            // Something else may have started removing the object during the delay.
            if (!gameObject().isBeingRemoved()) engine().remove(gameObject());
        },
        ClockKind::Unscaled);
}

}  // namespace jb::game
