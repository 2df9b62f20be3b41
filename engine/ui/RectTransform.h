#pragma once
// Rect layout of a UI object relative to its parent's rectangle.
//
// Positions are in the canvas's layout units (reference pixels), measured like screen space:
// x to the right, y downward, anchor (0, 0) the parent's top-left corner and (1, 1) its
// bottom-right corner.
//
// The anchors mark a sub-rectangle of the parent (anchorMin..anchorMax as fractions of its
// size). The object's size is that sub-rectangle's size plus sizeDelta; its pivot (a fraction
// of its own size) sits at the anchor reference point plus anchoredPosition, where the
// reference point is the point of the anchor rectangle at the pivot's fractions. So with
// point anchors (min == max) sizeDelta is simply the size; with stretched anchors it is how
// much larger than the anchored area the object is, and the offsets are the edge distances:
//
//     offsetMin = anchoredPosition - pivot * sizeDelta            (left/top edge)
//     offsetMax = anchoredPosition + (1 - pivot) * sizeDelta      (right/bottom edge)
//
// An object below a canvas without a RectTransform covers its parent's rectangle. The
// object's local scale (x, y) scales it and its children about its pivot; rotation is not
// applied to UI.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace jb {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    /// This object's rectangle for a parent rectangle (both in the same layout units).
    Rect layout(const Rect& parent) const;

    /// Edge offsets from the anchor rectangle (see the header comment).
    Vec2 offsetMin() const { return anchoredPosition - pivot * sizeDelta; }
    Vec2 offsetMax() const { return anchoredPosition + (Vec2(1) - pivot) * sizeDelta; }
    /// Sets both edge offsets at once (keeps anchors and pivot).
    void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
    /// Stretches over the whole parent with the given edge offsets (0 = flush; a positive
    /// offsetMin and a negative offsetMax inset the edges).
    void stretch(Vec2 offsetMin = {0, 0}, Vec2 offsetMax = {0, 0});

    static void describe(TypeBuilder<RectTransform>& t) {
        t.name("RectTransform")
            .field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta);
    }
};

}  // namespace jb
