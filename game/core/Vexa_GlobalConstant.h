#pragma once
// Global state carried from scene to scene for one run of the app; never saved. One instance lives
// in the app-run object, so a fresh app start is a fresh struct with these initial values.

#include <cstdint>

namespace jb::game {

struct Vexa_GlobalConstant {
    /// Zero-based level index the gameplay scene sets up (0 to 20).
    std::int32_t selectedlevel = 0;
    /// Reward slot the next finished rewarded video pays: 0 free coins, 1 to 7 coin-store slots,
    /// anything else nothing.
    std::int32_t watchVideo = 1;
    /// The watch-video panel was opened from the creature store and returns there when closed.
    bool isGunStor = false;
    /// The menu scene is entered from a finished level and opens on level selection.
    bool isNextLevelCome = false;
    /// Complete but unclaimed achievements, shown on the main menu badge.
    std::int32_t notificationCount = 0;
    /// Mirror of the secondary gameplay panel's game-over flag.
    bool isGameOver = false;
    /// Ammunition shown by the creature store; nothing changes it.
    std::int32_t ammoCount = 0;
};

}  // namespace jb::game
