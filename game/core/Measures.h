#pragma once
// Measures: what play has done, saved so that achievements can follow it. Each achievement names
// one measure (Achievement::Measure); the places where play does the thing raise it here, in any
// scene, and the achievements list reads it when it builds its rows.
//
// Two kinds: a counter grows by what happened (raise), a state measure holds the highest value
// reached (reach), so that it never goes back when, say, a save is replayed.

#include <string_view>

#include "game/core/Vexa_GameData.h"

namespace jb::game::measure {

/// Targets taken in level runs (each kill report that lowered the remaining count).
inline constexpr std::string_view kKills = "kills";
/// Level runs won, in either mode.
inline constexpr std::string_view kLevelsWon = "levelsWon";
/// Highest unlocked level count of either mode (state).
inline constexpr std::string_view kLevelsUnlocked = "levelsUnlocked";
/// Gold paid by play: kills, smashes and completion rewards.
inline constexpr std::string_view kGoldEarned = "goldEarned";
/// Distinct creatures owned (state).
inline constexpr std::string_view kCreaturesOwned = "creaturesOwned";

/// Adds by (> 0) to a counter.
inline void raise(Vexa_GameData& data, std::string_view m, float by) {
    if (by > 0) data.SetMeasure(m, data.GetMeasure(m) + by);
}

/// Lifts a state measure to value when value is higher.
inline void reach(Vexa_GameData& data, std::string_view m, float value) {
    if (value > data.GetMeasure(m)) data.SetMeasure(m, value);
}

/// The distinct creatures in the saved owned list.
int ownedCreatureCount(const Vexa_GameData& data);

}  // namespace jb::game::measure
