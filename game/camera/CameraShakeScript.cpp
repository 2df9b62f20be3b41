/*
 * Runs a shake as a countdown: a request sets the flag, frames jitter the object until the time is
 * used up, then a final frame resets the state.
 */
#include "game/camera/CameraShakeScript.h"

#include <glm/common.hpp>

#include "engine/base/Random.h"

namespace jb::game {

void CameraShakeScript::onCreate() {
    if (camTransform.isNull()) camTransform = gameObject().ref();
}

void CameraShakeScript::onEnable() {
    if (GameObject* o = camTransform.get()) originalPos = o->localPosition();
    originalShakeDuration = shakeDuration;
}

void CameraShakeScript::onFrame() {
    if (!shaketrue) return;
    GameObject* o = camTransform.get();
    if (shakeDuration > 0) {
        const float dt = clock().deltaTime();
        if (o != nullptr) {
            const Vec3 point = originalPos + engine().random().insideUnitSphere() * shakeAmount;
            o->setLocalPosition(glm::mix(o->localPosition(), point, kFollowRate * dt));
        }
        // Runs down even without an object, so the shake still ends.
        shakeDuration -= dt * decreaseFactor;
        return;
    }
    // Without this refill the next request would end on its first frame.
    shakeDuration = originalShakeDuration;
    if (o != nullptr) o->setLocalPosition(originalPos);
    shaketrue = false;
}

void CameraShakeScript::shakecamera() {
    shaketrue = true;
}

}  // namespace jb::game
