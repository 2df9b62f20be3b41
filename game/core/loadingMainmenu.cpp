/*
 * Passes the menu scene's name to LoadingScreen, which handles the request.
 */
#include "game/core/loadingMainmenu.h"

#include "game/core/LoadingScreen.h"

namespace jb::game {

void loadingMainmenu::onStart() {
    LoadingScreen::request(engine(), "Vexa_Menu1");
}

}  // namespace jb::game
