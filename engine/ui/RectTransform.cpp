/*
 * Computes a rectangle from anchors, pivot and offsets, and converts edge offsets back into the
 * stored size and position.
 */
#include "engine/ui/RectTransform.h"

namespace jb {

Rect RectTransform::layout(const Rect& parent) const {
    const Vec2 pMin = parent.min();
    const Vec2 pSize = parent.size();
    const Vec2 aMin = pMin + anchorMin * pSize;
    const Vec2 aMax = pMin + anchorMax * pSize;
    // min corner = anchor min + offsetMin; size = anchor size + sizeDelta.
    const Vec2 lo = aMin + offsetMin();
    const Vec2 size = (aMax - aMin) + sizeDelta;
    return {lo.x, lo.y, size.x, size.y};
}

void RectTransform::setOffsets(Vec2 offMin, Vec2 offMax) {
    // Size comes first because the position uses it. Offsets 10 and -10 with pivot 0.5 give
    // sizeDelta -20 and anchoredPosition 0.
    sizeDelta = offMax - offMin;
    anchoredPosition = offMin + pivot * sizeDelta;
}

void RectTransform::stretch(Vec2 offMin, Vec2 offMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    setOffsets(offMin, offMax);
}

}  // namespace jb
