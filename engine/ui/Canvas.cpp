/*
 * Computes the factor from layout units to screen pixels and the touch minimum, replacing unusable
 * settings by defaults.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace jb {

float Canvas::scaleFor(const Screen& screen) const {
    Vec2 ref = referenceResolution;
    if (!(ref.x > 0 && ref.y > 0 && std::isfinite(ref.x) && std::isfinite(ref.y)))
        ref = {Screen::kDefaultWidth, Screen::kDefaultHeight};
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(static_cast<float>(screen.width) / ref.x,
                        static_cast<float>(screen.height) / ref.y);
    float m = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 1.0f;
    const float logW = std::log(static_cast<float>(screen.width) / ref.x);
    const float logH = std::log(static_cast<float>(screen.height) / ref.y);
    // The blend is done on logarithms: a 2560x720 screen against 1280x720 with m = 0.5 gives
    // ratios 2 and 1 and a scale of about 1.41.
    return std::exp(logW + (logH - logW) * m);
}

float Canvas::minTouchPixels() const {
    return std::isfinite(minTouchSize) && minTouchSize > 0 ? minTouchSize : 0.0f;
}

}  // namespace jb
