/*
 * Turns its object by fixed angles each frame, whatever the frame time.
 */
#include "game/world/coinrotate.h"

namespace jb::game {

void coinrotate::onFrame() {
    gameObject().rotate(Vec3(Rotationxaxis, Rotationyaxis, Rotationzaxis));
}

}  // namespace jb::game
