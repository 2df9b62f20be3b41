/*
 * Hands the menu component types to the engine's type registry, one call per type. Items stands
 * beside the coin store because each store entry is a component on an object of its own, so scenes
 * holding the store's rows need it as well.
 */
#include "game/menus/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/menus/Data_Jelk.h"
#include "game/menus/ModeLevelSets.h"
#include "game/menus/Vexa_InAppStore.h"
#include "game/menus/Vexa_LanguageDDController.h"
#include "game/menus/Vexa_LevelSelectionController.h"
#include "game/menus/Vexa_MainMenu.h"
#include "game/menus/Vexa_Setting.h"
#include "game/menus/Vexa_SoundManager.h"
#include "game/menus/Vexa_Store.h"

namespace jb::game {

void registerMenuComponents() {
    registerComponent<Vexa_SoundManager>();
    registerComponent<Vexa_MainMenu>();
    registerComponent<Vexa_LevelSelectionController>();
    registerComponent<Vexa_Store>();
    registerComponent<Vexa_Setting>();
    registerComponent<Vexa_LanguageDDController>();
    registerComponent<ModeLevelSets>();
    registerComponent<Items>();
    registerComponent<Vexa_InAppStore>();
    registerComponent<Data_Jelk>();
}

}  // namespace jb::game
