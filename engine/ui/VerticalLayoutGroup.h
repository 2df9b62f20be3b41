#pragma once
// VerticalLayoutGroup: stacks the active children of its object from the top down. Each frame
// (late, after behaviours have added or switched children) every active child with a
// RectTransform gets a top-anchored position (layout y grows downward): `padding` below the top
// for the first, then each next one `spacing` below the one before, by the children's own
// heights. Widths and horizontal
// positions stay as the children set them.

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class VerticalLayoutGroup : public Component {
public:
    /// Layout units between two children.
    float spacing = 8;
    /// Layout units above the first child.
    float padding = 0;

    void onLateFrame() override { layout(); }
    /// Places the children now.
    void layout();

    static void describe(TypeBuilder<VerticalLayoutGroup>& t) {
        t.name("VerticalLayoutGroup")
            .field("spacing", &VerticalLayoutGroup::spacing)
            .field("padding", &VerticalLayoutGroup::padding);
    }
};

}  // namespace jb
