#pragma once
// The game's build list and component registration.

#include <string>

#include "engine/scene/Engine.h"

namespace jb::game {

/// Levels of the game, 0 .. kLevelCount - 1: the level groups of the gameplay scene, the rows of
/// the level table and the choices of the level menu and the command line.
inline constexpr int kLevelCount = 21;

/// Build index of each scene the code loads by index.
inline constexpr int kFirstSceneIndex = 0;
inline constexpr int kMenuSceneIndex = 1;

/// Adds the scenes in build order: 0 the first scene, 1 the menu scene (also "Vexa_Menu" and
/// "Vexa_Menu1"), 2 the gameplay scene ("Gameplay" and "GamePlay"). Scene files are read from
/// contentDir/scenes when they load.
void addBuildList(Engine& engine, const std::string& contentDir);

/// Registers every engine and game component type that scene files may name (idempotent).
void registerGameComponents();

}  // namespace jb::game
