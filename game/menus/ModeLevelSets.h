#pragma once
// ModeLevelSets: shows the level-button set of the saved game mode. The level-selection panel
// holds one set per mode; each time the panel is enabled this activates element "mode" of
// `sets` and deactivates the others (a mode outside the array shows the first set).

#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class ModeLevelSets : public Behaviour {
public:
    /// One container of level buttons per game mode, in mode order.
    std::vector<Ref<GameObject>> sets;

    void onEnable() override;

    static void describe(TypeBuilder<ModeLevelSets>& t) {
        t.name("ModeLevelSets").field("sets", &ModeLevelSets::sets);
    }
};

}  // namespace jb::game
