#pragma once
// The gameplay test screen's panel buttons.

#include "engine/scene/Engine.h"

namespace jb::game {

class GamePlayTest_Jelk : public Behaviour {
public:
    Ref<GameObject> pasuePannel;
    Ref<GameObject> gameOverPannel;
    Ref<GameObject> gameSuccessPannel;
    /// The test screen's in-game HUD.
    Ref<GameObject> gameOn;

    void btnPause();
    void btnGameOver();
    void btnGameSuccess();
    /// Hides every panel and shows the HUD again.
    void btnBack();
    /// Hides every panel and loads build index 1 (the menu).
    void btnBackMainMenu();

    static void describe(TypeBuilder<GamePlayTest_Jelk>& t) {
        t.name("GamePlayTest_Jelk")
            .field("pasuePannel", &GamePlayTest_Jelk::pasuePannel)
            .field("gameOverPannel", &GamePlayTest_Jelk::gameOverPannel)
            .field("gameSuccessPannel", &GamePlayTest_Jelk::gameSuccessPannel)
            .field("gameOn", &GamePlayTest_Jelk::gameOn)
            .op("btnPause", &GamePlayTest_Jelk::btnPause)
            .op("btnGameOver", &GamePlayTest_Jelk::btnGameOver)
            .op("btnGameSuccess", &GamePlayTest_Jelk::btnGameSuccess)
            .op("btnBack", &GamePlayTest_Jelk::btnBack)
            .op("btnBackMainMenu", &GamePlayTest_Jelk::btnBackMainMenu);
    }

private:
    void hidePanels();
};

}  // namespace jb::game
