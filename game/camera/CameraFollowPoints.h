#pragma once
// CameraFollowPoints: glides its object to a moving anchor. Every frame, unless it sits exactly
// on `target`, it moves a tenth of the remaining way to the anchor's position and takes the
// anchor's rotation outright; the creature store moves the anchor from one showcase point to the
// next. The approach is per frame, so its speed follows the frame rate.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class CameraFollowPoints : public Behaviour {
public:
    /// Fraction of the remaining distance covered each frame.
    static constexpr float kFollowFactor = 0.1f;

    /// The anchor followed (none: the camera stays).
    Ref<GameObject> target;

    void onFrame() override;

    static void describe(TypeBuilder<CameraFollowPoints>& t) {
        t.name("CameraFollowPoints").field("target", &CameraFollowPoints::target);
    }
};

}  // namespace jb::game
