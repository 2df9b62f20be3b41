/*
 * Runs the guide as a step counter that moves from waiting (-1) through three hints to done (3).
 * Each frame first checks for the end of the run, then starts the guide or advances its timers,
 * and last shows the hint of the current step. Progress is judged from the input axes and from
 * drops in the level's target count.
 */
#include "game/core/FirstRunGuide.h"

#include <cmath>

#include "engine/input/Input.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/SetActive.h"

namespace jb::game {

namespace keys = prefkeys;

void FirstRunGuide::onStart() {
    show(-1);
    const PrefStore& store = appState(engine()).gameData.store();
    if (store.getInt(keys::kFirstRunGuide, keys::kFirstRunGuideDefault) != 0) step_ = 3;
}

// Hides all hints; onFrame turns the current one on afterwards, so two are never left showing
// together.
void FirstRunGuide::show(int step) {
    step_ = step;
    stepTime_ = 0;
    setActive(steerHint, false);
    setActive(eatHint, false);
    setActive(fireHint, false);
}

void FirstRunGuide::finish() {
    show(3);
}

void FirstRunGuide::onFrame() {
    if (step_ >= 3) return;
    GameManager* gm = GameManager::instance(engine());
    if (gm == nullptr) return;
    if (gm->isover) {
        finish();
        return;
    }
    const GameObject* c = controls.get();
    const bool controlsShown = c != nullptr && c->activeInHierarchy();
    if (step_ < 0) {
        if (!controlsShown) return;
        // Remembered as soon as it shows: the guide belongs to the first run only, however
        // that run ends.
        appState(engine()).gameData.store().setInt(keys::kFirstRunGuide, 1);
        show(0);
        targetsAtStep_ = gm->ActualTarget;
    }
    if (controlsShown) {
        const float dt = clock().deltaTime();
        stepTime_ += dt;
        if (step_ == 0)
            if (const Input* input = engine().extension<Input>())
                if (std::abs(input->axis("Vertical")) > 0.1f ||
                    std::abs(input->axis("Horizontal")) > 0.1f)
                    steered_ += dt;
    }
    // step_ is 0 to 2 here, since the returns above rule out the waiting and done values.
    bool next = stepTime_ >= kStepSeconds[static_cast<std::size_t>(step_)];
    if (step_ == 0 && steered_ >= kSteerSeconds) next = true;
    if (step_ >= 1 && gm->ActualTarget < targetsAtStep_) next = true;
    if (next) {
        const int following = step_ + 1;
        show(following);
        // A fresh baseline for each step: if a drop from 5 to 4 ends the eat step, the fire step
        // needs a drop to 3.
        targetsAtStep_ = gm->ActualTarget;
        if (following >= 3) return;
    }
    setActive(steerHint, controlsShown && step_ == 0);
    setActive(eatHint, controlsShown && step_ == 1);
    setActive(fireHint, controlsShown && step_ == 2);
}

}  // namespace jb::game
