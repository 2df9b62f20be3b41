/*
 * Works out which part of an image's rectangle is drawn and in which colour, and fades its alpha
 * over time. crossFadeAlpha records a fade and hands the image to the UI system; each advanceFade
 * call then moves fadeAlpha_ on and returns false once no fade is left to advance. displayedAlpha
 * multiplies fadeAlpha_ into the colour's alpha, so a fade leaves color itself unchanged.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace jb {

float Image::fillAmount() const {
    // Scene data may hold anything; the drawn fill is always within 0..1.
    return std::isnan(fillAmount_) ? 1.0f : std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::setFillAmount(float amount) {
    if (!std::isfinite(amount)) {
        log::warning("Image " + gameObject().path() + ": fill amount " + std::to_string(amount) +
                     " refused");
        return;
    }
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

Rect Image::filledRect(const Rect& r) const {
    const float f = fillAmount();
    switch (fillMethod) {
        case FillMethod::None:
            return r;
        case FillMethod::LeftToRight:
            return {r.x, r.y, r.width * f, r.height};
        case FillMethod::RightToLeft:
            // The drawn part keeps the right edge: x 100, width 200 and f 0.25 give x 250 and
            // width 50.
            return {r.x + r.width * (1 - f), r.y, r.width * f, r.height};
        case FillMethod::TopToBottom:
            return {r.x, r.y, r.width, r.height * f};
        case FillMethod::BottomToTop:
            return {r.x, r.y + r.height * (1 - f), r.width, r.height * f};
    }
    return r;
}

void Image::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (!std::isfinite(alpha) || !std::isfinite(duration)) {
        log::warning("Image " + gameObject().path() + ": fade to " + std::to_string(alpha) +
                     " over " + std::to_string(duration) + " s refused");
        return;
    }
    if (duration <= 0) {
        setFadeAlpha(alpha);
        return;
    }
    Engine* e = gameObject().engine();
    UiSystem* ui = e != nullptr ? e->extension<UiSystem>() : nullptr;
    if (ui == nullptr) {
        if (e != nullptr)
            log::warning("Image " + gameObject().path() + ": no UI system; fade applied at once");
        setFadeAlpha(alpha);
        return;
    }
    fade_.active = true;
    fade_.ignoreTimeScale = ignoreTimeScale;
    // Starting from the alpha reached so far lets a new fade replace a running one without a jump.
    fade_.from = fadeAlpha_;
    fade_.to = alpha;
    fade_.duration = duration;
    fade_.elapsed = 0;
    fade_.startFrame = e->clock().frameCount();
    ui->trackFade(*this);
}

void Image::setFadeAlpha(float alpha) {
    if (!std::isfinite(alpha)) {
        log::warning("Image " + gameObject().path() + ": fade alpha " + std::to_string(alpha) +
                     " refused");
        return;
    }
    fade_.active = false;
    fadeAlpha_ = alpha;
}

bool Image::advanceFade(const Clock& clock) {
    if (!fade_.active) return false;
    if (clock.frameCount() == fade_.startFrame) return true;  // starts moving next frame
    fade_.elapsed += fade_.ignoreTimeScale ? clock.unscaledDeltaTime() : clock.deltaTime();
    // Landing on the target here avoids overshooting it when the last frame runs past the
    // duration.
    if (fade_.elapsed >= fade_.duration) {
        fadeAlpha_ = fade_.to;
        fade_.active = false;
        return false;
    }
    // From 1 to 0 over 2 s, an elapsed 0.5 s gives 0.75; crossFadeAlpha starts fades only with
    // durations above zero, so the division holds.
    fadeAlpha_ = fade_.from + (fade_.to - fade_.from) * (fade_.elapsed / fade_.duration);
    return true;
}

float Image::displayedAlpha() const {
    const float a = color.a * fadeAlpha_;
    // std::clamp would pass NaN through, so it is tested first and drawn as fully transparent.
    return std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
}

Color Image::displayedColor() const {
    auto c01 = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    return {c01(color.r), c01(color.g), c01(color.b), displayedAlpha()};
}

}  // namespace jb
