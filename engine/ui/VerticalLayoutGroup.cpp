/*
 * Stacks the active children by a running offset: with padding 0, spacing 8 and heights 30 and 20
 * they land at y 0 and 38, while skipped children take no room.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace jb {

void VerticalLayoutGroup::layout() {
    float y = padding;
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        RectTransform* rt = child->getComponent<RectTransform>();
        if (rt == nullptr) continue;
        rt->anchorMin.y = 0;
        rt->anchorMax.y = 0;
        rt->pivot.y = 0;
        rt->anchoredPosition.y = y;
        y += rt->sizeDelta.y + spacing;
    }
}

}  // namespace jb
