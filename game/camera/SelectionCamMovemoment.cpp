/*
 * Each frame eases the orbit step x and the main camera's field of view towards drag or idle
 * values, then turns this object about vehicleRoot by x degrees.
 */
#include "game/camera/SelectionCamMovemoment.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"

namespace jb::game {

namespace {
float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

void SelectionCamMovemoment::onFrame() {
    const float dt = clock().deltaTime();
    Camera* cam = nullptr;
    if (GameObject* main = engine().findWithTag(kMainCameraTag)) cam = main->getComponent<Camera>();
    const Input* input = engine().extension<Input>();
    if (input != nullptr && input->touchCount() == 1) {
        // A single touch in another phase, such as a resting finger, changes neither x nor the
        // zoom, so the orbit goes on at its last rate.
        const Touch& touch = input->touch(0);
        if (touch.phase == TouchPhase::Moved) {
            const float d = std::clamp(touch.deltaPosition.x, -kMaxDrag, kMaxDrag);
            // At the default speed of 5, a drag of 8 pixels is clamped to 2 and eases x towards
            // 10.
            x = lerp(x, d * cameraRotateSpeed, dt * 3);
            if (cam != nullptr) {
                cam->fieldOfView = std::clamp(cam->fieldOfView, kZoomedFov, kIdleFov);
                cam->fieldOfView = lerp(cam->fieldOfView, kZoomedFov, dt);
            }
        }
    } else {
        x = lerp(x, cameraRotateSpeed * 0.02f, dt * 3);
        if (cam != nullptr) cam->fieldOfView = lerp(cam->fieldOfView, kIdleFov, dt);
    }
    if (const GameObject* root = vehicleRoot.get())
        gameObject().rotateAround(root->position(), kUp, x);
}

}  // namespace jb::game
