/*
 * Eases its object toward the anchor by a tenth of the gap per frame: 10 units become 9, then 8.1.
 */
#include "game/camera/CameraFollowPoints.h"

namespace jb::game {

void CameraFollowPoints::onFrame() {
    const GameObject* anchor = target.get();
    if (anchor == nullptr) return;
    const Vec3 to = anchor->position();
    const Vec3 from = gameObject().position();
    if (from == to) return;
    gameObject().setPositionAndRotation(from + (to - from) * kFollowFactor, anchor->rotation());
}

}  // namespace jb::game
