#pragma once
// Vexa_LevelSelectionController: the level-selection panel. Each game mode has its own row of
// level buttons with a lock image over each; each time the panel opens, the current mode's
// buttons are unlocked up to that mode's saved unlock count. A level button hands its level
// index to the gameplay scene through the global `selectedlevel` and shows the loading screen.
//
// SCENE CONTRACT
// - The controller sits on the panel object it hides when a level is chosen.
// - Every level button starts non-interactable with its lock image active; button i binds
//   levelBtnClick with the argument i. The controller only ever unlocks.

#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/Vexa_SoundManager.h"

namespace jb::game {

class Vexa_LevelSelectionController : public Behaviour {
public:
    // --- Scene fields -----------------------------------------------------------------------
    /// Mode 0's level buttons in level order, and their lock images.
    std::vector<Ref<Button>> levelButtons;
    std::vector<Ref<GameObject>> locksImg;
    /// Mode 1's level buttons in level order, and their lock images.
    std::vector<Ref<Button>> levelButtons2;
    std::vector<Ref<GameObject>> locksImg2;
    Ref<GameObject> LoadingScreen;
    Ref<Text> totalGold;

    // --- Runtime state ----------------------------------------------------------------------
    std::int32_t unlocklevelChase = 0;
    std::int32_t unlocklevelEsc = 0;
    /// The saved "selectedlevel", for a log line only.
    std::int32_t currentlevel = 0;

    // --- Operations -------------------------------------------------------------------------
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

    /// Unlocks mode 0's first "UnlockLevelChase" buttons.
    void UnlockLevelChase();
    /// Unlocks mode 1's first "UnlockLevelEsc" buttons.
    void UnlockLevelEscap();
    /// Starts level levelnum: loading screen on, this panel off, click, `selectedlevel` set.
    void levelBtnClick(int levelnum);
    /// The back button's click sound (the panel switch is wired in the scene).
    void BtnBack();

    static void describe(TypeBuilder<Vexa_LevelSelectionController>& t) {
        t.name("Vexa_LevelSelectionController")
            .field("levelButtons", &Vexa_LevelSelectionController::levelButtons)
            .field("locksImg", &Vexa_LevelSelectionController::locksImg)
            .field("levelButtons2", &Vexa_LevelSelectionController::levelButtons2)
            .field("locksImg2", &Vexa_LevelSelectionController::locksImg2)
            .field("LoadingScreen", &Vexa_LevelSelectionController::LoadingScreen)
            .field("totalGold", &Vexa_LevelSelectionController::totalGold)
            .op("UnlockLevelChase", &Vexa_LevelSelectionController::UnlockLevelChase)
            .op("UnlockLevelEscap", &Vexa_LevelSelectionController::UnlockLevelEscap)
            .op("levelBtnClick", &Vexa_LevelSelectionController::levelBtnClick)
            .op("BtnBack", &Vexa_LevelSelectionController::BtnBack);
    }

private:
    Ref<Vexa_SoundManager> soundmanager;
};

}  // namespace jb::game
