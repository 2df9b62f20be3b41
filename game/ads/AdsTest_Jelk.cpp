/*
 * Swaps the test screen's two panels, switching one on and the other off, or leaves for the
 * gameplay scene.
 */
#include "game/ads/AdsTest_Jelk.h"
#include "game/core/SetActive.h"

namespace jb::game {

void AdsTest_Jelk::BtnMainMenu() {
    setActive(MainMenuPannel, true);
    setActive(selectionPannel, false);
}

void AdsTest_Jelk::BtnSelection() {
    setActive(selectionPannel, true);
    setActive(MainMenuPannel, false);
}

void AdsTest_Jelk::BtnGamePlay() {
    engine().loadScene("GamePlay");
}

}  // namespace jb::game
