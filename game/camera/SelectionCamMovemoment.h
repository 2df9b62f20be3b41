#pragma once
// SelectionCamMovemoment: the creature store's showcase camera. It circles the displayed model
// (`vehicleRoot`) about the vertical axis: an idle drift while no single finger is down, and a
// faster turn in the direction of a one-finger drag, zooming in while dragging and back out
// after. The field of view it zooms is the main camera's: the Camera on the active object tagged
// "MainCamera". Scenes may put it on the camera itself or on the anchor a camera follows.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class SelectionCamMovemoment : public Behaviour {
public:
    /// Field of view while dragging and while idle, degrees.
    static constexpr float kZoomedFov = 50;
    static constexpr float kIdleFov = 60;
    /// Horizontal drag per frame the orbit rate follows, clamped to this many pixels.
    static constexpr float kMaxDrag = 2;
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// The displayed model: the camera circles its position.
    Ref<GameObject> vehicleRoot;
    /// Scales the orbit rate.
    float cameraRotateSpeed = 5;
    /// Current orbit step, degrees per frame (0 at start).
    float x = 0;

    void onFrame() override;

    static void describe(TypeBuilder<SelectionCamMovemoment>& t) {
        t.name("SelectionCamMovemoment")
            .field("vehicleRoot", &SelectionCamMovemoment::vehicleRoot)
            .field("cameraRotateSpeed", &SelectionCamMovemoment::cameraRotateSpeed);
    }
};

}  // namespace jb::game
