#pragma once
// Image: a sprite tinted by a colour, optionally filled partially, with a timed alpha fade.
//
// Displayed alpha = colour alpha x fade alpha, clamped to 0..1 for display only: the stored
// values are kept. So a fade towards 3 shows fully opaque from the moment the product passes
// 1, and a fade from 3 back towards 0 stays opaque until the product drops below 1 again.

#include <cstdint>
#include <string>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace jb {

class Clock;

/// Which part of the rectangle a partial fill shows.
enum class FillMethod : int {
    None,  ///< the whole image, fillAmount ignored
    LeftToRight,
    RightToLeft,
    TopToBottom,
    BottomToTop,
};

class Image : public Component {
public:
    /// Name of the sprite to draw; empty draws a plain rectangle in the colour.
    std::string sprite;
    Color color{1, 1, 1, 1};
    /// When set, the image catches the pointer: it stops presses from reaching widgets beneath
    /// it (a press on it goes to the nearest widget among its object and ancestors, if any).
    bool raycastTarget = true;
    FillMethod fillMethod = FillMethod::None;

    /// Fraction shown by a partial fill, 0..1.
    float fillAmount() const;
    /// Sets the fill fraction, clamped to 0..1; a non-finite value is refused with a warning.
    void setFillAmount(float amount);
    /// The part of rect the fill shows (the whole rect without a fill method).
    Rect filledRect(const Rect& rect) const;

    /// Fades the fade alpha from its current value to alpha over duration seconds, counting
    /// unscaled time when ignoreTimeScale is set (the default: fades run during a pause). The
    /// fade progresses from the next frame on; a duration of 0 or less sets alpha at once. A
    /// new fade replaces a running one. Non-finite values are refused with a warning.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    /// Sets the fade alpha at once (cancels a running fade).
    void setFadeAlpha(float alpha);
    /// The stored fade alpha (may be above 1 or below 0).
    float fadeAlpha() const { return fadeAlpha_; }
    bool isFading() const { return fade_.active; }

    /// colour alpha x fade alpha, clamped to 0..1.
    float displayedAlpha() const;
    /// The colour as drawn: channels clamped to 0..1, alpha as displayedAlpha().
    Color displayedColor() const;

    static void describe(TypeBuilder<Image>& t) {
        t.name("Image")
            .field("sprite", &Image::sprite)
            .field("color", &Image::color)
            .field("raycastTarget", &Image::raycastTarget)
            .enumField("fillMethod", &Image::fillMethod,
                       {"None", "LeftToRight", "RightToLeft", "TopToBottom", "BottomToTop"})
            .field("fillAmount", &Image::fillAmount_);
    }

private:
    friend class UiSystem;
    struct Fade {
        bool active = false;
        bool ignoreTimeScale = true;
        float from = 1, to = 1, duration = 0, elapsed = 0;
        std::int64_t startFrame = 0;
        Fade() = default;
        /// A copied image (template instantiation) does not inherit a running fade.
        Fade(const Fade&) {}
        Fade& operator=(const Fade&) = default;
    };
    /// Advances a running fade by one frame of clock; returns false once it has finished.
    bool advanceFade(const Clock& clock);

    float fillAmount_ = 1;
    float fadeAlpha_ = 1;
    Fade fade_;
};

}  // namespace jb
