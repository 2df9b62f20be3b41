#pragma once
// The creatures' one door to the level controller of the current gameplay scene
// (appState(engine).GameManager_Instance) and to the run's creature health. Every kill, reward
// and health change of this folder goes through here, so the contract with the level controller
// sits in one place.
//
// Without a level controller in the scene (a content error) each call logs an error naming the
// caller and what was lost, and changes nothing.

#include <optional>
#include <string_view>

#include "engine/scene/Engine.h"

namespace jb::game::level {

/// GameManager.TargetMinus(): one kill reported.
void targetMinus(Engine& engine, std::string_view who);
/// GameManager.RefreshCoinBar(coins).
void refreshCoinBar(Engine& engine, int coins, std::string_view who);
/// GameManager.ActualTarget, or nullopt without a level controller.
std::optional<int> actualTarget(Engine& engine, std::string_view who);
/// CrocoHealthValue += amount (no bound applied).
void addHealth(Engine& engine, float amount);

}  // namespace jb::game::level
