#pragma once
// The camera behaviours' component types. The scene contract of each is at the top of its
// header.

namespace jb::game {

/// Makes CameraSmoothFollowWithRotation, SelectionCamMovemoment, CamRotation,
/// CameraFollowPoints and CamScript loadable from scene files (idempotent).
void registerCameraComponents();

}  // namespace jb::game
