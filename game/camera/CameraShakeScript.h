#pragma once
// CameraShakeScript: shakes an object (a camera, or the anchor a camera follows) around its
// resting local position for a set time, then puts it back exactly there. A shake is started by
// setting `shaketrue` (scene data) or through shakecamera() (bound to scene events); asking
// again during a shake changes nothing, so overlapping requests make one shake.
//
// Each frame of a shake moves the object part of the way (3 x frame time) toward a fresh random
// point within `shakeAmount` of the rest position, so the jitter is smoothed and stays inside
// that radius. A shake lasts shakeDuration / decreaseFactor seconds of game time, and the next
// one lasts as long. The resting position and the length are taken each time the object is
// enabled.

#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class CameraShakeScript : public Behaviour {
public:
    /// Fraction of the way moved toward the random point per second of frame time.
    static constexpr float kFollowRate = 3.0f;

    // --- Scene fields ---------------------------------------------------------------------------

    /// The object shaken; empty: this script's own object.
    Ref<GameObject> camTransform;
    /// Remaining shake time in seconds; restored after each shake.
    float shakeDuration = 0;
    /// Radius of the random offsets, in units.
    float shakeAmount = 0.7f;
    /// How fast shakeDuration runs down, per second of frame time.
    float decreaseFactor = 1.0f;
    /// A shake is in progress.
    bool shaketrue = false;

    // --- Runtime state ---------------------------------------------------------------------------

    /// The resting local position.
    Vec3 originalPos{0};
    /// The shake length restored after each shake.
    float originalShakeDuration = 0;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    /// Starts a shake (no effect during one).
    void shakecamera();

    static void describe(TypeBuilder<CameraShakeScript>& t) {
        t.name("CameraShakeScript")
            .field("camTransform", &CameraShakeScript::camTransform)
            .field("shakeDuration", &CameraShakeScript::shakeDuration)
            .field("shakeAmount", &CameraShakeScript::shakeAmount)
            .field("decreaseFactor", &CameraShakeScript::decreaseFactor)
            .field("shaketrue", &CameraShakeScript::shaketrue)
            .op("shakecamera", &CameraShakeScript::shakecamera);
    }
};

}  // namespace jb::game
