/*
 * Passes kills, gold and health changes from creature code on to the level controller. Kills, gold
 * and the target count go through one lookup helper, made afresh on each call, while health is
 * reached without it.
 */
#include "game/creatures/LevelLink.h"

#include <string>

#include "engine/base/Log.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

namespace jb::game::level {

namespace {

// Logs before returning null, so callers need only test the pointer.
GameManager* controller(Engine& engine, std::string_view who, std::string_view lost) {
    GameManager* gm = GameManager::instance(engine);
    if (!gm) log::error(std::string(who) + ": no GameManager in this scene; " + std::string(lost));
    return gm;
}

}  // namespace

void targetMinus(Engine& engine, std::string_view who) {
    if (GameManager* gm = controller(engine, who, "kill not counted")) gm->TargetMinus();
}

void refreshCoinBar(Engine& engine, int coins, std::string_view who) {
    if (GameManager* gm = controller(engine, who, std::to_string(coins) + " gold not paid"))
        gm->RefreshCoinBar(coins);
}

std::optional<int> actualTarget(Engine& engine, std::string_view who) {
    if (GameManager* gm = controller(engine, who, "remaining targets unknown"))
        return gm->ActualTarget;
    // An empty result keeps "unknown" apart from a real count of 0.
    return std::nullopt;
}

void addHealth(Engine& engine, float amount) {
    // Changes the health in place through the returned reference; a negative amount lowers it.
    GameManager::health(engine) += amount;
}

}  // namespace jb::game::level
