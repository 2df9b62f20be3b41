#pragma once
// PickButtonClicked: the gameplay scene's pick button. On levels 0 to 10, while the scene's
// rescue waits for its pick, a click requests the rescue step of the level (twice its index)
// for TriggerSwitch to handle in its next frame. Anywhere else it does nothing.

#include "engine/scene/Engine.h"

namespace jb::game {

class PickButtonClicked : public Behaviour {
public:
    /// Highest level index with a rescue step.
    static constexpr int kLastRescueLevel = 10;

    void ButtonClick();

    static void describe(TypeBuilder<PickButtonClicked>& t) {
        t.name("PickButtonClicked").op("ButtonClick", &PickButtonClicked::ButtonClick);
    }
};

}  // namespace jb::game
