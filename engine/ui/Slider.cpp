/*
 * Keeps a number within a range, mirrors it in the fill's anchors and tells listeners when it
 * changes. Drags become a fraction, then a value, and end in set, as do the setters for value,
 * range and rounding. There the value is constrained, compared, stored and drawn before anyone is
 * notified, so listeners see the finished state.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace jb {

void Slider::onCreate() {
    // Scene data is taken as the initial state, repaired without notifying.
    if (!std::isfinite(minValue_) || !std::isfinite(maxValue_)) {
        log::warning("Slider " + gameObject().path() + ": non-finite range; using 0..1");
        minValue_ = 0;
        maxValue_ = 1;
    }
    if (minValue_ > maxValue_) std::swap(minValue_, maxValue_);
    // Needs the finite, ordered range made above. A non-finite value falls back to the minimum.
    value_ = std::isfinite(value_) ? constrain(value_) : minValue_;
    // Sizing its own rectangle would make the slider change its own layout with its value, so the
    // reference is dropped.
    if (RectTransform* fill = fillRect.get();
        fill != nullptr && &fill->gameObject() == &gameObject()) {
        log::warning("Slider " + gameObject().path() +
                     ": fillRect is the slider's own rectangle; no fill is sized");
        fillRect = Ref<RectTransform>();
    }
    updateVisuals();
}

void Slider::updateVisuals() {
    RectTransform* fill = fillRect.get();
    if (fill == nullptr) return;
    const float t = normalizedValue();
    // Writes the anchors of one axis and leaves the other as set. At 25 in 0..100, RightToLeft
    // gives x anchors 0.75 and 1.
    switch (direction) {
        case SliderDirection::LeftToRight:
            fill->anchorMin.x = 0;
            fill->anchorMax.x = t;
            break;
        case SliderDirection::RightToLeft:
            fill->anchorMin.x = 1 - t;
            fill->anchorMax.x = 1;
            break;
        case SliderDirection::TopToBottom:
            fill->anchorMin.y = 0;
            fill->anchorMax.y = t;
            break;
        case SliderDirection::BottomToTop:
            fill->anchorMin.y = 1 - t;
            fill->anchorMax.y = 1;
            break;
    }
}

float Slider::constrain(float v) const {
    // std::clamp requires ordered bounds.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) {
        // Rounding can leave the range: in 0.2..2.6, 2.6 rounds to 3 and is brought back to 2. In
        // 0.2..0.8, 0.4 rounds to 0, moves up to 1, fits neither way and stays 0.4.
        float r = std::round(v);
        if (r > hi) r = std::floor(hi);
        if (r < lo) r = std::ceil(lo);
        // A range holding no whole number keeps the clamped value.
        v = (r >= lo && r <= hi) ? r : v;
    }
    return v;
}

void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) {
        log::warning("Slider " + gameObject().path() + ": value " + std::to_string(v) + " refused");
        return;
    }
    const float next = constrain(v);
    // Compared after constraining, so with whole numbers a drag from 3.1 to 3.4 stays at 3 and
    // notifies nobody.
    if (next == value_) return;
    value_ = next;
    updateVisuals();
    if (!notify) return;
    const std::vector<Binding> calls = onValueChanged;  // a call may free this slider
    // Checked again after the bound calls. Both kinds of listener receive next, even if a bound
    // call has set another value meanwhile.
    Ref<Slider> self(this);
    callAll(calls, OpArg{next});
    if (Slider* s = self.get()) s->valueChanged.invoke(next);
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

// Going from 0..10 to 0..6 with value 3 moves the fill from 0.3 to 0.5 without notifying.
void Slider::setRange(float lo, float hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        log::warning("Slider " + gameObject().path() + ": non-finite range refused");
        return;
    }
    if (lo > hi) std::swap(lo, hi);
    minValue_ = lo;
    maxValue_ = hi;
    updateVisuals();  // the fraction moves with the range even when the value stays
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    set(value_, true);
}

float Slider::normalizedValue() const {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    return hi > lo ? (value_ - lo) / (hi - lo) : 0.0f;
}

void Slider::setNormalizedValue(float t) {
    // std::clamp would let NaN through, so it is stopped here.
    if (!std::isfinite(t)) return;
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    setValue(lo + std::clamp(t, 0.0f, 1.0f) * (hi - lo));
}

void Slider::pointerDragged(Vec2 p, const Rect& r) {
    float t = 0;
    switch (direction) {
        case SliderDirection::LeftToRight:
        case SliderDirection::RightToLeft:
            // Written as a negation so that a NaN width also returns, before the division.
            if (!(r.width > 0)) return;
            // With x 100 and width 200, a pointer at 150 gives 0.25, or 0.75 for RightToLeft.
            // Points outside the rectangle are clamped later.
            t = (p.x - r.x) / r.width;
            if (direction == SliderDirection::RightToLeft) t = 1 - t;
            break;
        case SliderDirection::TopToBottom:
        case SliderDirection::BottomToTop:
            if (!(r.height > 0)) return;
            t = (p.y - r.y) / r.height;
            if (direction == SliderDirection::BottomToTop) t = 1 - t;
            break;
    }
    setNormalizedValue(t);
}

}  // namespace jb
