#pragma once
// The numbers of the build list that game code relies on: the level count and the build index of
// each scene loaded by index. The list itself is made by game/app/BuildList.h.

namespace jb::game {

/// Levels of the game, 0 .. kLevelCount - 1: the level groups of the gameplay scene, the rows of
/// the level table and the choices of the level menu and the command line.
inline constexpr int kLevelCount = 21;

/// Build index of each scene the code loads by index.
inline constexpr int kFirstSceneIndex = 0;
inline constexpr int kMenuSceneIndex = 1;

}  // namespace jb::game
