// The menu scene as committed: the main menu's button table and start, level unlocking per mode,
// the creature store's carousel, buying and ownership, settings applied at start, the
// achievement list with claims and the badge, keyboard focus with the back buttons, and the
// click sound.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "engine/storage/Base64.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/achievements/AchievementManager.h"
#include "game/core/Measures.h"
#include "game/core/PrefKeys.h"
#include "game/menus/Vexa_MainMenu.h"
#include "game/menus/Vexa_SoundManager.h"
#include "game/menus/Vexa_Store.h"
#include "tests/game/menus/MenuFixture.h"

namespace jb::game::testing {
namespace {

// These paths begin at the scene's root and suit at(), active(), text() and interactable().
// click() puts "Menu/" in front by itself, so its arguments are written without that part.
const std::string kStore = "Menu/CreatureStore/Content/";
// Built from kStore, so it must stay below it: constants in one file are initialised from top to
// bottom.
const std::string kInfo = kStore + "InfoBar/";

// Valid once open() has loaded the scene; before that there is no menu to dereference.
Vexa_MainMenu& mainMenu(Engine& e) {
    return *e.findObjectOfType<Vexa_MainMenu>(true);
}

// ---- Main menu ------------------------------------------------------------------------------

TEST_F(MenuScene, FreshStartShowsTheFirstPageWithSavedVolumeAndGold) {
    // The gold is saved before the scene loads, so the bar must pick it up from storage at start
    // rather than from a later change.
    open([&] { data.SetGold(730); });
    EXPECT_TRUE(active("Menu/FirstMenu"));
    for (const char* p :
         {"Menu/ModeSelection", "Menu/CreatureStore", "Menu/LevelSelection", "Menu/Settings",
          "Menu/AchievementPanel", "Menu/CoinStore", "Menu/QuitPanel", "Menu/LoadingScreen"})
        EXPECT_FALSE(active(p)) << p;
    EXPECT_EQ(text("Menu/GoldBar/Gold/Amount"), "730");
    // No volume was saved in this run, so full volume is the default.
    EXPECT_FLOAT_EQ(e.extension<AudioSystem>()->masterVolume(), 1.0f);
    EXPECT_EQ(e.extension<Device>()->sleepTimeout(), SleepTimeout::NeverSleep);
}

TEST_F(MenuScene, ButtonTableIgnoresUnknownNamesAndCaseVariants) {
    open();
    Vexa_MainMenu& m = mainMenu(e);
    // Calls the table directly, which lets names be tried that need no widget behind them.
    // Matching is exact: another case, an empty name or a trailing space must open nothing.
    for (const char* name : {"btnplay", "BTNQUIT", "", "btnPlay "}) m.BtnClick(name);
    frames(1);
    EXPECT_TRUE(active("Menu/FirstMenu"));
    EXPECT_FALSE(active("Menu/CreatureStore"));
    EXPECT_FALSE(active("Menu/QuitPanel"));
}

TEST_F(MenuScene, QuitPanelAndStorePages) {
    open();
    Device& d = *e.extension<Device>();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnQuit"));
    EXPECT_TRUE(active("Menu/QuitPanel"));
    EXPECT_FALSE(active("Menu/FirstMenu"));
    ASSERT_TRUE(click("QuitPanel/BtnNo"));
    EXPECT_TRUE(active("Menu/FirstMenu"));
    EXPECT_FALSE(active("Menu/QuitPanel"));
    // Checked before BtnYes is pressed, so the later request can come from that button alone and
    // not from opening or leaving the panel.
    EXPECT_FALSE(d.quitRequested());

    ASSERT_TRUE(click("FirstMenu/Buttons/BtnRateUs"));
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnMore"));
    mainMenu(e).btn_More_Games();
    // The whole list is compared, so the order of the three calls above matters: rating opens this
    // package's store page, BtnMore the developer's page and btn_More_Games the third address.
    const std::vector<std::string> want = {d.storePageUrl(d.packageId()), d.developerPageUrl(),
                                           d.moreGamesUrl()};
    EXPECT_EQ(d.openedUrls(), want);
    // If these two were equal, the comparison above could not tell whether the two buttons had
    // been swapped.
    EXPECT_NE(d.developerPageUrl(), d.moreGamesUrl());

    ASSERT_TRUE(click("FirstMenu/Buttons/BtnQuit"));
    ASSERT_TRUE(click("QuitPanel/BtnYes"));
    EXPECT_TRUE(d.quitRequested());
}

// A finger dragging the volume slider carries the knob: the knob's centre stays on the value.
TEST_F(MenuScene, VolumeKnobFollowsTheFinger) {
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnSetting"));
    frames(1);
    const std::string path = "Menu/Settings/Rows/Volume/Slider";
    // The track stays put, so it is measured once, while the knob is measured again after each
    // move. The pointer works in the same screen coordinates: on a track starting at 100 and 200
    // wide, 0.3 is x = 160.
    const Rect track = *ui().screenRect(*at(path));
    const float y = track.y + track.height / 2;
    // The press lands at 0.9, which is none of the positions checked below, so each value read
    // must come from a move and not from the press.
    ui().pointerDown({track.x + track.width * 0.9f, y});
    for (const float t : {0.6f, 0.3f, 0.1f}) {
        ui().pointerMove({track.x + track.width * t, y});
        frames(1);
        EXPECT_NEAR(at(path)->getComponent<Slider>()->value(), t, 0.01f);
        GameObject* knobObject = at(path + "/Fill/Knob");
        ASSERT_NE(knobObject, nullptr) << "the knob rides on the fill";
        const Rect knob = *ui().screenRect(*knobObject);
        EXPECT_NEAR(knob.x + knob.width / 2, track.x + track.width * t, 1.0f) << "at " << t;
    }
    ui().pointerUp({track.x + track.width * 0.1f, y});
}

TEST_F(MenuScene, VolumeIsSavedOnlyThroughTheSettingsBackButton) {
    open([&] { data.SetVolum(0.8f); });
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnSetting"));
    Slider& slider = *at("Menu/Settings/Rows/Volume/Slider")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 0.8f);
    // Sets the slider from code instead of dragging it. The audio follows at once while the saved
    // value stays 0.8 until the panel's back button writes it, so leaving by another way must not
    // be assumed to save.
    slider.setValue(0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(e.extension<AudioSystem>()->masterVolume(), 0.25f) << "applies at once";
    EXPECT_FLOAT_EQ(data.GetVolum(), 0.8f) << "not saved yet";
    ASSERT_TRUE(click("Settings/BackButton"));
    EXPECT_FLOAT_EQ(data.GetVolum(), 0.25f);
    EXPECT_TRUE(active("Menu/FirstMenu"));
}

TEST_F(MenuScene, ReturnFromANextLevelOpensLevelSelectionOnce) {
    // Both flags are set as a finished level would leave them, before the scene's start reads
    // them. The start has to clear them as well as act on them.
    open([&] {
        st.globalConstant.isNextLevelCome = true;
        st.globalConstant.isGunStor = true;
    });
    EXPECT_TRUE(active("Menu/LevelSelection"));
    EXPECT_FALSE(active("Menu/FirstMenu"));
    EXPECT_FALSE(st.globalConstant.isNextLevelCome);
    EXPECT_FALSE(st.globalConstant.isGunStor);
    // Loaded again in the same app, whose global state outlives the scene. The first page appears
    // because the flag was cleared; a flag left set would send each return to the level selection.
    ASSERT_TRUE(e.loadScene("Menu"));
    frames(1);
    EXPECT_TRUE(active("Menu/FirstMenu")) << "a normal return opens the first page";
}

// ---- Level selection --------------------------------------------------------------------------

struct UnlockCase {
    // The mode and the two saved unlock counts to start from; a count of -1 is not written, so the
    // app sees a key that does not exist.
    int mode, chase, esc;
    // How many buttons must be open in each set. The set of the mode not being played expects 0,
    // whatever its saved count.
    int chaseOpen, escOpen;
};

TEST_F(MenuScene, UnlockCountsOpenOnlyTheCurrentModesButtons) {
    // Nothing saved opens one level, but a saved 0 opens none, so the default and zero are
    // different cases. A saved 50 opens the 21 buttons there are and must not run past them.
    const UnlockCase cases[] = {
        {0, -1, -1, 1, 0},  // fresh install: nothing saved
        {0, 3, 5, 3, 0},   {1, 10, 2, 0, 2}, {0, 50, 1, 21, 0}, {0, 0, 1, 0, 0}, {1, 1, 50, 0, 21},
    };
    for (const UnlockCase& c : cases) {
        // Each case gets an app of its own, since a count saved by an earlier case would spoil the
        // ones that expect nothing saved. The fixture's own app stays unused here.
        GameApp fresh(AppOptions::throwaway());
        Engine& fe = fresh.engine();
        if (c.chase >= 0) fresh.state().gameData.SetCurrentChaselevel(c.chase);
        if (c.esc >= 0) fresh.store().setInt(prefkeys::kUnlockLevelEsc, c.esc);
        fresh.state().gameData.SetCurrentMode(c.mode);
        ASSERT_TRUE(fe.loadScene("Menu"));
        fe.tick(kMenuFrame);
        // Shown directly rather than through the mode cards, because clicking a card would save a
        // mode and overwrite the one under test.
        fe.findPath("/Menu/LevelSelection")->setActive(true);
        fe.tick(kMenuFrame);
        // Counts the open buttons of one set and checks on the way that each lock shows exactly
        // when its button is closed. It also rejects gaps: with 0, 1 and 3 open, n is 2 when i
        // reaches 3 and the check fails.
        auto opened = [&](const char* set) {
            int n = 0;
            for (int i = 0; i < 21; ++i) {
                // Level numbers have two digits, so 9 becomes Level_09 and 10 becomes Level_10.
                const std::string b = std::string("/Menu/LevelSelection/") + set + "/Level_" +
                                      (i < 10 ? "0" : "") + std::to_string(i);
                const bool open = fe.findPath(b)->getComponent<Button>()->interactable;
                EXPECT_EQ(open, !fe.findPath(b + "/Lock")->activeSelf()) << b;
                if (open) {
                    EXPECT_EQ(i, n) << "buttons open from the first on";
                    ++n;
                }
            }
            return n;
        };
        EXPECT_EQ(opened("ChaseLevels"), c.chaseOpen) << "mode " << c.mode << " chase " << c.chase;
        EXPECT_EQ(opened("EscapeLevels"), c.escOpen) << "mode " << c.mode << " esc " << c.esc;
        const bool chaseShown = fe.findPath("/Menu/LevelSelection/ChaseLevels")->activeSelf();
        EXPECT_EQ(chaseShown, c.mode == 0) << "the mode's set is the one shown";
    }
}

TEST_F(MenuScene, LevelButtonHandsItsIndexToTheMissionPanelAndOnToLoading) {
    LogCapture logs;
    // A count of 3 opens indices 0 to 2. The test then presses on both sides of that edge:
    // Level_03 is the first locked button and Level_02 the last open one.
    open([&] { data.SetCurrentChaselevel(3); });
    toLevelSelection(0);
    EXPECT_TRUE(logs.contains("unlocklevelChase3"));
    EXPECT_EQ(logs.count("3& Current Level1"), 3);
    EXPECT_FALSE(click("LevelSelection/ChaseLevels/Level_03")) << "locked";
    ASSERT_TRUE(click("LevelSelection/ChaseLevels/Level_02"));
    // The index is stored from 0, just as in the button's name, so the third level is 2.
    EXPECT_EQ(st.globalConstant.selectedlevel, 2);
    EXPECT_FALSE(active("Menu/LevelSelection"));
    EXPECT_TRUE(active("Menu/MissionPanel"));
    EXPECT_FALSE(active("Menu/LoadingScreen"));
    // Choosing a level only leads to the mission panel; loading waits for this second press.
    ASSERT_TRUE(click("MissionPanel/Frame/btnGo"));
    EXPECT_TRUE(active("Menu/LoadingScreen"));
}

TEST_F(MenuScene, ModeChoiceIsSavedAndShowsThatModesLevels) {
    LogCapture logs;
    // Four chase levels are saved and nothing for escape. Escape must then open its first level
    // alone, which shows that the chase count does not leak into it.
    open([&] { data.SetCurrentChaselevel(4); });
    toLevelSelection(1);
    EXPECT_EQ(data.GetCurrentMode(), 1);
    EXPECT_TRUE(active("Menu/LevelSelection/EscapeLevels"));
    EXPECT_FALSE(active("Menu/LevelSelection/ChaseLevels"));
    EXPECT_TRUE(logs.contains("unlocklevelEsc1"));
    EXPECT_TRUE(logs.contains("Iteration0"));
    EXPECT_TRUE(interactable("Menu/LevelSelection/EscapeLevels/Level_00"));
    EXPECT_FALSE(interactable("Menu/LevelSelection/EscapeLevels/Level_01"));
}

TEST_F(MenuScene, BothModesShowTheirOwnUnlocksInOneMenuVisit) {
    // Two different counts, so a set that showed the other mode's unlocks would be caught.
    open([&] {
        data.SetCurrentChaselevel(2);
        data.SetCurrentEscelevel(3);
    });
    toLevelSelection(0);
    EXPECT_TRUE(interactable("Menu/LevelSelection/ChaseLevels/Level_01"));
    // Two steps back are needed because toLevelSelection() starts from the first page's play
    // button. The scene is not loaded again in between, so the second visit has to refresh the
    // buttons itself.
    ASSERT_TRUE(click("LevelSelection/BackButton"));
    ASSERT_TRUE(click("CreatureStore/Content/BackButton"));
    toLevelSelection(1);
    // Goes one past the saved count of 3: buttons 0 to 2 are open and button 3 still shows its
    // lock.
    for (int i = 0; i < 4; ++i) {
        const std::string b = "Menu/LevelSelection/EscapeLevels/Level_0" + std::to_string(i);
        EXPECT_EQ(interactable(b), i < 3) << b;
        EXPECT_EQ(active(b + "/Lock"), i >= 3) << b;
    }
}

// ---- Creature store ---------------------------------------------------------------------------

TEST_F(MenuScene, TheCreatureOnShowIsSavedAsTheOneThatPlays) {
    // A "currentGun" left behind (a crocodile browsed but not bought, an older save) must not
    // play behind creature 0's select button.
    const std::vector<std::vector<std::string>> routes = {
        {"FirstMenu/Buttons/BtnCreatures"}, {"FirstMenu/Buttons/BtnPlay", "ModeSelection/Mode1"}};
    // The store can be reached from its own button or by way of a mode card, and both must bring
    // the saved creature in line with the one on show. Widgets are clicked through the fresh app's
    // UiSystem, as the fixture's click() drives another app.
    for (const auto& route : routes) {
        GameApp fresh(AppOptions::throwaway());
        fresh.state().gameData.SetCurrentGunIndex(2);
        ASSERT_TRUE(fresh.engine().loadScene("Menu"));
        fresh.engine().tick(kMenuFrame);
        for (const std::string& b : route) {
            ASSERT_TRUE(fresh.engine().extension<UiSystem>()->clickObject("Menu/" + b)) << b;
            fresh.engine().tick(kMenuFrame);
        }
        EXPECT_TRUE(fresh.engine().findPath("/" + kInfo + "SelectButton")->activeInHierarchy());
        EXPECT_EQ(fresh.state().gameData.GetCurrentGunIndex(), 0) << route.front();
    }
    // ResetItem on an owned creature on show saves it too.
    open([&] {
        data.SetPurchasedItemList({0, 1});
        data.SetGold(0);
    });
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
    // Creature 1 is on show and owned. Saving 3 behind the store's back means that the 1 read
    // below can only have been written by ResetItem().
    data.SetCurrentGunIndex(3);
    e.findObjectOfType<Vexa_Store>()->ResetItem();
    EXPECT_EQ(data.GetCurrentGunIndex(), 1);
}

TEST_F(MenuScene, CarouselShowsEachCreatureWithItsPriceAndWraps) {
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    Vexa_Store& store = *e.findObjectOfType<Vexa_Store>();
    EXPECT_TRUE(active(kInfo + "SelectButton")) << "creature 0 is owned from the start";
    EXPECT_FALSE(active(kInfo + "BuyButton"));
    const std::vector<std::string> prices = {"1500", "3000", "5000"};
    // Walks the three creatures that have a price. Creature 0 is owned and has no entry in the
    // list, so creature k finds its price at k - 1.
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
        EXPECT_EQ(store.index, k);
        EXPECT_EQ(data.GetCurrentGunIndex(), k) << "saved on every move";
        EXPECT_TRUE(active(kInfo + "BuyButton"));
        EXPECT_FALSE(active(kInfo + "SelectButton"));
        EXPECT_EQ(text(kInfo + "PricePanel/Price"), prices[static_cast<std::size_t>(k - 1)]);
        for (std::size_t m = 0; m < store.Items.size(); ++m)
            EXPECT_EQ(store.Items[m]->activeSelf(), static_cast<int>(m) == k);
        // The camera's target must change together with the model, or the view would stay on the
        // place of the creature before.
        EXPECT_EQ(store.followcamtarget->target.get(), store.Cameraposition[k].get());
        EXPECT_FALSE(click("CreatureStore/Content/BtnNext")) << "locked for 0.7 s";
        // Waits out the lock. The two clicks above ran a frame each, so 23 frames of 1/30 s have
        // passed, about 0.77 s; after a single click the same wait gives 22 frames, about 0.73 s.
        frames(21);
    }
    ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
    EXPECT_EQ(store.index, 0) << "next on the last shows the first";
    frames(21);
    ASSERT_TRUE(click("CreatureStore/Content/BtnPrevious"));
    EXPECT_EQ(store.index, 3) << "previous on the first shows the last";
    EXPECT_EQ(at(kInfo + "Name")->getComponent<Text>()->localizationKey(), "creature.dinosaur2");
}

TEST_F(MenuScene, BuyingNeedsTheWholePriceAndIsSavedForBothModes) {
    // One short of the 1500 that creature 1 costs. A refusal must leave the gold, the owned list
    // and the kGuns key untouched.
    open([&] { data.SetGold(1499); });
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
    ASSERT_TRUE(click(std::string("CreatureStore/Content/InfoBar/BuyButton")));
    EXPECT_TRUE(active("Menu/CreatureStore/ErrorPanel"));
    EXPECT_EQ(data.GetGold(), 1499);
    EXPECT_EQ(data.GetPurchaseItemList(), std::vector<int>{0});
    EXPECT_FALSE(app.store().hasKey(prefkeys::kGuns));
    ASSERT_TRUE(click("CreatureStore/ErrorPanel/BtnCancel"));
    EXPECT_FALSE(active("Menu/CreatureStore/ErrorPanel"));

    // Exactly the price is enough and leaves 0.
    data.SetGold(1500);
    ASSERT_TRUE(click("CreatureStore/Content/InfoBar/BuyButton"));
    EXPECT_EQ(data.GetGold(), 0);
    EXPECT_EQ(data.GetPurchaseItemList(), (std::vector<int>{0, 1}));
    // The purchase was made in mode 0 but goes into both lists, as each mode reads ownership from
    // its own. Writing one list alone would make the player buy the creature twice.
    EXPECT_EQ(data.GetPurchaseItem2List(), (std::vector<int>{0, 1}));
    EXPECT_EQ(app.store().getInt(prefkeys::kGuns, -1), 1);
    EXPECT_TRUE(active(kInfo + "SelectButton"));
    EXPECT_FALSE(active(kInfo + "BuyButton"));

    // A buy call on an owned creature (its button is hidden) takes nothing.
    data.SetGold(5000);
    // 5000 would cover the price more than three times, so it is ownership and not a lack of gold
    // that stops the purchase.
    e.findObjectOfType<Vexa_Store>()->Buy();
    EXPECT_EQ(data.GetGold(), 5000);
    EXPECT_EQ(data.GetPurchaseItemList(), (std::vector<int>{0, 1}));

    ASSERT_TRUE(click("CreatureStore/Content/BackButton"));
    // The mode is switched while the first page is showing, so the store opens anew and reads the
    // second list.
    data.SetCurrentMode(1);
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    Vexa_Store& store = *e.findObjectOfType<Vexa_Store>();
    store.SelectedGun(1);
    EXPECT_TRUE(active(kInfo + "SelectButton")) << "bought in mode 0, owned in mode 1";
}

TEST_F(MenuScene, UnownedCreatureOffersNoSelectAndPlayResetsTheStore) {
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
    // The click has to fail because the button is hidden; otherwise a creature that was not paid
    // for could be taken into a level.
    EXPECT_FALSE(click("CreatureStore/Content/InfoBar/SelectButton")) << "hidden when unowned";
    ASSERT_TRUE(click("CreatureStore/Content/BackButton"));
    EXPECT_EQ(data.GetCurrentGunIndex(), 1) << "browsing saves the creature shown";
    // Browsing left creature 1 saved although it is not owned. Opening the store again puts both
    // the carousel and the saved index back to 0, so the two never disagree behind the select
    // button.
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    EXPECT_EQ(e.findObjectOfType<Vexa_Store>()->index, 0);
    EXPECT_EQ(data.GetCurrentGunIndex(), 0);
    EXPECT_TRUE(active(kInfo + "SelectButton"));
}

TEST_F(MenuScene, StoreOpensTheWatchVideoPanelWithTheReturnFlag) {
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    ASSERT_TRUE(click("CreatureStore/Content/BtnGetGold"));
    // The coin store's cancel button reads this flag to come back here instead of going to the
    // main panel, and clears it as it does so.
    EXPECT_TRUE(st.globalConstant.isGunStor);
    EXPECT_FALSE(active("Menu/CreatureStore/Content"));
    EXPECT_TRUE(active("Menu/CoinStore"));
}

// ---- Settings ---------------------------------------------------------------------------------

struct StartSetting {
    // The values saved before the scene loads; -1 means that nothing is written.
    int graphic, language;
    int quality;
    int toggleOn;  // -1: as the scene set them (low on)
    const char* languageName;
    int dropDown;
};

TEST_F(MenuScene, SavedQualityAndLanguageApplyWhenTheMenuOpens) {
    // Quality and language are judged apart: with -3 and 5 the quality is ignored while French
    // still applies. Quality accepts 0 to 2 and language 0 to 5, so 7 and 9 fall outside.
    const StartSetting cases[] = {
        {-1, -1, 0, 0, "English", 0},  // fresh install
        {2, 2, 2, 2, "Japanese", 2},  {1, 4, 1, 1, "Spanish", 4},
        {7, 9, 0, -1, "English", 0},  // out of range: ignored
        {-3, 5, 0, -1, "French", 5},
    };
    for (const StartSetting& c : cases) {
        GameApp fresh(AppOptions::throwaway());
        Engine& fe = fresh.engine();
        // Compared with -1 and not with zero, so that the invalid -3 really is saved and reaches
        // the start code.
        if (c.graphic != -1) fresh.state().gameData.SetGraphicLevel(c.graphic);
        if (c.language >= 0) fresh.store().setInt(prefkeys::kLanguage, c.language);
        ASSERT_TRUE(fe.loadScene("Menu"));
        fe.tick(kMenuFrame);
        // Hides the fixture's at() inside this loop, which is why the widgets below are looked up
        // with findPath().
        const std::string at =
            "saved " + std::to_string(c.graphic) + "/" + std::to_string(c.language);
        EXPECT_EQ(fe.extension<Device>()->qualityLevel(), c.quality) << at;
        EXPECT_EQ(fe.extension<Localization>()->language(), c.languageName) << at;
        const std::string base = "/Menu/Settings/Rows/";
        EXPECT_EQ(fe.findPath(base + "Language/DropDown")->getComponent<Dropdown>()->value(),
                  c.dropDown)
            << at;
        // An ignored quality leaves the toggles as the scene has them, with the first one on. The
        // expected toggle is then 0, the same as on a fresh install, though nothing was applied.
        const int on = c.toggleOn < 0 ? 0 : c.toggleOn;
        // Checks all three toggles, so a second one left on fails as surely as the right one being
        // off.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fe.findPath(base + "Quality/Q" + std::to_string(k) + "/Check")
                          ->getComponent<Toggle>()
                          ->isOn(),
                      k == on)
                << at << " toggle " << k;
    }
}

TEST_F(MenuScene, SettingsButtonsSaveAndApplyAtOnce) {
    LogCapture logs;
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnSetting"));
    ASSERT_TRUE(click("Settings/Rows/Quality/Q2"));
    EXPECT_EQ(data.GetGraphicLevel(), 2);
    EXPECT_EQ(e.extension<Device>()->qualityLevel(), 2);
    EXPECT_TRUE(logs.contains("H"));
    EXPECT_TRUE(at("Menu/Settings/Rows/Quality/Q2/Check")->getComponent<Toggle>()->isOn());
    EXPECT_FALSE(at("Menu/Settings/Rows/Quality/Q0/Check")->getComponent<Toggle>()->isOn());

    // The drop-down offers all six languages and follows the language buttons.
    const Dropdown* dd = at("Menu/Settings/Rows/Language/DropDown")->getComponent<Dropdown>();
    // Buttons and drop-down take turns, each time with another language, so both directions are
    // proved: a button moves the drop-down's value, and an option picked there is saved and
    // applied like a button press.
    ASSERT_TRUE(click("Settings/Rows/Language/Lang5"));
    EXPECT_EQ(app.store().getInt(prefkeys::kLanguage, 0), 5);
    EXPECT_EQ(e.extension<Localization>()->language(), "French");
    EXPECT_EQ(dd->value(), 5);
    // The caption gives the language's own name, whereas language() returns the English one.
    EXPECT_EQ(dd->captionText->text, "Fran\u00e7ais");
    // This goes straight to the UiSystem, so the path includes "Menu/" and the frame that click()
    // would run has to be run by hand.
    ASSERT_TRUE(ui().clickDropdownOption("Menu/Settings/Rows/Language/DropDown", 2));
    frames(1);
    EXPECT_EQ(app.store().getInt(prefkeys::kLanguage, 0), 2);
    EXPECT_EQ(e.extension<Localization>()->language(), "Japanese");
    ASSERT_TRUE(click("Settings/Rows/Language/Lang3"));
    EXPECT_EQ(dd->value(), 3);
    ASSERT_TRUE(ui().clickDropdownOption("Menu/Settings/Rows/Language/DropDown", 5));
    frames(1);
    EXPECT_EQ(app.store().getInt(prefkeys::kLanguage, 0), 5);
    EXPECT_EQ(e.extension<Localization>()->language(), "French");
}

// ---- Achievements -----------------------------------------------------------------------------

TEST_F(MenuScene, AchievementRowsFollowSavedProgressAndClaims) {
    LogCapture logs;
    // The five achievements cover the edges: exactly at the target, above it, below it, claimed,
    // and claimed with an odd value. They must be saved before the load, because the rows are
    // built at start.
    open([&] {
        data.SetAchievementProgressData("Kill 5 Enemy", 5);  // exactly the target
        data.SetAchievementProgressData("First Win", 3);     // above the target of 1
        data.SetAchievementProgressData("Level Five", 2);    // incomplete
        data.SetAchievementProgressData("Collector", 3);     // complete and claimed
        data.SetAchievemenClaim("isCollector", true);
        data.SetAchievementProgressData("Gold Hoarder", 5000);  // claim value 2 reads false
        app.store().setInt("isGold Hoarder", 2);
    });
    // Kill 5 Enemy, First Win and Gold Hoarder are complete and unclaimed. Level Five falls short
    // and Collector is already claimed, so neither counts.
    EXPECT_EQ(st.globalConstant.notificationCount, 3);
    EXPECT_TRUE(active("Menu/FirstMenu/Buttons/BtnAchievement/Badge"));
    EXPECT_EQ(text("Menu/FirstMenu/Buttons/BtnAchievement/Badge/Count"), "3");
    EXPECT_TRUE(logs.contains("0III"));
    EXPECT_TRUE(logs.contains("5Name:Kill 5 Enemy"));

    AchievementManager& mgr = *e.findObjectOfType<AchievementManager>();
    ASSERT_EQ(mgr.achivementList.size(), 5u);
    // Rows keep the list's order: 0 Kill 5 Enemy, 1 First Win, 2 Level Five, 3 Gold Hoarder, 4
    // Collector.
    auto row = [&](int i) -> AchievementItem& { return *mgr.achivementList[i].get(); };
    EXPECT_TRUE(row(0).claimBtn->activeSelf());
    EXPECT_EQ(row(0).curentProgress->text, "5");
    EXPECT_EQ(row(1).curentProgress->text, "1") << "shows the target, not the saved 3";
    EXPECT_EQ(row(2).curentProgress->text, "2");
    EXPECT_TRUE(row(2).rewardImage->activeSelf());
    EXPECT_FALSE(row(2).claimBtn->activeSelf());
    // The picture depends on completion: an unfinished row keeps its plain sprite, and a finished
    // one changes to the sprite ending in "_done".
    EXPECT_EQ(row(2).image->sprite, "ach_stars");
    EXPECT_EQ(row(0).image->sprite, "ach_kill_done");
    EXPECT_TRUE(row(4).claimedImage->activeSelf());
    EXPECT_FALSE(row(4).claimBtn->activeSelf());
    EXPECT_TRUE(row(3).claimBtn->activeSelf());

    ASSERT_TRUE(click("FirstMenu/Buttons/BtnAchievement"));
    frames(1);
    // Level Five has 2 of 5, which fills 0.4 of the bar. First Win has 3 of 1 and is held at 1.0
    // in the next check.
    EXPECT_NEAR(row(2).progressSlider->fillAmount(), 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(row(1).progressSlider->fillAmount(), 1.0f);
    // The claim must move everything at once: 200 gold paid, the claim saved, the button replaced
    // by the claimed picture, and the badge down from 3 to 2.
    ASSERT_TRUE(ui().clickObject(row(0).claimBtn->path()));
    frames(1);
    EXPECT_EQ(data.GetGold(), 200);
    EXPECT_TRUE(data.GetAchievemenClaim("isKill 5 Enemy"));
    EXPECT_FALSE(row(0).claimBtn->activeSelf());
    EXPECT_TRUE(row(0).claimedImage->activeSelf());
    EXPECT_EQ(st.globalConstant.notificationCount, 2);
    EXPECT_EQ(text("Menu/FirstMenu/Buttons/BtnAchievement/Badge/Count"), "2");
    EXPECT_EQ(text("Menu/GoldBar/Gold/Amount"), "200");
}

TEST_F(MenuScene, BadgeGoesWhenTheLastClaimIsMadeAndClaimsSurviveARestart) {
    // A single claimable achievement, so claiming it takes the count from 1 to 0, the case in
    // which the badge has to disappear rather than show a zero.
    open([&] { data.SetAchievementProgressData("First Win", 1); });
    ASSERT_EQ(st.globalConstant.notificationCount, 1);
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnAchievement"));
    AchievementManager& mgr = *e.findObjectOfType<AchievementManager>();
    ASSERT_TRUE(ui().clickObject(mgr.achivementList[1]->claimBtn->path()));
    frames(1);
    // active() asks about the whole hierarchy, so the first page must be showing again before a
    // missing badge says anything about the badge itself.
    ASSERT_TRUE(click("AchievementPanel/BackButton"));
    EXPECT_FALSE(active("Menu/FirstMenu/Buttons/BtnAchievement/Badge"));
    // Loading the scene again rebuilds the rows from saved values. The gold of 100 checked below
    // shows that the reward was not paid a second time.
    ASSERT_TRUE(e.loadScene("Menu"));
    frames(1);
    EXPECT_EQ(st.globalConstant.notificationCount, 0);
    EXPECT_TRUE(
        e.findObjectOfType<AchievementManager>()->achivementList[1]->claimedImage->activeSelf());
    EXPECT_EQ(data.GetGold(), 100);
}

TEST_F(MenuScene, LevelUpRaisesProgressWithoutRebuildingTheRows) {
    open();
    AchievementManager& mgr = *e.findObjectOfType<AchievementManager>();
    // Each call adds one to the saved progress of Kill 5 Enemy, so five calls reach its target
    // exactly.
    for (int i = 0; i < 5; ++i) mgr.LevelUp();
    EXPECT_FLOAT_EQ(data.GetAchievementProgressData("Kill 5 Enemy"), 5.0f);
    EXPECT_EQ(AchievementUpdater::Instance(e).achievementManager.get(), &mgr);
    // The rows are filled when the scene is set up. Progress made afterwards is saved but does not
    // show as claimable until the scene is loaded again below.
    EXPECT_FALSE(mgr.achivementList[0]->claimBtn->activeSelf()) << "until the next set-up";
    ASSERT_TRUE(e.loadScene("Menu"));
    frames(1);
    EXPECT_TRUE(
        e.findObjectOfType<AchievementManager>()->achivementList[0]->claimBtn->activeSelf());
}

TEST_F(MenuScene, AchievementsFollowWhatPlayHasDoneAndPayGoldAndCoinsOnce) {
    // Saves what play has measured instead of achievement progress, so the rows can be right only
    // if the start turns measures into progress.
    open([&] {
        data.SetMeasure(measure::kKills, 7);
        data.SetMeasure(measure::kLevelsWon, 1);
        data.SetMeasure(measure::kLevelsUnlocked, 3);
        data.SetMeasure(measure::kGoldEarned, 1200);
        data.SetMeasure(measure::kCreaturesOwned, 2);
    });
    AchievementManager& mgr = *e.findObjectOfType<AchievementManager>();
    ASSERT_EQ(mgr.achivementList.size(), 5u);
    auto row = [&](int i) -> AchievementItem& { return *mgr.achivementList[i].get(); };
    // 7 kills pass the target of 5 and 1 win meets the target of 1. The other three measures are
    // still short of theirs.
    EXPECT_EQ(st.globalConstant.notificationCount, 2) << "kills and the first win";
    EXPECT_TRUE(row(0).claimBtn->activeSelf());
    EXPECT_TRUE(row(1).claimBtn->activeSelf());
    // Rows show at most the target, so 7 kills read as 5, while the saved progress checked below
    // keeps the full 7.
    const char* progress[] = {"5", "1", "3", "1200", "2"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row(i).curentProgress->text, progress[i]) << i;
    EXPECT_FLOAT_EQ(data.GetAchievementProgressData("Kill 5 Enemy"), 7);
    EXPECT_EQ(row(0).rewardCoinsText->text, "20");

    ASSERT_TRUE(click("FirstMenu/Buttons/BtnAchievement"));
    // Called directly, with no frame between the two calls, so the second finds the button not yet
    // refreshed. The saved claim has to stop it: gold ends at 200 rather than 400, and coins at 20
    // rather than 40.
    row(0).ClaimBtn();
    row(0).ClaimBtn();  // a second press before the button is gone pays nothing
    EXPECT_EQ(data.GetGold(), 200);
    EXPECT_EQ(data.GetCoins(), 20);
    EXPECT_EQ(st.globalConstant.notificationCount, 1);
    EXPECT_TRUE(data.GetAchievemenClaim("isKill 5 Enemy"));
}

TEST_F(MenuScene, CoinsFromPlayBuyTheStoresItems) {
    // 25 coins lie between the two prices: the grenade at 30 is refused and takes nothing, the
    // health kit at 20 is sold and leaves 5.
    open([&] { data.SetCoins(25); });
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnFreeCoins"));
    ASSERT_TRUE(click("CoinStore/Tabs/TabItems"));
    ASSERT_TRUE(click("CoinStore/ItemScrollView/Item_2"));  // a grenade for 30
    EXPECT_TRUE(active("Menu/CoinStore/NotEnoughCoins"));
    // Coins and gold are separate purses, so each shop's panel has a text of its own. The last
    // check of this test compares the creature store's.
    EXPECT_EQ(at("Menu/CoinStore/NotEnoughCoins/Title")->getComponent<Text>()->localizationKey(),
              "NotEnoughCoins");
    EXPECT_EQ(data.GetGarnade(), 0);
    ASSERT_TRUE(click("CoinStore/NotEnoughCoins/BtnOk"));
    ASSERT_TRUE(click("CoinStore/ItemScrollView/Item_1"));  // a health kit for 20
    EXPECT_EQ(data.GetCoins(), 5);
    EXPECT_EQ(data.GetHealthKit(), 1);
    EXPECT_EQ(text("Menu/GoldBar/Coins/Amount"), "5");
    // The creature store's panel names the gold it lacks.
    EXPECT_EQ(at("Menu/CreatureStore/ErrorPanel/Title")->getComponent<Text>()->localizationKey(),
              "NotEnoughGold");
}

// ---- Focus and back ---------------------------------------------------------------------------

TEST_F(MenuScene, FocusReachesOnlyTheWidgetsOfTheOpenPanel) {
    open();
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnCreatures"));
    ASSERT_TRUE(click("CreatureStore/Content/BtnNext"));
    frames(21);
    // No gold was saved, so buying fails and the dialog opens over the store. Widgets beneath it
    // must drop out of the focus order while it is open.
    ASSERT_TRUE(click("CreatureStore/Content/InfoBar/BuyButton"));
    const std::vector<GameObject*> order = ui().focusOrder();
    ASSERT_EQ(order.size(), 2u) << "only the not-enough-gold dialog's buttons";
    EXPECT_EQ(order[0]->name(), "BtnCancel");
    EXPECT_EQ(order[1]->name(), "BtnWatch");
    // With two buttons, one step forward lands on the first. The two steps back then go round to
    // the second and return to the first, which tests the wrap at the front.
    ui().moveFocus(1);
    EXPECT_EQ(ui().focused(), order[0]);
    ui().moveFocus(-1);
    ui().moveFocus(-1);
    EXPECT_EQ(ui().focused(), order[0]) << "wraps";
    // Presses BtnCancel, which hides the very button that holds the focus. The focus must then
    // move to a widget that is showing, or keyboard input would have nothing to act on.
    ASSERT_TRUE(ui().clickFocused());
    frames(1);
    EXPECT_FALSE(active("Menu/CreatureStore/ErrorPanel"));
    ASSERT_NE(ui().focused(), nullptr) << "the focus moves on to the panel now shown";
    EXPECT_EQ(ui().focused(), ui().focusOrder().front());
    EXPECT_TRUE(ui().focused()->isDescendantOf(*at("Menu/CreatureStore/Content")));
}

TEST_F(MenuScene, EveryButtonOfEveryPanelCanBeFocused) {
    open();
    // Checks that each interactable button under the panel is in the focus order, and returns how
    // many it checked. Callers compare that number, since a panel with no buttons would otherwise
    // pass. Extra widgets in the order are not reported.
    auto reachable = [&](const std::string& panel) {
        const std::vector<GameObject*> order = ui().focusOrder();
        int buttons = 0;
        for (Button* b : at(panel)->getComponentsInChildren<Button>()) {
            // Disabled buttons are left out, because the focus is not expected to stop on them.
            if (!b->isInteractable()) continue;
            ++buttons;
            GameObject* o = &b->gameObject();
            EXPECT_NE(std::find(order.begin(), order.end(), o), order.end()) << o->path();
        }
        return buttons;
    };
    EXPECT_EQ(reachable("Menu/FirstMenu"), 10)
        << "eight menu buttons and the promotion window's two";
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnSetting"));
    EXPECT_GE(reachable("Menu/Settings"), 10);
    ASSERT_TRUE(click("Settings/BackButton"));
    ASSERT_TRUE(click("FirstMenu/Buttons/BtnPlay"));
    EXPECT_EQ(reachable("Menu/ModeSelection"), 3);
}

TEST_F(MenuScene, BackGoesOnePanelBackAndOpensQuitOnTheFirstPage) {
    open();
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"FirstMenu/Buttons/BtnPlay", "Menu/ModeSelection"},
        {"ModeSelection/Mode1", "Menu/CreatureStore"},
        {"CreatureStore/Content/InfoBar/SelectButton", "Menu/LevelSelection"}};
    for (const auto& [button, panel] : steps) ASSERT_TRUE(click(button)) << button;
    // The way back is shorter than the way in: from the creature store it goes to the first page
    // and skips the mode selection. On the first page back opens the quit panel, and one more
    // closes it again.
    const char* backs[] = {"Menu/CreatureStore", "Menu/FirstMenu", "Menu/QuitPanel",
                           "Menu/FirstMenu"};
    for (const char* want : backs) {
        ASSERT_TRUE(ui().back());
        frames(1);
        EXPECT_TRUE(active(want)) << want;
    }
}

}  // namespace
}  // namespace jb::game::testing

namespace jb::game::testing {
namespace {

// ---- Click sound ------------------------------------------------------------------------------

/// Loudest output sample over the click clip's length, from the voices playing now.
float renderPeak(Mixer& mixer, std::size_t frames) {
    // Two samples for each frame, one per channel. The peak is taken over both, by absolute value,
    // as a waveform's loudest point may be negative.
    std::vector<float> out(frames * 2);
    mixer.render(out.data(), frames);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    return peak;
}

TEST_F(MenuScene, ClicksOverlapAtSevenTenthsOfTheSourceVolume) {
    open();
    Mixer& mixer = e.extension<AudioSystem>()->mixer();
    mixer.setBusVolume(AudioBus::Music, 0);  // the menu theme plays under the clicks
    // Clears whatever is already playing, so the voices counted and measured below are the ones
    // this test starts.
    mixer.stopAll();
    // Counts by clip name, so other sounds that may be playing do not upset the number.
    auto clicks = [&mixer] {
        int n = 0;
        for (const VoiceInfo& v : mixer.voices()) n += v.clip == "click";
        return n;
    };
    Vexa_SoundManager& sound = *e.findObjectOfType<Vexa_SoundManager>();
    const AudioClipPtr clip = e.extension<AudioSystem>()->clips().find("click");
    ASSERT_NE(clip, nullptr);
    const std::size_t n = clip->frameCount();

    // Both clicks start before a frame runs. Two voices afterwards mean that each click got its
    // own, instead of the source starting over.
    sound.btnClickSound();
    sound.btnClickSound();
    frames(1);
    EXPECT_EQ(clicks(), 2) << "the second click does not cut the first";
    // The two overlapping clicks must be gone before a single one is measured, or their sum would
    // raise the peak.
    mixer.stopAll();

    sound.btnClickSound();
    frames(1);
    const float clickPeak = renderPeak(mixer, n);
    mixer.stopAll();
    // The reference plays the same clip on the same source at full scale, so the source's own
    // volume cancels out: at 0.5 the peaks would be in the ratio 0.35 to 0.5, which is still 0.7.
    sound.btnSoundSource->playOneShot(clip, 1.0f);
    frames(1);
    const float fullPeak = renderPeak(mixer, n);
    // A silent reference would make the division below meaningless, so the test stops here in that
    // case.
    ASSERT_GT(fullPeak, 0.0f);
    EXPECT_NEAR(clickPeak / fullPeak, 0.7f, 0.02f);
}

}  // namespace
}  // namespace jb::game::testing
