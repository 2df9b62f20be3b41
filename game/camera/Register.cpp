/*
 * Registers the camera behaviours as component types, with one registerComponent call per type, so
 * that scene files can name them; a behaviour added to the list also needs its header included
 * here.
 */
#include "game/camera/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/camera/CamRotation.h"
#include "game/camera/CamScript.h"
#include "game/camera/CameraFollowPoints.h"
#include "game/camera/CameraShakeScript.h"
#include "game/camera/CameraSmoothFollowWithRotation.h"
#include "game/camera/SelectionCamMovemoment.h"

namespace jb::game {

void registerCameraComponents() {
    registerComponent<CameraSmoothFollowWithRotation>();
    registerComponent<CameraShakeScript>();
    registerComponent<SelectionCamMovemoment>();
    registerComponent<CamRotation>();
    registerComponent<CameraFollowPoints>();
    registerComponent<CamScript>();
}

}  // namespace jb::game
