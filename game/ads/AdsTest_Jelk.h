#pragma once
// AdsTest_Jelk: the three buttons of the ad test screen.

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class AdsTest_Jelk : public Behaviour {
public:
    Ref<GameObject> MainMenuPannel;
    Ref<GameObject> selectionPannel;

    void BtnMainMenu();
    void BtnSelection();
    /// Loads the scene "GamePlay".
    void BtnGamePlay();

    static void describe(TypeBuilder<AdsTest_Jelk>& t) {
        t.name("AdsTest_Jelk")
            .field("MainMenuPannel", &AdsTest_Jelk::MainMenuPannel)
            .field("selectionPannel", &AdsTest_Jelk::selectionPannel)
            .op("BtnMainMenu", &AdsTest_Jelk::BtnMainMenu)
            .op("BtnSelection", &AdsTest_Jelk::BtnSelection)
            .op("BtnGamePlay", &AdsTest_Jelk::BtnGamePlay);
    }
};

}  // namespace jb::game
