/*
 * Trigger callbacks count the pick-up zones overlapping this object, and each frame the button's
 * active state is worked out afresh from that count and the shared task state.
 */
#include "game/world/PickAreaButton.h"

#include "game/core/AppState.h"

namespace jb::game {

void PickAreaButton::onStart() {
    show();
}

void PickAreaButton::onFrame() {
    show();
}

void PickAreaButton::onTriggerEnter(GameObject& other) {
    if (other.compareTag("PickingPoint")) ++inside_;
}

void PickAreaButton::onTriggerLeave(GameObject& other) {
    // Stopping at 0 keeps an unmatched leave from making the count negative, which would hide the
    // button on the next enter.
    if (other.compareTag("PickingPoint") && inside_ > 0) --inside_;
}

void PickAreaButton::show() {
    GameObject* button = pickButton.get();
    if (button == nullptr) return;
    const bool waiting = appState(engine()).TriggerSwitch.runningTask == 1;
    const bool shown = inside_ > 0 && waiting;
    if (button->activeSelf() != shown) button->setActive(shown);
}

}  // namespace jb::game
