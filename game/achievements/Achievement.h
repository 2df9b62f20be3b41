#pragma once
// Achievement: the definition of one achievement, a record the achievements panel lists. Each
// sits on an object of its own under the panel's definitions; the manager's `Achievements` array
// refers to them in display order.
//
// `Name` is the title's string-table key and the key its progress is saved under; "is" + `Name`
// holds its claimed flag. `Description` is a string-table key too.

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

    static void describe(TypeBuilder<Achievement>& t) {
        t.name("Achievement")
            .field("Name", &Achievement::Name)
            .field("Description", &Achievement::Description)
            .field("IconIncomplete", &Achievement::IconIncomplete)
            .field("IconComplete", &Achievement::IconComplete)
            .field("RewardPoints", &Achievement::RewardPoints)
            .field("TargetProgress", &Achievement::TargetProgress);
    }
};

}  // namespace jb::game
