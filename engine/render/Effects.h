#pragma once
// Camera and light effects switched by game code: lens flares and motion blur.

#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

/// A lens flare: a glow and a row of rings drawn over the picture where its object's position
/// is in view of a camera and not hidden behind something. Switching the component off (as a
/// blinking light does) hides it.
class LensFlare : public Component {
public:
    Color color{1, 0.9f, 0.6f, 1};
    /// 0 shows nothing; 1 is the normal size and strength (values above 1 grow it).
    float brightness = 1;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<LensFlare>& t) {
        t.name("LensFlare")
            .field("color", &LensFlare::color)
            .field("brightness", &LensFlare::brightness);
    }

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
};

/// Motion blur on the camera it sits on, while the component is enabled: each frame shows the
/// new picture blended with the previous ones, keeping `amount` of the old picture.
class MotionBlur : public Component {
public:
    /// 0..1 (clamped when used): 0 is no blur, 0.9 a long smear.
    float amount = 0.6f;

    float effectiveAmount() const;

    static void describe(TypeBuilder<MotionBlur>& t) {
        t.name("MotionBlur").field("amount", &MotionBlur::amount);
    }
};

}  // namespace jb
