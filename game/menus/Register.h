#pragma once
// Registration of the menu screens' component types for scene files.

namespace jb::game {

/// Makes Vexa_SoundManager, Vexa_MainMenu, Vexa_LevelSelectionController, Vexa_Store,
/// Vexa_Setting, Vexa_LanguageDDController, ModeLevelSets, the coin store (Vexa_InAppStore and
/// its Items) and the reward dispatch (Data_Jelk) loadable (idempotent).
void registerMenuComponents();

}  // namespace jb::game
