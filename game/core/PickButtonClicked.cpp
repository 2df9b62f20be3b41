/*
 * Turns a click into a rescue request in the shared state: level 3 gives case number 6, provided
 * runningTask is 1.
 */
#include "game/core/PickButtonClicked.h"

#include "game/core/AppState.h"

namespace jb::game {

void PickButtonClicked::ButtonClick() {
    AppState& s = appState(engine());
    const int level = s.globalConstant.selectedlevel;
    if (level < 0 || level > kLastRescueLevel || s.TriggerSwitch.runningTask != 1) return;
    s.TriggerSwitch.caseNumber = 2 * level;
    s.TriggerSwitch.haveToCheck = true;
}

}  // namespace jb::game
