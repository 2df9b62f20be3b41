/*
 * Maps the saved mode to one index and switches every container by it, so an empty `sets` does
 * nothing.
 */
#include "game/menus/ModeLevelSets.h"

#include "game/core/AppState.h"
#include "game/menus/MenuUi.h"

namespace jb::game {

void ModeLevelSets::onEnable() {
    int mode = appState(engine()).gameData.GetCurrentMode();
    if (mode < 0 || mode >= static_cast<int>(sets.size())) mode = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) setActive(sets[k], static_cast<int>(k) == mode);
}

}  // namespace jb::game
