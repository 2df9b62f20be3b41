#pragma once
// TargetPointer: while none of the level's targets is on screen, a pointer at the edge of the
// view shows the way to the nearest one (an arrow and its distance in metres); it goes as soon
// as a target comes into view. It shows only while the touch controls show (so not behind the
// objective panel, while the creature eats, or after the run ended) and only while the follow
// camera draws. It reads positions only and takes no input.
//
// What counts as a target depends on the creature: `creatureTargetTags` holds one entry per
// creature index (the level controller's selectedplayer), each the tags that count for it
// separated by spaces; a creature without an entry counts every tag of kDefaultTags. A target
// counts while it is on foot: active, not being removed and with an enabled solid collider of
// its own (an eaten or burnt person has none).
//
// SCENE CONTRACT
// - `pointer`: a UI object with a RectTransform (placed by its anchors, in 0..1 of the screen)
//   and a Text on it or on a child, inactive in the scene.
// - `viewCamera`: the follow camera's Camera; `controls`: the touch-control root.

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class TargetPointer : public Behaviour {
public:
    static constexpr const char* kDefaultTags = "Human1 ArmyMan Animal SwimingMan";
    /// Share of the screen kept free at each edge by the on-screen test, 0..0.5.
    static constexpr float kEdgeMargin = 0.03f;
    /// Where the pointer sits: an ellipse around the screen centre with these half-axes
    /// (shares of the screen's width and height).
    static constexpr float kRingX = 0.40f;
    static constexpr float kRingY = 0.33f;

    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> pointer;
    Ref<Camera> viewCamera;
    Ref<GameObject> controls;
    std::vector<std::string> creatureTargetTags;

    // --- State (read by tests) ------------------------------------------------------------------
    /// The target pointed at this frame, or null (pointer hidden).
    const GameObject* pointedAt() const { return pointedAt_.get(); }

    void onFrame() override;

    static void describe(TypeBuilder<TargetPointer>& t) {
        t.name("TargetPointer")
            .field("pointer", &TargetPointer::pointer)
            .field("viewCamera", &TargetPointer::viewCamera)
            .field("controls", &TargetPointer::controls)
            .field("creatureTargetTags", &TargetPointer::creatureTargetTags);
    }

private:
    void scan();
    void hide();

    std::vector<Ref<GameObject>> targets_;
    int scannedLoad_ = -1;
    Ref<GameObject> pointedAt_;
};

}  // namespace jb::game
