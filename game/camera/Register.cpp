#include "game/camera/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/camera/CameraShakeScript.h"
#include "game/camera/CameraSmoothFollowWithRotation.h"

namespace jb::game {

void registerCameraComponents() {
    registerComponent<CameraSmoothFollowWithRotation>();
    registerComponent<CameraShakeScript>();
}

}  // namespace jb::game
