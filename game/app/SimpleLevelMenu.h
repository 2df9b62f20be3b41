#pragma once
// SimpleLevelMenu: the menu scene's level chooser until the full level-selection screen exists.
// Each level button binds levelBtnClick with its zero-based level index; the click stores it in
// the global `selectedlevel` and activates the loading screen, whose loading bar then loads the
// gameplay scene.

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/core/BuildList.h"

namespace jb::game {

class SimpleLevelMenu : public Behaviour {
public:
    /// Levels the menu offers (0 .. kLevelCount - 1).
    static constexpr int kLevelCount = ::jb::game::kLevelCount;

    /// The loading-screen object (carrying loadingbarfill), inactive until a level is chosen.
    Ref<GameObject> loadingScreen;

    /// Chooses a level. An index outside 0..20 is refused with a logged error and changes
    /// nothing; a second click while loading is ignored.
    void levelBtnClick(int level);

    static void describe(TypeBuilder<SimpleLevelMenu>& t) {
        t.name("SimpleLevelMenu")
            .field("loadingScreen", &SimpleLevelMenu::loadingScreen)
            .op("levelBtnClick", &SimpleLevelMenu::levelBtnClick);
    }
};

}  // namespace jb::game
