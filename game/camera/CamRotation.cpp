/*
 * Turns its object around the target's current position; a 0.02 s frame gives 0.9 degrees.
 */
#include "game/camera/CamRotation.h"

#include "engine/time/Clock.h"

namespace jb::game {

void CamRotation::onFrame() {
    if (const GameObject* target = RotatingTarget.get())
        gameObject().rotateAround(target->position(), kUp, kDegreesPerSecond * clock().deltaTime());
}

}  // namespace jb::game
