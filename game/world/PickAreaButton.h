#pragma once
// PickAreaButton: on the rescue vehicle, next to AmbulanceScript. It shows the pick button only
// while the vehicle's trigger zone holds a pick-up zone (tagged "PickingPoint") and the scene's
// rescue still waits for its pick, so a pick cannot be made with no patient in reach, and the
// button goes once the patient is aboard.

#include "engine/scene/Engine.h"

namespace jb::game {

class PickAreaButton : public Behaviour {
public:
    /// The pick button (it carries PickButtonClicked).
    Ref<GameObject> pickButton;

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(GameObject& other) override;
    void onTriggerLeave(GameObject& other) override;

    /// Pick-up zones inside the vehicle's zone now.
    int zonesInside() const { return inside_; }

    static void describe(TypeBuilder<PickAreaButton>& t) {
        t.name("PickAreaButton").field("pickButton", &PickAreaButton::pickButton);
    }

private:
    void show();
    int inside_ = 0;
};

}  // namespace jb::game
