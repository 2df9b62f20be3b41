#pragma once
// Registration of the advertising behaviours for scene files.

namespace jb::game {

/// Makes the ad adapters, the interstitial scheduler, the reward dispatch and the coin store
/// loadable under their names (idempotent).
void registerAdsComponents();

}  // namespace jb::game
