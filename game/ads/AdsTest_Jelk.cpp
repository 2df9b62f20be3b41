/*
 * Switches the test screen between its two panels, activating one before deactivating the other,
 * and starts the gameplay scene.
 */
#include "game/ads/AdsTest_Jelk.h"

namespace jb::game {

namespace {
void setActive(const Ref<GameObject>& obj, bool active) {
    // A reference that resolves to nothing is skipped.
    if (GameObject* o = obj.get()) o->setActive(active);
}
}  // namespace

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
