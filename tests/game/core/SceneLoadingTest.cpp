// The scene chain's small scripts: the loading bar, the menu loaders and the loading screen, the
// white-screen fader and the gameplay test panel.

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "game/core/FadeInFadeOut.h"
#include "game/core/GamePlayTest_Jelk.h"
#include "game/core/LoadingScreen.h"
#include "game/core/loadMainMenu.h"
#include "game/core/loadingMainmenu.h"
#include "game/core/loadingbarfill.h"
#include "tests/game/core/CoreTestApp.h"

namespace jb::game {
namespace {

using testing::CoreTestApp;
using testing::kFrame;

// Checks how long the scripts between scenes take and which clock they follow. The tests attach a
// script to objects they make themselves, then advance fixed frames until a fill, a fade or a
// scene change is due. The self-filling bar stands still at time scale 0, whereas the loading
// screen and the fader go on in real time. A scene change discards the objects built before it
// unless they are registered to be kept, so a test must not read them afterwards.
class SceneLoadingTest : public ::testing::Test {
protected:
    // Requested and reported scene names differ: "Vexa_Menu" reads back as "Menu", and so does the
    // "Vexa_Menu1" that the menu loaders ask for.
    SceneLoadingTest() { t_.engine().loadScene("Vexa_Menu"); }
    CoreTestApp t_;
};

TEST_F(SceneLoadingTest, LoadingBarFillsFromAFifthToFullIn4SecondsOfGameTime) {
    GameObject& screen = t_.engine().createObject("LoadingScreen");
    auto& bar = screen.addComponent<Image>();
    bar.fillMethod = FillMethod::LeftToRight;
    screen.addComponent<loadingbarfill>().loadingbar = &bar;

    // Paused, the bar stays where it starts.
    t_.engine().clock().setTimeScale(0);
    t_.tick(50);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.2f);
    t_.engine().clock().setTimeScale(1);

    // 100 frames are 2 of the 4 seconds, so the bar has covered half of the 0.8 it has to gain:
    // 0.2 + 0.4 = 0.6. After 199 frames it stands at 0.996, one frame short of the load.
    t_.tick(100);
    EXPECT_NEAR(bar.fillAmount(), 0.6f, 1e-4);
    t_.tick(99);
    EXPECT_LT(bar.fillAmount(), 1.0f);
    EXPECT_EQ(t_.engine().activeSceneName(), "Menu");
    t_.tick();  // 200 frames of 0.02 s: full, and the gameplay scene is loaded
    EXPECT_EQ(t_.engine().activeSceneName(), "Gameplay");
}

TEST_F(SceneLoadingTest, MenuLoadersGoThroughTheLoadingScreen) {
    for (int which = 0; which < 2; ++which) {
        // Each loader gets a fresh app, since a pass ends in the menu. Starting from Gameplay
        // makes sure that reaching Menu is the loader's doing.
        CoreTestApp t;
        t.engine().loadScene("Gameplay");
        GameObject& o = t.engine().createObject("Loader");
        if (which == 0)
            o.addComponent<loadMainMenu>();
        else
            o.addComponent<loadingMainmenu>();
        t.tick();
        LoadingScreen* loader = t.engine().findObjectOfType<LoadingScreen>();
        ASSERT_NE(loader, nullptr) << which;
        EXPECT_EQ(loader->targetScene(), "Vexa_Menu1");
        const double toMenu = t.runUntil([&] { return t.engine().activeSceneName() == "Menu"; }, 5);
        EXPECT_NEAR(toMenu, LoadingScreen::kDefaultDuration, 0.05) << which;
    }
}

TEST_F(SceneLoadingTest, LoadingScreenShowsItsScreenAndProgressInRealTime) {
    GameObject& root = t_.engine().createObject("Loading");
    // The loader's object and the panel below it both start switched off, so request() has to find
    // an inactive loader and turn on both.
    root.setActive(false);
    GameObject& panel = t_.engine().createObject("Panel", &root);
    panel.setActive(false);
    auto& bar = panel.addComponent<Image>();
    auto& loader = root.addComponent<LoadingScreen>();
    loader.screen = &panel;
    loader.progressBar = &bar;
    loader.duration = 2;

    LogCapture log;
    EXPECT_FALSE(LoadingScreen::request(t_.engine(), "NoSuchScene"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "LoadingScreen: no scene named NoSuchScene"));
    EXPECT_FALSE(root.activeSelf());

    t_.engine().clock().setTimeScale(0);  // a load asked for during a pause still happens
    EXPECT_TRUE(LoadingScreen::request(t_.engine(), "GamePlay"));
    EXPECT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(bar.fillAmount(), 0.0f);
    t_.run(1.0);
    // 1 s of the 2 s duration is 0.5; the tolerance is just over the 0.01 that one 0.02 s frame
    // adds.
    EXPECT_NEAR(loader.progress(), 0.5f, 0.011f);
    EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.011f);
    const double rest = t_.runUntil([&] { return t_.engine().activeSceneName() == "Gameplay"; }, 5);
    EXPECT_NEAR(rest, 1.0, 0.05);
}

TEST_F(SceneLoadingTest, FaderStartsInvisibleAndFadesOver3SecondsIgnoringTheTimeScale) {
    GameObject& o = t_.engine().createObject("Fader");
    auto& white = o.addComponent<Image>();
    auto& fader = o.addComponent<FadeInFadeOut>();
    fader.whiteScreen = &white;
    t_.tick();
    EXPECT_EQ(white.displayedAlpha(), 0.0f);

    t_.engine().clock().setTimeScale(0);
    fader.FadeIn();
    t_.run(1.0);
    EXPECT_NEAR(white.fadeAlpha(), 1.0f, 0.03f);
    // 3.1 s in total run past the end of the fade, so the value has to stop at 3. The displayed
    // alpha is 1 at that point: the fade value counts seconds and goes beyond what the screen can
    // show.
    t_.run(2.1);
    EXPECT_NEAR(white.fadeAlpha(), 3.0f, 1e-4);
    EXPECT_EQ(white.displayedAlpha(), 1.0f);

    fader.FadeOut();
    t_.run(1.5);
    EXPECT_NEAR(white.fadeAlpha(), 1.5f, 0.03f);
    t_.run(1.6);
    EXPECT_NEAR(white.fadeAlpha(), 0.0f, 1e-4);
}

TEST_F(SceneLoadingTest, GameplayTestPanelButtons) {
    Engine& e = t_.engine();
    GameObject& pause = e.createObject("pause");
    GameObject& over = e.createObject("over");
    GameObject& success = e.createObject("success");
    GameObject& on = e.createObject("on");
    for (GameObject* p : {&pause, &over, &success}) p->setActive(false);
    auto& panel = e.createObject("Test").addComponent<GamePlayTest_Jelk>();
    panel.pasuePannel = &pause;
    panel.gameOverPannel = &over;
    panel.gameSuccessPannel = &success;
    panel.gameOn = &on;

    struct Case {
        void (GamePlayTest_Jelk::*op)();
        GameObject* shown;
    };
    for (const Case c :
         {Case{&GamePlayTest_Jelk::btnPause, &pause}, Case{&GamePlayTest_Jelk::btnGameOver, &over},
          Case{&GamePlayTest_Jelk::btnGameSuccess, &success}}) {
        (panel.*c.op)();
        EXPECT_TRUE(c.shown->activeSelf()) << c.shown->name();
        EXPECT_FALSE(on.activeSelf());
        // btnBack also restores the starting state, so each case begins with gameOn alone visible.
        panel.btnBack();
        for (GameObject* p : {&pause, &over, &success}) EXPECT_FALSE(p->activeSelf()) << p->name();
        EXPECT_TRUE(on.activeSelf());
    }

    e.loadScene("Gameplay");
    auto& panel2 = e.createObject("Test").addComponent<GamePlayTest_Jelk>();
    GameObject& over2 = e.createObject("over");
    e.keepAcrossLoads(over2);  // still readable once the menu has replaced this scene
    panel2.gameOverPannel = &over2;
    panel2.btnGameOver();
    EXPECT_TRUE(over2.activeSelf());
    panel2.invoke("btnBackMainMenu", 0);  // from inside a frame, as a button click would
    // The first tick gives the delayed call a frame to run in; the second leaves room for the
    // scene change it asks for.
    t_.tick(2);
    EXPECT_FALSE(over2.activeSelf());
    EXPECT_EQ(e.activeSceneIndex(), 1);
}

}  // namespace
}  // namespace jb::game
