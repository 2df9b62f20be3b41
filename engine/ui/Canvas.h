#pragma once
// Canvas: the root of a UI tree, scaled from a reference resolution to the screen.
//
// Layout units below a canvas are reference pixels: a 1280x720 layout fills a 1280x720 screen
// exactly. On another screen the canvas scales every rectangle by one factor, a blend between
// the width ratio and the height ratio chosen by matchWidthOrHeight:
//
//     scale = (screenW / refW)^(1 - m) * (screenH / refH)^m
//
// m = 1 (the default) scales by height: the layout keeps its vertical proportions and a wider
// screen gives more room left and right, which anchored edges use. m = 0 scales by width.
// The canvas's own rectangle is the whole screen (in layout units: screen size / scale).
//
// Only a canvas with no canvas above it is a root: it owns a draw layer ordered by sortOrder.
// A canvas nested inside another is laid out like any other UI object.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/UiTypes.h"

namespace jb {

class Canvas : public Component {
public:
    /// The layout's design resolution in pixels.
    Vec2 referenceResolution{Screen::kDefaultWidth, Screen::kDefaultHeight};
    /// 0 scales by width, 1 by height, between blends (clamped to 0..1).
    float matchWidthOrHeight = 1;
    /// Root canvases draw in increasing sort order; equal orders keep hierarchy order.
    int sortOrder = 0;

    /// Screen pixels per layout unit on this screen. An unusable reference resolution (not
    /// positive or not finite) counts as 1280x720.
    float scaleFor(const Screen& screen) const;

    static void describe(TypeBuilder<Canvas>& t) {
        t.name("Canvas")
            .field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("sortOrder", &Canvas::sortOrder);
    }
};

}  // namespace jb
