#pragma once
// The game's build list and component registration.

#include <string>

#include "engine/scene/Engine.h"
#include "game/core/BuildIndex.h"

namespace jb::game {

/// Adds the scenes in build order: 0 the first scene, 1 the menu scene (also "Vexa_Menu" and
/// "Vexa_Menu1"), 2 the gameplay scene ("Gameplay" and "GamePlay"). Scene files are read from
/// contentDir/scenes when they load.
void addBuildList(Engine& engine, const std::string& contentDir);

/// Registers every engine and game component type that scene files may name (idempotent).
void registerGameComponents();

}  // namespace jb::game
