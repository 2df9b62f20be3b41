/*
 * Orbits the object around a pivot that is looked up afresh each frame; without one it stays
 * still.
 */
#include "game/world/RotateArround.h"

namespace jb::game {

void RotateArround::onFrame() {
    const GameObject* pivot = RotatingObj.get();
    if (pivot == nullptr) return;
    const Vec3 up = pivot->rotation() * Vec3(0, 1, 0);
    gameObject().rotateAround(pivot->position(), up, kDegreesPerSecond * clock().deltaTime());
}

}  // namespace jb::game
