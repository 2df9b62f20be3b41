/*
 * Spins its object a full turn every 360 frames.
 */
#include "game/world/CarRotate.h"

namespace jb::game {

void CarRotate::onFrame() {
    gameObject().rotate(Vec3(0, kDegreesPerFrame, 0));
}

}  // namespace jb::game
