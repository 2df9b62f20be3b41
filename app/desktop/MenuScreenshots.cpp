// jb_menu_screenshots OUTDIR: one picture of every menu panel in English and in Japanese
// (docs/menu-<panel>-<language>.png), taken in a hidden 1280 x 720 window at the high quality
// level. The panels are reached by clicking through the menu as a player would, from a save
// with some gold, two levels open, an owned creature and a claimable achievement. Exits 1 when
// a click does not land or a picture cannot be written.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ShotSteps.h"
#include "engine/scene/Engine.h"
#include "engine/services/Device.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"

using namespace jb;

namespace {

// The ok flag starts true and is only ever lowered, by click() or shoot(), so one failure does not
// stop the run: the later pictures are still tried and main() turns the flag into the exit code.
struct Shooter {
    desktop::DesktopHost& host;
    Engine& engine;
    std::string out;
    bool ok = true;

    void run(int frames) { desktop::runShotFrames(host, frames); }
    void click(const std::string& path) {
        if (!engine.extension<UiSystem>()->clickObject(path)) {
            std::fprintf(stderr, "jb_menu_screenshots: could not click %s\n", path.c_str());
            ok = false;
        }
        // These two frames run after a failed click as well, and let the UI act on a click that
        // landed before the next step looks for its object.
        run(2);
    }
    void shoot(const std::string& name) {
        // Twenty frames pass before the picture, so a panel that was just opened has time to
        // settle.
        run(20);
        if (!desktop::shootFrame(host, out + "/" + name + ".png")) ok = false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jb_menu_screenshots OUTDIR\n");
        // Wrong usage exits with 2, which tells it apart from the 1 of a failed window, click or
        // picture.
        return 2;
    }
    game::AppOptions o = game::AppOptions::throwaway();
    o.windowed = true;
    game::GameApp app(o);
    Engine& engine = app.engine();
    desktop::DesktopHost host(engine, app.contentDir());
    desktop::WindowDesc wd;
    wd.hidden = true;
    wd.vsync = false;
    std::string error;
    if (!host.open(wd, error)) {
        std::fprintf(stderr, "jb_menu_screenshots: %s\n", error.c_str());
        return 1;
    }
    engine.extension<Device>()->setReachabilityMode(ReachabilityMode::Offline);
    game::Vexa_GameData& data = app.state().gameData;
    // The save is filled once, before the first loadScene, and both language passes share it. The
    // steps below depend on it: creature 0 has to be owned for its SelectButton to work, and 1200
    // gold must not cover the creature BtnNext shows, or the error panel closed later would never
    // open.
    data.SetGold(1200);
    data.SetCurrentChaselevel(3);
    data.SetGraphicLevel(2);
    data.SetPurchasedItemList({0, 2});
    data.SetAchievementProgressData("Kill 5 Enemy", 5);
    data.SetAchievementProgressData("Level Five", 3);
    data.SetAchievementProgressData("First Win", 1);
    data.SetAchievemenClaim("isFirst Win", true);
    Shooter s{host, engine, argv[1]};
    const std::vector<std::pair<std::string, std::string>> languages = {{"English", "en"},
                                                                        {"Japanese", "ja"}};
    for (const auto& entry : languages) {
        const std::string& language = entry.first;
        const std::string tag = entry.second;
        // Set before the scene loads, so the menu comes up in this language. Whatever is not
        // "English" gets 2, so a third entry in the list would also need its own number here.
        app.store().setInt("Language", language == "English" ? 0 : 2);
        // Reloading also puts the menu back on its first page; the English pass ends on the
        // loading picture, and the Japanese one starts from here.
        engine.loadScene("Menu");
        s.run(30);
        // Builds the file name from panel and language: shot("store") in the English pass writes
        // menu-store-en.png.
        auto shot = [&](const char* panel) { s.shoot(std::string("menu-") + panel + "-" + tag); };
        shot("first-page");
        s.click("Menu/FirstMenu/Buttons/BtnPlay");
        shot("mode");
        s.click("Menu/ModeSelection/Mode1");
        s.click("Menu/CreatureStore/Content/BtnNext");
        shot("store");
        s.click("Menu/CreatureStore/Content/InfoBar/BuyButton");
        shot("store-not-enough-gold");
        s.click("Menu/CreatureStore/ErrorPanel/BtnCancel");
        // With the click's own two frames this leaves 27 for the error panel to go before the
        // store behind it is clicked.
        s.run(25);
        // Back to the creature shown first, since the next click needs an owned one.
        s.click("Menu/CreatureStore/Content/BtnPrevious");
        s.click("Menu/CreatureStore/Content/InfoBar/SelectButton");
        shot("levels");
        // Each branch is backed out to the first page before another is opened, because the next
        // click looks for a button there.
        s.click("Menu/LevelSelection/BackButton");
        s.click("Menu/CreatureStore/Content/BackButton");
        s.click("Menu/FirstMenu/Buttons/BtnFreeCoins");
        shot("coin-store");
        s.click("Menu/CoinStore/Tabs/TabItems");
        shot("coin-store-items");
        s.click("Menu/CoinStore/BackButton");
        s.click("Menu/FirstMenu/Buttons/BtnAchievement");
        shot("achievements");
        s.click("Menu/AchievementPanel/BackButton");
        s.click("Menu/FirstMenu/Buttons/BtnSetting");
        shot("settings");
        s.click("Menu/Settings/BackButton");
        s.click("Menu/FirstMenu/Buttons/BtnQuit");
        shot("quit");
        s.click("Menu/QuitPanel/BtnNo");
        // The same way in as before, this time on through a level to its mission panel.
        s.click("Menu/FirstMenu/Buttons/BtnPlay");
        s.click("Menu/ModeSelection/Mode1");
        s.click("Menu/CreatureStore/Content/InfoBar/SelectButton");
        s.click("Menu/LevelSelection/ChaseLevels/Level_01");
        shot("mission");
        s.click("Menu/MissionPanel/Frame/btnGo");
        // The loading picture is taken 62 frames after btnGo is clicked: 2 from click(), 40 here
        // and 20 in shoot().
        s.run(40);
        shot("loading");
    }
    return s.ok ? 0 : 1;
}
