#pragma once
// FirstRunGuide: three short hints for a player's first level run, shown one after the other
// beside the controls they talk about once the objective is confirmed: steer (beside the
// joystick), walk into a person to eat (under the creature), fire clears a crowd (beside the
// fire button). The saved "FirstRunGuide" remembers that the guide has been shown, so later
// runs show nothing.
//
// AN OVERLAY ONLY. The guide never pauses, never takes a touch, key or click (its objects are
// images and texts that are not raycast targets and no modal panel), and never touches the level
// controller: the objective panel, the drain from its confirmation and both endings run the same
// with or without it.
//
// Steps (game time, so a pause holds them; a step's time counts only while the controls show):
//   0 steer   until the creature has been steered for kSteerSeconds, or kStepSeconds[0] passed;
//   1 eat     until a target falls (ActualTarget drops), or kStepSeconds[1] passed;
//   2 fire    for kStepSeconds[2], or until another target falls;
// then done. A hint shows only while the touch controls show (they go while the creature eats,
// lies dead and after a fire attack) and all go when the run ends.
//
// SCENE CONTRACT
// - `controls`: the touch-control root (the level controller's CFController); the guide starts
//   when it first shows.
// - `steerHint`, `eatHint`, `fireHint`: the hint objects, inactive in the scene.

#include <array>

#include "engine/scene/Engine.h"

namespace jb::game {

class FirstRunGuide : public Behaviour {
public:
    /// Seconds of steering that end the steer step.
    static constexpr float kSteerSeconds = 1.0f;
    /// Longest each step shows, seconds.
    static constexpr std::array<float, 3> kStepSeconds = {8.0f, 12.0f, 6.0f};

    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> controls;
    Ref<GameObject> steerHint;
    Ref<GameObject> eatHint;
    Ref<GameObject> fireHint;

    /// The step shown now: 0 steer, 1 eat, 2 fire; -1 before the guide starts; 3 when done or
    /// when this run shows no guide.
    int step() const { return step_; }

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<FirstRunGuide>& t) {
        t.name("FirstRunGuide")
            .field("controls", &FirstRunGuide::controls)
            .field("steerHint", &FirstRunGuide::steerHint)
            .field("eatHint", &FirstRunGuide::eatHint)
            .field("fireHint", &FirstRunGuide::fireHint);
    }

private:
    void show(int step);
    void finish();

    int step_ = -1;
    float stepTime_ = 0;
    float steered_ = 0;
    int targetsAtStep_ = 0;
};

}  // namespace jb::game
