// Scene files in the build list: a load through Engine::loadScene, and a failed load that
// leaves the running scene untouched.

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/engine/serial/SerialTestTypes.h"

namespace jb::test {
namespace {

class BuildList : public ::testing::Test {
protected:
    void SetUp() override {
        registerSerialTestComponents();
        Probe::callbacks = 0;
        engine.addScene({"Menu", {"Vexa_Menu"}, jsonSceneBuilder(fixture("scenes/menu.json"))});
        engine.addScene({"Broken", {}, jsonSceneBuilder(fixture("scenes/broken.json"))});
        engine.addScene({"Missing", {}, jsonSceneBuilder(fixture("scenes/none.json"))});
    }

    Engine engine;
};

TEST_F(BuildList, JsonSceneLoadsAndAFailedLoadKeepsItRunning) {
    ASSERT_TRUE(engine.loadScene("Vexa_Menu"));
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    GameObject* button = engine.findPath("Canvas/Panel/PlayButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isLive());
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(button->layer(), 5);
    EXPECT_EQ(button->localPosition(), Vec3(0, -40, 0));
    EXPECT_NE(button->findChild("Label"), nullptr);
    EXPECT_NE(engine.findTemplate("Button"), nullptr);
    // Four probes (Canvas, Menu, the button and its label), each created and enabled.
    EXPECT_EQ(Probe::callbacks, 8);
    engine.tick(0.02f);
    EXPECT_EQ(Probe::callbacks, 12);

    ASSERT_TRUE(button->getComponent<AllFields>()->call.call());
    EXPECT_EQ(engine.findPath("Menu")->getComponent<CallTarget>()->lastString, "play");

    const std::vector<GameObject*> before = engine.roots();
    LogCapture log;
    // Requested inside a frame, carried out at its end, like a menu button's load.
    button->getComponent<CallTarget>()->invoke("load", 0, [this] { engine.loadScene("Broken"); });
    engine.tick(0.02f);
    engine.tick(0.02f);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Scene Broken could not be loaded: " + fixture("scenes/broken.json") +
                                 ": Canvas/Panel/PlayButton: AllFields.call: no operation "
                                 "\"btnPlya\" on CallTarget"));
    ASSERT_TRUE(engine.loadScene("Missing"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Scene Missing could not be loaded: " +
                                                  fixture("scenes/none.json") + ": no such file"));

    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_EQ(engine.sceneLoadCount(), 1);
    EXPECT_EQ(engine.roots(), before);
    EXPECT_EQ(engine.findPath("Canvas/Panel/PlayButton"), button);
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(Probe::callbacks, 12);  // nothing torn down, nothing of the broken scene ran
    EXPECT_EQ(engine.findTemplate("Extra"), nullptr);

    // The scene reloads; its template files are already in the library and are kept.
    const GameObject* buttonTemplate = engine.findTemplate("Button");
    ASSERT_TRUE(engine.reloadScene());
    EXPECT_EQ(engine.sceneLoadCount(), 2);
    EXPECT_EQ(engine.findTemplate("Button"), buttonTemplate);
    GameObject* again = engine.findPath("Canvas/Panel/PlayButton");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(Probe::callbacks, 12 + 8 + 8);  // old probes disabled and destroyed, new ones up
}

}  // namespace
}  // namespace jb::test
