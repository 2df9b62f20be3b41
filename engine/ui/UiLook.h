#pragma once
// The looks of the widget model as plain draw primitives.
//
// Every decision about how a widget looks (the tints of disabled and pressed widgets, a
// button's rounding, a slider's track and knob, a toggle's box and check, a dropdown's box,
// arrow and open option rows, the focus outline) is taken here, so that a renderer only maps
// primitives to its drawing calls and the looks can be checked without a window.
//
// All geometry is in screen pixels with the top-left origin (as Rect); sizes, radii, roundings
// and thicknesses are pixels too. Colours are straight (not premultiplied) and already carry
// every tint. Primitives draw in list order, later ones on top.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiTypes.h"

namespace jb {

class GameObject;
class UiSystem;
struct VisibleWidget;

/// A rectangle, filled or outlined (the outline is centred on the rectangle's edge).
struct UiRect {
    Rect rect;
    Color color;
    float rounding = 0;
    bool filled = true;
    /// Outline width; unused when filled.
    float thickness = 1;
};

/// A circle, filled or outlined.
struct UiCircle {
    Vec2 center{0};
    float radius = 0;
    Color color;
    bool filled = true;
    float thickness = 1;
    /// Segments of the polygon drawn; 0 lets the renderer choose by the radius.
    int segments = 0;
};

struct UiLine {
    Vec2 from{0}, to{0};
    Color color;
    float thickness = 1;
};

/// A filled triangle.
struct UiTriangle {
    Vec2 a{0}, b{0}, c{0};
    Color color;
};

/// A sprite: the part uvMin..uvMax of its picture (0..1, v down) stretched over rect and
/// multiplied by tint. A renderer without a picture of that name fills rect with tint.
struct UiSprite {
    Rect rect;
    std::string sprite;
    Vec2 uvMin{0}, uvMax{1};
    Color tint;
    float rounding = 0;
};

/// Text laid out in rect: split at explicit line breaks, wrapped at the rectangle's width when
/// wrap is set, placed by anchor. size is the font size in pixels; with fitWidth above 0 the
/// renderer scales the size down until the widest line is at most fitWidth (measuring glyphs is
/// its business). An outline with alpha above 0 is drawn around every glyph first.
struct UiText {
    Rect rect;
    std::string text;
    float size = 14;
    Color color;
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = false;
    Color outline{0, 0, 0, 0};
    float fitWidth = 0;
};

using UiPrimitive = std::variant<UiRect, UiCircle, UiLine, UiTriangle, UiSprite, UiText>;
using UiDrawList = std::vector<UiPrimitive>;

/// What the looks depend on besides the widgets.
struct UiLookState {
    /// The widget with keyboard or pad focus (outlined), or null.
    const GameObject* focused = nullptr;
    /// The pointer in screen pixels, for the hover look of option rows; none when the pointer
    /// is not over the window.
    std::optional<Vec2> pointer;
};

/// Appends the looks of widgets (UiSystem::visibleWidgets, in that order) to out. ui gives the
/// slider fills.
void appendWidgetLooks(const UiSystem& ui, const std::vector<VisibleWidget>& widgets,
                       const UiLookState& state, UiDrawList& out);

/// Appends the immediate-mode labels of a GUI pass, in call order.
void appendLabelLooks(const std::vector<LabelCommand>& labels, UiDrawList& out);

}  // namespace jb
