#pragma once
// Registration of the advertising behaviours for scene files.

namespace jb::game {

/// Makes the ad adapters and the interstitial scheduler loadable under their names (idempotent).
void registerAdsComponents();

}  // namespace jb::game
