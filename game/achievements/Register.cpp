/*
 * Registers the panel's component types through one templated call each, so another type needs its
 * own line here.
 */
#include "game/achievements/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/achievements/AchievementManager.h"

namespace jb::game {

void registerAchievementComponents() {
    registerComponent<Achievement>();
    registerComponent<AchievementItem>();
    registerComponent<AchievementManager>();
}

}  // namespace jb::game
