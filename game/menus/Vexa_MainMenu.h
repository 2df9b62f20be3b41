#pragma once
// Vexa_MainMenu: the menu scene's controller. It switches between the panels the scene places
// (first page, mode choice, creature store, level selection, settings, achievements, coin store,
// quit), opens store pages through the device, and keeps the gold display, the master volume
// and the achievement badge current. Every named press ends with the click sound.
//
// SCENE CONTRACT
// - Every main-menu button binds BtnClick with its own name; names outside the table do nothing.
// - `store` is the creature store the play button resets; `soundSlider` runs 0..1.

#include <string>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/Vexa_SoundManager.h"
#include "game/menus/Vexa_Store.h"

namespace jb::game {

class Vexa_MainMenu : public Behaviour {
public:
    // --- Scene fields -----------------------------------------------------------------------
    Ref<GameObject> ModeSelection;
    Ref<GameObject> weaponPannel;
    Ref<GameObject> weaponPannel2;
    Ref<GameObject> Levelselection;
    Ref<GameObject> settingPannel;
    Ref<GameObject> firstMenu;
    Ref<GameObject> watchVideoPannel;
    Ref<GameObject> quitPannel;
    Ref<GameObject> AchievementPannel;
    Ref<Vexa_Store> store;
    Ref<Slider> soundSlider;
    Ref<GameObject> notificationCircle;
    Ref<Text> notificationCircleText;
    Ref<Text> TotalCoins;
    Ref<Text> TotalCash;

    // --- Operations -------------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;

    /// The handler of every main-menu button: looks name up in the fixed button table (exact
    /// spelling) and runs its action, then the click sound. Unknown names do nothing.
    void BtnClick(const std::string& name);
    /// Opens the maker's developer page (a second address of the build). No click sound.
    void btn_More_Games();
    /// Writes the saved gold into TotalCoins and TotalCash.
    void CheckCoinsStart();

    static void describe(TypeBuilder<Vexa_MainMenu>& t) {
        t.name("Vexa_MainMenu")
            .field("ModeSelection", &Vexa_MainMenu::ModeSelection)
            .field("weaponPannel", &Vexa_MainMenu::weaponPannel)
            .field("weaponPannel2", &Vexa_MainMenu::weaponPannel2)
            .field("Levelselection", &Vexa_MainMenu::Levelselection)
            .field("settingPannel", &Vexa_MainMenu::settingPannel)
            .field("firstMenu", &Vexa_MainMenu::firstMenu)
            .field("watchVideoPannel", &Vexa_MainMenu::watchVideoPannel)
            .field("quitPannel", &Vexa_MainMenu::quitPannel)
            .field("AchievementPannel", &Vexa_MainMenu::AchievementPannel)
            .field("store", &Vexa_MainMenu::store)
            .field("soundSlider", &Vexa_MainMenu::soundSlider)
            .field("notificationCircle", &Vexa_MainMenu::notificationCircle)
            .field("notificationCircleText", &Vexa_MainMenu::notificationCircleText)
            .field("TotalCoins", &Vexa_MainMenu::TotalCoins)
            .field("TotalCash", &Vexa_MainMenu::TotalCash)
            .op("BtnClick", &Vexa_MainMenu::BtnClick)
            .op("btn_More_Games", &Vexa_MainMenu::btn_More_Games)
            .op("CheckCoinsStart", &Vexa_MainMenu::CheckCoinsStart);
    }

private:
    Ref<Vexa_SoundManager> soundManager;
};

}  // namespace jb::game
