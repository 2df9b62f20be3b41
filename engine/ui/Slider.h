#pragma once
// Slider: a value between a minimum and a maximum, set by dragging along the rectangle.
//
// The fill. With fillRect set (usually a child stretched over the slider), the slider keeps
// that object's anchors at the value's fraction along its direction, so the fill object (and
// everything laid out inside it) covers exactly that part of its parent: LeftToRight sets
// anchorMin.x = 0 and anchorMax.x = t, RightToLeft anchorMin.x = 1 - t and anchorMax.x = 1,
// TopToBottom and BottomToTop the same on y (y grows downward). UiSystem::sliderFillRect
// reports the result on screen.

#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace jb {

/// Which way the value grows along the slider's rectangle.
enum class SliderDirection : int { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

class Slider : public Selectable {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    /// The fill graphic the slider sizes to its value (see the header comment), or none.
    Ref<RectTransform> fillRect;
    /// Calls bound in scene data, run with the new value (a float) on each change.
    std::vector<Binding> onValueChanged;
    /// Code listeners, run after the bound calls.
    UiEvent<float> valueChanged;

    float value() const { return value_; }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }

    /// Sets the value, clamped to the range (and rounded with wholeNumbers). Notifies only
    /// when the stored value changes. A non-finite value is refused with a warning.
    void setValue(float v);
    /// Same without notifying.
    void setValueWithoutNotify(float v);
    /// Sets the range and re-clamps the value (notifying when that changes it). A minimum
    /// above the maximum swaps them; non-finite bounds are refused with a warning.
    void setRange(float minValue, float maxValue);
    void setWholeNumbers(bool whole);
    /// The value's position in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);
    /// Puts fillRect's anchors at the current value (done on every change; call it after
    /// changing direction or fillRect by code).
    void updateVisuals();

    void onCreate() override;
    void onEnable() override { updateVisuals(); }

    static void describe(TypeBuilder<Slider>& t) {
        t.name("Slider")
            .field<bool>("interactable", &Slider::interactable)
            .enumField("direction", &Slider::direction,
                       {"LeftToRight", "RightToLeft", "TopToBottom", "BottomToTop"})
            .field("minValue", &Slider::minValue_)
            .field("maxValue", &Slider::maxValue_)
            .field("wholeNumbers", &Slider::wholeNumbers_)
            .field("value", &Slider::value_)
            .field("fillRect", &Slider::fillRect)
            .field("onValueChanged", &Slider::onValueChanged);
    }

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void pointerPressed(Vec2 p, const Rect& rect) override { pointerDragged(p, rect); }
    void pointerDragged(Vec2 p, const Rect& rect) override;
    void activate() override {}

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace jb
