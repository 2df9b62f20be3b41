// Build list, deferred loads, persistence across loads and dropping of pending work.

#include <gtest/gtest.h>

#include "tests/engine/scene/Recorder.h"

namespace jb::test {
namespace {

// Loads scenes by name, alias and index through an engine with four registered scenes, one of
// which has a builder that fails. The working builders each make a root with a Recorder wired to
// the shared journal, so the journal shows when the old scene is torn down and the new one
// created. Loads are requested between frames, from inside callbacks and while the target is not
// ready. The tests then compare the journal, the active scene and the pending flag, after emptying
// the journal of earlier lines.
class SceneLoad : public ::testing::Test {
protected:
    // Registration order gives the indices the tests rely on: First 0, Menu 1, Gameplay 2, Broken
    // 3.
    void SetUp() override {
        auto scene = [this](std::string root) {
            // root is captured by value because the engine runs the builder long after the outer
            // lambda's parameter is gone.
            return [this, root](Engine&, SceneContent& out, std::string&) {
                // Building detached leaves time to set the journal and label before onCreate, so
                // the create and enable lines are recorded.
                auto obj = Engine::makeDetached(root);
                auto& r = obj->addComponent<Recorder>();
                r.journal = &j;
                r.label = root;
                out.roots.push_back(std::move(obj));
                return true;
            };
        };
        engine.addScene({"First", {}, scene("FirstRoot")});
        engine.addScene({"Menu", {"Vexa_Menu", "Vexa_Menu1"}, scene("MenuRoot")});
        engine.addScene({"Gameplay", {"GamePlay"}, scene("GameRoot")});
        engine.addScene({"Broken", {}, [](Engine&, SceneContent& out, std::string& err) {
                             // A root is handed over before the failure so that
                             // FailedBuildKeepsTheCurrentScene can check it never reaches the
                             // engine.
                             out.roots.push_back(Engine::makeDetached("Half"));
                             err = "bad data";
                             return false;
                         }});
    }
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

TEST_F(SceneLoad, NamesAliasesAndIndices) {
    EXPECT_EQ(engine.sceneIndex("Vexa_Menu"), 1);
    EXPECT_EQ(engine.sceneIndex("Vexa_Menu1"), 1);
    EXPECT_EQ(engine.sceneIndex("GamePlay"), 2);
    EXPECT_EQ(engine.sceneIndex("Gameplay"), 2);
    // Matching is case-sensitive: "GamePlay" is found only because it is registered as an alias of
    // "Gameplay".
    EXPECT_EQ(engine.sceneIndex("gameplay"), -1);
    LogCapture logs;
    EXPECT_FALSE(engine.loadScene("Nowhere"));
    EXPECT_FALSE(engine.loadScene(9));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Scene not in the build list: Nowhere"));
    EXPECT_EQ(engine.activeSceneIndex(), -1);
}

TEST_F(SceneLoad, LoadFromACallbackOutsideAFrameWaitsForTheWalkToEnd) {
    ASSERT_TRUE(engine.loadScene(0));
    GameObject& sw = engine.createObject("Switch");
    sw.setActive(false);
    engine.createObject("Kid", &sw);
    Recorder& s1 = record(sw, j, "S1");
    record(sw, j, "S2");
    record(*sw.child(0), j, "K");
    // The request comes while S2 and K still wait for their own create and enable.
    s1.onEnableHook = [&](Recorder&) { engine.loadScene("Menu"); };
    j.take();
    sw.setActive(true);  // the load would free Switch in the middle of its own activation
    EXPECT_EQ(j.take(), (Lines{"S1:create", "S1:enable", "S2:create", "S2:enable", "K:create",
                               "K:enable", "FirstRoot:disable", "FirstRoot:destroy", "S1:disable",
                               "S1:destroy", "S2:disable", "S2:destroy", "K:disable", "K:destroy",
                               "MenuRoot:create", "MenuRoot:enable"}));
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_FALSE(engine.loadPending());
}

TEST_F(SceneLoad, LoadDuringFrameHappensAtItsEndAndTearsTheOldSceneDown) {
    ASSERT_TRUE(engine.loadScene(0));
    EXPECT_EQ(engine.activeSceneName(), "First");
    // Gets FirstRoot's start out of the way, so the next frame's lines hold only the regular steps
    // and the load.
    engine.tick(0.0f);
    j.take();
    Recorder* first = engine.find("FirstRoot")->getComponent<Recorder>();
    first->onFrameHook = [&](Recorder&) {
        engine.loadScene("Vexa_Menu");
        engine.loadScene("GamePlay");  // the last request wins
    };
    engine.tick(0.0f);
    // FirstRoot still gets late and gui after asking for the load, and Menu leaves no lines
    // because its request was replaced before anything was built.
    EXPECT_EQ(j.take(),
              (Lines{"FirstRoot:frame", "FirstRoot:late", "FirstRoot:gui", "FirstRoot:disable",
                     "FirstRoot:destroy", "GameRoot:create", "GameRoot:enable"}));
    EXPECT_EQ(engine.activeSceneIndex(), 2);
    // A load at the end of a frame runs create and enable only; start waits for the next tick.
    engine.tick(0.0f);
    EXPECT_EQ(j.take().front(), "GameRoot:start");
    // Between frames a reload is complete when the call returns, so its lines are there without a
    // tick.
    ASSERT_TRUE(engine.reloadScene());
    EXPECT_EQ(j.take(), (Lines{"GameRoot:disable", "GameRoot:destroy", "GameRoot:create",
                               "GameRoot:enable"}));
}

TEST_F(SceneLoad, PersistentObjectsSurviveAndPendingWorkOfTheOldSceneIsDropped) {
    engine.loadScene(0);
    GameObject& keeper = engine.createObject("Keeper");
    Recorder& kr = keeper.addComponent<Recorder>();
    engine.keepAcrossLoads(keeper);
    Recorder* sceneRec = engine.find("FirstRoot")->getComponent<Recorder>();
    int sceneCalls = 0, keeperCalls = 0, sceneRoutineSteps = 0;
    sceneRec->invoke("x", 0.5f, [&] { ++sceneCalls; });
    kr.invoke("y", 0.5f, [&] { ++keeperCalls; });
    // The counter is a parameter, not a capture, so the coroutine frame holds the reference itself
    // and does not depend on the lambda object.
    auto routine = [](int& steps) -> Routine {
        for (;;) {
            co_await wait(0.1f);
            ++steps;
        }
    };
    sceneRec->startRoutine(routine(sceneRoutineSteps));
    // One 0.2 s frame gives one step: the routine waits again after it and is not resumed twice in
    // a frame.
    engine.tick(0.2f);
    EXPECT_EQ(sceneRoutineSteps, 1);
    engine.loadScene(1);
    // One more second passes the 0.5 s mark and many 0.1 s waits, so a call or routine that
    // outlived the load would show in the counts.
    for (int i = 0; i < 10; ++i) engine.tick(0.1f);
    EXPECT_EQ(sceneCalls, 0);
    EXPECT_EQ(sceneRoutineSteps, 1);
    EXPECT_EQ(keeperCalls, 1);
    EXPECT_NE(engine.find("Keeper"), nullptr);
    EXPECT_NE(engine.find("MenuRoot"), nullptr);
    EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

TEST_F(SceneLoad, FailedBuildKeepsTheCurrentScene) {
    engine.loadScene("Menu");
    engine.tick(0.0f);
    j.take();
    LogCapture logs;
    // The builder runs before any teardown, which is why its failure can leave Menu untouched.
    engine.loadScene("Broken");
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Scene Broken could not be loaded: bad data"));
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_NE(engine.find("MenuRoot"), nullptr);
    EXPECT_EQ(engine.find("Half"), nullptr);
    EXPECT_TRUE(j.take().empty()) << "nothing of the current scene was torn down";
}

// A scene whose files have not arrived yet (the browser's levels come after the first frame):
// its load stays requested, asked for again each frame without a new log line, and is carried
// out at the end of the first frame after it is ready.
TEST_F(SceneLoad, ALoadWaitsForItsSceneToBeReady) {
    bool levelsHere = false;
    // Holds back only index 2, Gameplay. The flag is captured by reference, so setting it later
    // changes the engine's next answer.
    engine.setSceneReady([&](int index) { return index != 2 || levelsHere; });
    engine.loadScene("First");
    EXPECT_EQ(engine.activeSceneName(), "First") << "a ready scene loads at once";
    LogCapture logs;
    engine.find("FirstRoot")->getComponent<Recorder>()->onFrameHook = [&](Recorder&) {
        engine.loadScene("GamePlay");
    };
    for (int frame = 0; frame < 3; ++frame) engine.tick(0.1f);
    EXPECT_EQ(engine.activeSceneName(), "First");
    EXPECT_TRUE(engine.loadPending());
    // The hook asked in three frames, yet one line is logged, under the scene's own name and not
    // the alias used in the request.
    EXPECT_EQ(logs.count("Scene Gameplay waits for its files"), 1);
    levelsHere = true;
    engine.tick(0.1f);
    EXPECT_EQ(engine.activeSceneName(), "Gameplay");
    EXPECT_FALSE(engine.loadPending());
}

TEST_F(SceneLoad, ALaterRequestReplacesALoadWaitingForItsScene) {
    bool levelsHere = false;
    engine.setSceneReady([&](int index) { return index != 2 || levelsHere; });
    engine.loadScene("First");
    engine.loadScene("Gameplay");  // outside a frame too, it waits
    engine.tick(0.1f);
    EXPECT_EQ(engine.activeSceneName(), "First");
    engine.loadScene("Menu");  // at once, and the waiting load is dropped
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_FALSE(engine.loadPending());
    // If the dropped request were still stored, this tick would now carry it out and replace Menu.
    levelsHere = true;
    engine.tick(0.1f);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
}

}  // namespace
}  // namespace jb::test
