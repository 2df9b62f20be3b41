#pragma once
// Registration of the achievements panel's component types for scene files.

namespace jb::game {

/// Makes Achievement, AchievementItem and AchievementManager loadable (idempotent).
void registerAchievementComponents();

}  // namespace jb::game
