#pragma once
// Registration of the gameplay core's behaviours for scene files.

namespace jb::game {

/// Makes GameManager, SceneSwitch_Jelk, loadingbarfill, loadMainMenu, loadingMainmenu,
/// FadeInFadeOut, GamePlayTest_Jelk and LoadingScreen loadable under those names (idempotent).
void registerCoreGameComponents();

}  // namespace jb::game
