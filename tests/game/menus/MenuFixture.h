#pragma once
// A fresh app run on the committed content with the menu scene open: saved values set before
// the scene starts, clicks through hit-testing by object path, frames of 1/30 s.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"

namespace jb::game::testing {

inline constexpr float kMenuFrame = 1.0f / 30.0f;

class MenuScene : public ::testing::Test {
protected:
    GameApp app{AppOptions::throwaway()};
    Engine& e = app.engine();
    AppState& st = app.state();
    Vexa_GameData& data = st.gameData;

    /// Loads the menu scene and runs its first frame; prep runs first (saved values, globals).
    void open(const std::function<void()>& prep = {}) {
        if (prep) prep();
        ASSERT_TRUE(e.loadScene("Menu"));
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.tick(kMenuFrame);
    }
    UiSystem& ui() { return *e.extension<UiSystem>(); }
    /// Clicks the widget at path (under /Menu) and runs a frame.
    bool click(const std::string& path) {
        const bool ok = ui().clickObject("Menu/" + path);
        frames(1);
        return ok;
    }
    GameObject* at(const std::string& path) { return e.findPath("/" + path); }
    bool active(const std::string& path) {
        GameObject* o = at(path);
        return o != nullptr && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        GameObject* o = at(path);
        const Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    bool interactable(const std::string& path) {
        GameObject* o = at(path);
        const Button* b = o ? o->getComponent<Button>() : nullptr;
        return b != nullptr && b->interactable;
    }
    /// Opens the menu and walks Play, the mode's card and the store's select button.
    void toLevelSelection(int mode) {
        ASSERT_TRUE(click("FirstMenu/Buttons/BtnPlay"));
        ASSERT_TRUE(click(mode == 0 ? "ModeSelection/Mode1" : "ModeSelection/Mode2"));
        ASSERT_TRUE(click("CreatureStore/Content/InfoBar/SelectButton"));
        ASSERT_TRUE(active("Menu/LevelSelection"));
    }
};

}  // namespace jb::game::testing
