#pragma once
// Registration of the menu screens' component types for scene files.

namespace jb::game {

/// Makes Vexa_SoundManager, Vexa_MainMenu, Vexa_LevelSelectionController, Vexa_Store,
/// Vexa_Setting, Vexa_LanguageDDController and ModeLevelSets loadable (idempotent).
void registerMenuComponents();

}  // namespace jb::game
