/*
 * Button handlers that swap the in-game HUD for one of three panels and back: opening a panel
 * turns off gameOn but leaves the other panels as they are, so both ways back clear all three
 * through hidePanels first.
 */
#include "game/core/GamePlayTest_Jelk.h"

#include "game/core/BuildIndex.h"
#include "game/core/SetActive.h"

namespace jb::game {

void GamePlayTest_Jelk::btnPause() {
    setActive(pasuePannel, true);
    setActive(gameOn, false);
}

void GamePlayTest_Jelk::btnGameOver() {
    setActive(gameOverPannel, true);
    setActive(gameOn, false);
}

void GamePlayTest_Jelk::btnGameSuccess() {
    setActive(gameSuccessPannel, true);
    setActive(gameOn, false);
}

void GamePlayTest_Jelk::btnBack() {
    hidePanels();
    setActive(gameOn, true);
}

void GamePlayTest_Jelk::btnBackMainMenu() {
    hidePanels();
    engine().loadScene(kMenuSceneIndex);
}

void GamePlayTest_Jelk::hidePanels() {
    setActive(gameOverPannel, false);
    setActive(gameSuccessPannel, false);
    setActive(pasuePannel, false);
}

}  // namespace jb::game
