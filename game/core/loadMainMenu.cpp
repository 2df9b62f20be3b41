/*
 * Leaves the scene change to LoadingScreen instead of loading the menu directly.
 */
#include "game/core/loadMainMenu.h"

#include "game/core/LoadingScreen.h"

namespace jb::game {

void loadMainMenu::onStart() {
    LoadingScreen::request(engine(), "Vexa_Menu1");
}

}  // namespace jb::game
