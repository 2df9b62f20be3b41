#pragma once
// Placing a sound around the listener: a distance gain and a stereo pan.
//
// The gain is 1 up to `near`, then falls as near / distance and fades to exactly 0 at `far`
// (beyond it a sound is inaudible and may be stopped). The pan is the side of the listener the
// sound is on, from the listener's right vector, scaled so that nothing plays on one ear only.

#include "engine/base/Math.h"

namespace jb {

struct AudioListener {
    Vec3 position{0};
    /// Unit vector to the listener's right (the camera's or the followed creature's).
    Vec3 right{1, 0, 0};
};

struct SoundPlace {
    float gain = 1;
    float pan = 0;
};

/// Where a sound at `source` sits for `listener`; near and far in world units (far > near > 0).
SoundPlace placeSound(const AudioListener& listener, const Vec3& source, float near, float far);

}  // namespace jb
