/*
 * Checks the level index and the loading screen before changing anything, so a refused click
 * leaves the stored selection alone.
 */
#include "game/app/SimpleLevelMenu.h"

#include <string>

#include "engine/base/Log.h"
#include "game/core/AppState.h"

namespace jb::game {

void SimpleLevelMenu::levelBtnClick(int level) {
    if (level < 0 || level >= kLevelCount) {
        log::error("SimpleLevelMenu: no level " + std::to_string(level));
        return;
    }
    GameObject* screen = loadingScreen.get();
    if (screen == nullptr) {
        log::error("SimpleLevelMenu: loadingScreen is not set");
        return;
    }
    if (screen->activeSelf()) return;
    // Stored before activation, so code triggered by the screen sees it.
    appState(engine()).globalConstant.selectedlevel = level;
    screen->setActive(true);
}

}  // namespace jb::game
