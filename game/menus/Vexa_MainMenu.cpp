/*
 * Runs the menu scene by turning panels on and off. A button press arrives in BtnClick as a name,
 * is looked up in one static table and runs a function that gets the menu and the engine as
 * arguments. onStart restores the saved volume and picks the opening panel; onFrame then copies
 * the slider to the master volume and refreshes the badge. The chosen mode goes into the shared
 * game data, where the store and level panels read it.
 */
#include "game/menus/Vexa_MainMenu.h"

#include <functional>
#include <map>

#include "engine/audio/AudioSystem.h"
#include "engine/services/Device.h"
#include "game/core/AppState.h"
#include "game/menus/MenuUi.h"

namespace jb::game {

using menu::setText;

namespace {

using Action = void (*)(Vexa_MainMenu&, Engine&);

void play(Vexa_MainMenu& m, Engine&) {
    setActive(m.firstMenu, false);
    setActive(m.weaponPannel, true);
    // The store may still show a creature the player browsed to but does not own; ResetItem then
    // goes back to creature 0.
    if (Vexa_Store* s = m.store.get()) s->ResetItem();
}

void openSettings(Vexa_MainMenu& m, Engine& e) {
    setActive(m.firstMenu, false);
    setActive(m.settingPannel, true);
    if (Slider* s = m.soundSlider.get()) s->setValue(appState(e).gameData.GetVolum());
}

void rateUs(Vexa_MainMenu&, Engine& e) {
    if (Device* d = e.extension<Device>()) d->openStorePage(d->packageId());
}

void more(Vexa_MainMenu&, Engine& e) {
    if (Device* d = e.extension<Device>()) d->openUrl(d->developerPageUrl());
}

void swap(const Ref<GameObject>& off, const Ref<GameObject>& on) {
    setActive(off, false);
    setActive(on, true);
}

// Built on first use and kept for the life of the process: the table itself never changes.
const std::map<std::string, Action, std::less<>>& buttonTable() {
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // Action.
    static const std::map<std::string, Action, std::less<>> table = {
        {"btnPlay", play},
        {"btnSetting", openSettings},
        {"btnRateUs", rateUs},
        {"btnMore", more},
        {"btnFreeCoins", [](Vexa_MainMenu& m, Engine&) { swap(m.firstMenu, m.watchVideoPannel); }},
        {"btnQuit", [](Vexa_MainMenu& m, Engine&) { swap(m.firstMenu, m.quitPannel); }},
        {"btnNo",
         [](Vexa_MainMenu& m, Engine&) {
             setActive(m.firstMenu, true);
             setActive(m.quitPannel, false);
         }},
        {"btnYes",
         [](Vexa_MainMenu&, Engine& e) {
             if (Device* d = e.extension<Device>()) d->requestQuit();
         }},
        {"btnBackMenu",
         [](Vexa_MainMenu& m, Engine& e) {
             setActive(m.settingPannel, false);
             setActive(m.weaponPannel, false);
             setActive(m.firstMenu, true);
             // The volume is saved here, on leaving the panel, while onFrame only applies the
             // slider as it moves. The entry also closes weaponPannel, so a back press from there
             // saves the volume as well.
             if (Slider* s = m.soundSlider.get()) appState(e).gameData.SetVolum(s->value());
         }},
        {"btnAchievement",
         [](Vexa_MainMenu& m, Engine&) { swap(m.firstMenu, m.AchievementPannel); }},
        {"btnAchievementBack",
         [](Vexa_MainMenu& m, Engine&) {
             setActive(m.firstMenu, true);
             setActive(m.AchievementPannel, false);
         }},
        {"mode1",
         [](Vexa_MainMenu& m, Engine& e) {
             // The mode is stored before the panel opens, so code that runs on its activation
             // already reads the new one.
             appState(e).gameData.SetCurrentMode(0);
             swap(m.ModeSelection, m.weaponPannel);
         }},
        {"mode2",
         [](Vexa_MainMenu& m, Engine& e) {
             appState(e).gameData.SetCurrentMode(1);
             setActive(m.weaponPannel2, true);
             setActive(m.ModeSelection, false);
         }},
    };
    return table;
}

}  // namespace

void Vexa_MainMenu::onStart() {
    if (AudioSystem* audio = engine().extension<AudioSystem>()) audio->setPaused(false);
    AppState& app = appState(engine());
    app.globalConstant.isGunStor = false;
    // Set before the first onFrame, which would otherwise send the slider's scene value to the
    // master volume.
    if (Slider* s = soundSlider.get()) s->setValue(app.gameData.GetVolum());
    if (app.globalConstant.isNextLevelCome) {
        // Cleared as it is used, so the next start of the menu opens on the first page unless the
        // flag is set again.
        app.globalConstant.isNextLevelCome = false;
        setActive(firstMenu, false);
        setActive(Levelselection, true);
    }
    soundManager = engine().findObjectOfType<Vexa_SoundManager>(true);
    if (Device* d = engine().extension<Device>()) d->setSleepTimeout(SleepTimeout::NeverSleep);
    CheckCoinsStart();
}

void Vexa_MainMenu::onFrame() {
    if (AudioSystem* audio = engine().extension<AudioSystem>(); audio && soundSlider)
        audio->setMasterVolume(soundSlider->value());
    const int count = appState(engine()).globalConstant.notificationCount;
    setText(notificationCircleText, std::to_string(count));
    if (count == 0) setActive(notificationCircle, false);
}

void Vexa_MainMenu::BtnClick(const std::string& name) {
    const auto& table = buttonTable();
    const auto it = table.find(name);
    if (it == table.end()) return;
    it->second(*this, engine());
    clickSound(soundManager.get());
}

void Vexa_MainMenu::btn_More_Games() {
    if (Device* d = engine().extension<Device>()) d->openUrl(d->moreGamesUrl());
}

// onFrame does not repeat this, so gold that changes while the menu is open appears in these texts
// only after another call.
void Vexa_MainMenu::CheckCoinsStart() {
    const std::string gold = std::to_string(appState(engine()).gameData.GetGold());
    setText(TotalCoins, gold);
    setText(TotalCash, gold);
}

}  // namespace jb::game
