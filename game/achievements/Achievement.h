#pragma once
// Achievement: the definition of one achievement, a record the achievements panel lists. Each
// sits on an object of its own under the panel's definitions; the manager's `Achievements` array
// refers to them in display order.
//
// `Name` is the title's string-table key and the key its progress is saved under; "is" + `Name`
// holds its claimed flag. `Description` is a string-table key too. `Measure` names what play
// raises towards it (game/core/Measures.h); the list lifts the saved progress to that measure
// when it builds the rows.

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class Achievement : public Component {
public:
    std::string Name;
    std::string Description;
    /// Row icon before and after completion (sprite names).
    std::string IconIncomplete;
    std::string IconComplete;
    /// Gold paid on claim.
    std::int32_t RewardPoints = 0;
    /// Progress at which it counts as complete.
    float TargetProgress = 1;
    /// The measure play raises towards it; empty for one only a bound control raises.
    std::string Measure;
    /// Coins paid on claim, beside the gold.
    std::int32_t RewardCoins = 0;

    static void describe(TypeBuilder<Achievement>& t) {
        t.name("Achievement")
            .field("Name", &Achievement::Name)
            .field("Description", &Achievement::Description)
            .field("IconIncomplete", &Achievement::IconIncomplete)
            .field("IconComplete", &Achievement::IconComplete)
            .field("RewardPoints", &Achievement::RewardPoints)
            .field("TargetProgress", &Achievement::TargetProgress)
            .field("Measure", &Achievement::Measure)
            .field("RewardCoins", &Achievement::RewardCoins);
    }
};

}  // namespace jb::game
