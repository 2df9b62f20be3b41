#include "game/menus/Vexa_LevelSelectionController.h"

#include <string>

#include "engine/base/Log.h"
#include "game/core/AppState.h"
#include "game/core/PrefKeys.h"
#include "game/menus/MenuUi.h"

namespace jb::game {

namespace {
void unlock(const std::vector<Ref<Button>>& buttons, const std::vector<Ref<GameObject>>& locks,
            std::size_t at) {
    if (at < buttons.size())
        if (Button* b = buttons[at].get()) b->interactable = true;
    if (at < locks.size()) setActive(locks[at], false);
}
}  // namespace

// Every time the panel opens, not only the first: the mode may have changed since (the first
// mode's levels, then the second's, in one menu visit), and unlocking is all it ever does.
void Vexa_LevelSelectionController::onEnable() {
    AppState& app = appState(engine());
    currentlevel =
        app.gameData.store().getInt(prefkeys::kSelectedLevel, prefkeys::kSelectedLevelDefault);
    unlocklevelChase = app.gameData.GetCurrentChaselevel();
    unlocklevelEsc = app.gameData.GetCurrentEscelevel();
    if (app.gameData.GetCurrentMode() != 0)
        UnlockLevelEscap();
    else
        UnlockLevelChase();
}

void Vexa_LevelSelectionController::onStart() {
    soundmanager = engine().findObjectOfType<Vexa_SoundManager>(true);
}

// Polled each frame, so gold earned or spent elsewhere shows without a notification.
void Vexa_LevelSelectionController::onFrame() {
    menu::setText(totalGold, std::to_string(appState(engine()).gameData.GetGold()));
}

// The loops stop at the end of the button array: a count above it unlocks every button.
void Vexa_LevelSelectionController::UnlockLevelChase() {
    // Read again because this is also a bindable operation and may run after the saved count has
    // changed.
    unlocklevelChase = appState(engine()).gameData.GetCurrentChaselevel();
    log::info("unlocklevelChase" + std::to_string(unlocklevelChase));
    // A count of 3 unlocks indices 0, 1 and 2; zero or less unlocks none.
    for (int i = 0; i < unlocklevelChase && i < static_cast<int>(levelButtons.size()); ++i) {
        log::info(std::to_string(unlocklevelChase) + "& Current Level" +
                  std::to_string(currentlevel));
        unlock(levelButtons, locksImg, static_cast<std::size_t>(i));
    }
}

void Vexa_LevelSelectionController::UnlockLevelEscap() {
    unlocklevelEsc = appState(engine()).gameData.GetCurrentEscelevel();
    log::info("unlocklevelEsc" + std::to_string(unlocklevelEsc));
    for (int i = 0; i < unlocklevelEsc && i < static_cast<int>(levelButtons2.size()); ++i) {
        log::info("Iteration" + std::to_string(i));
        unlock(levelButtons2, locksImg2, static_cast<std::size_t>(i));
    }
}

void Vexa_LevelSelectionController::levelBtnClick(int levelnum) {
    setActive(LoadingScreen, true);
    gameObject().setActive(false);
    clickSound(soundmanager.get());
    appState(engine()).globalConstant.selectedlevel = levelnum;
}

void Vexa_LevelSelectionController::BtnBack() {
    clickSound(soundmanager.get());
}

}  // namespace jb::game
