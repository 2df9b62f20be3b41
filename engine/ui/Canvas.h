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
// screenMatchMode Expand instead picks width or height by the screen's aspect: the smaller of
// the two ratios, so the whole reference rectangle fits on any screen and the extra room (to
// the sides of a wide screen, above and below a tall one) goes to elements anchored to edges.
//
// minTouchSize (screen pixels, 0 = none) keeps every interactable widget below this canvas at
// least that wide and tall: a widget laid out smaller grows about its pivot, and its children
// are laid out in the grown rectangle. Pivot such widgets on the corner or edge they are
// anchored to, so that they grow away from it.
//
// Only a canvas with no canvas above it is a root: it owns a draw layer ordered by sortOrder.
// A canvas nested inside another is laid out like any other UI object.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/UiTypes.h"

namespace jb {

/// How a canvas derives its scale from the screen (see the header comment).
enum class ScreenMatchMode : int { MatchWidthOrHeight, Expand };

class Canvas : public Component {
public:
    /// The layout's design resolution in pixels.
    Vec2 referenceResolution{Screen::kDefaultWidth, Screen::kDefaultHeight};
    /// 0 scales by width, 1 by height, between blends (clamped to 0..1).
    float matchWidthOrHeight = 1;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// Smallest width and height of an interactable widget, screen pixels (0: no minimum).
    float minTouchSize = 0;
    /// Smallest drawn font size of the texts below this canvas, screen pixels (0: none), so
    /// that a strongly scaled-down layout stays readable.
    float minFontSize = 0;
    /// Root canvases draw in increasing sort order; equal orders keep hierarchy order.
    int sortOrder = 0;

    /// Screen pixels per layout unit on this screen. An unusable reference resolution (not
    /// positive or not finite) counts as 1280x720.
    float scaleFor(const Screen& screen) const;
    /// minTouchSize made usable: negative or non-finite counts as 0.
    float minTouchPixels() const;

    static void describe(TypeBuilder<Canvas>& t) {
        t.name("Canvas")
            .field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .enumField("screenMatchMode", &Canvas::screenMatchMode,
                       {"MatchWidthOrHeight", "Expand"})
            .field("minTouchSize", &Canvas::minTouchSize)
            .field("minFontSize", &Canvas::minFontSize)
            .field("sortOrder", &Canvas::sortOrder);
    }
};

}  // namespace jb
