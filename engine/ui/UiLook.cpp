/*
 * Turns the widgets that UiSystem laid out, and the labels of a GUI pass, into a flat list of draw
 * primitives. Both entry points walk their input in order and append to the caller's list, so what
 * comes later covers what came before. For a widget, one running Selectable decides the tint and
 * the built-in look; then image, control look, text and focus outline are appended in that order.
 * The widgets are read and not changed, and no state is kept between calls.
 */
#include "engine/ui/UiLook.h"

#include <algorithm>
#include <cstddef>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace jb {

namespace {

// Keep red, green and blue equal in the tints: tinted() reads the red channel alone, while
// imageLook() multiplies channel by channel, so a coloured tint would show differently on images
// and on built-in looks.
constexpr Color kDisabledTint{0.75f, 0.75f, 0.75f, 0.55f};
constexpr Color kPressedTint{0.72f, 0.72f, 0.72f, 1};
constexpr Color kFocusColor{1, 0.85f, 0.1f, 1};
constexpr Color kDarkText{0.1f, 0.1f, 0.1f, 1};

/// A grey or white look colour darkened by a tint's red channel, with the tint's alpha.
Color tinted(Color c, const Color& tint) {
    // The base colour's own alpha is dropped. White under kDisabledTint becomes {0.75, 0.75, 0.75,
    // 0.55}.
    return {c.r * tint.r, c.g * tint.r, c.b * tint.r, tint.a};
}

Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

template <class T>
const T* enabledComponent(const GameObject& o) {
    // A component that is switched off gives null just like a missing one, so callers fall back to
    // the built-in look in both cases.
    const T* c = o.getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

// Takes the first running widget whether or not it is interactable, because a disabled one must
// still be found to be drawn with the disabled tint.
const Selectable* firstSelectable(const GameObject& o) {
    for (const auto& c : o.components())
        if (auto* s = dynamic_cast<const Selectable*>(c.get()); s && s->isActiveAndEnabled())
            return s;
    return nullptr;
}

void fill(UiDrawList& out, const Rect& r, const Color& c, float rounding = 0) {
    out.push_back(UiRect{r, c, rounding, true, 1});
}

void outline(UiDrawList& out, const Rect& r, const Color& c, float rounding, float thickness) {
    out.push_back(UiRect{r, c, rounding, false, thickness});
}

// An empty string adds no primitive. The last field, fitWidth, is 0, so the renderer keeps the
// size given here.
void text(UiDrawList& out, const Rect& r, const std::string& s, float size, const Color& c,
          TextAnchor anchor, bool wrap, Color outlineColor = {0, 0, 0, 0}) {
    if (s.empty()) return;
    // The outline fades with the text.
    outlineColor.a *= c.a;
    out.push_back(UiText{r, s, size, c, anchor, wrap, outlineColor, 0});
}

void imageLook(UiDrawList& out, const Image& img, const Rect& rect, const Color& tint,
               float rounding) {
    Color c = img.displayedColor();
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    // An image faded out completely, or one with an empty fill, adds nothing to the list.
    if (c.a <= 0) return;
    const Rect f = img.filledRect(rect);
    if (f.width <= 0 || f.height <= 0) return;
    if (img.sprite.empty()) {
        fill(out, f, c, rounding);
        return;
    }
    // A partial fill shows the matching part of the picture, not all of it squeezed.
    const Vec2 uvMin{(f.x - rect.x) / rect.width, (f.y - rect.y) / rect.height};
    // With rect at x 100 and 200 wide, and f covering its first 50 pixels, u runs from 0 to (150 -
    // 100) / 200 = 0.25.
    const Vec2 uvMax{(f.xMax() - rect.x) / rect.width, (f.yMax() - rect.y) / rect.height};
    out.push_back(UiSprite{f, img.sprite, uvMin, uvMax, c, rounding});
}

// Indexes the options without a check of its own: widgetLook() has already compared w.option with
// the size of the list.
void optionRowLook(UiDrawList& out, const Dropdown& dd, const VisibleWidget& w,
                   const UiLookState& state) {
    const Rect& r = w.rect;
    const float s = w.scale;
    const bool hover = state.pointer && r.contains(*state.pointer);
    // The selected row keeps its colour under the pointer, since selection is tested before hover.
    const Color bg = w.option == dd.value() ? Color{0.8f, 0.9f, 1, 1}
                     : hover                ? Color{0.9f, 0.9f, 0.9f, 1}
                                            : Color{1, 1, 1, 1};
    fill(out, r, bg);
    outline(out, r, {0.6f, 0.6f, 0.6f, 1}, 0, 1);
    text(out, {r.x + 10 * s, r.y, r.width - 20 * s, r.height},
         dd.options()[static_cast<std::size_t>(w.option)], r.height * 0.55f, kDarkText,
         TextAnchor::MiddleLeft, false);
}

/// A slider without a fill object: a track, its filled part and a knob while interactable.
/// (One with a fill object is drawn by its own images, laid out at the value.)
void sliderLook(UiDrawList& out, const Slider& slider, const Rect& r, const Rect& f, float s,
                const Color& tint) {
    const bool vertical = slider.direction == SliderDirection::TopToBottom ||
                          slider.direction == SliderDirection::BottomToTop;
    const Color track = tinted({0.85f, 0.85f, 0.85f, 1}, tint);
    const Color filled = tinted({0.2f, 0.6f, 1.0f, 1}, tint);
    const Color knob{1, 1, 1, tint.a};
    if (!vertical) {
        // The track is a quarter of the height but at least 4 scaled units: at scale 1 a height of
        // 40 gives 10, and a height of 12 gives 4 instead of 3. A rounding of half the thickness
        // makes its ends round.
        const float cy = r.y + r.height * 0.5f, th = std::max(4 * s, r.height * 0.25f);
        // The knob sits at the fill's moving end.
        const float fx = f.x > r.x ? f.x : f.xMax();
        fill(out, {r.x, cy - th * 0.5f, r.width, th}, track, th * 0.5f);
        if (f.width > 0) fill(out, {f.x, cy - th * 0.5f, f.width, th}, filled, th * 0.5f);
        if (slider.interactable) {
            out.push_back(UiCircle{{fx, cy}, r.height * 0.45f, knob, true, 1, 0});
            out.push_back(
                UiCircle{{fx, cy}, r.height * 0.45f, {0.3f, 0.3f, 0.3f, tint.a}, false, 2, 0});
        }
    } else {
        // The vertical case swaps the axes, so the thickness comes from the width: 20 wide at
        // scale 1 gives a track of 5.
        const float cx = r.x + r.width * 0.5f, tw = std::max(4 * s, r.width * 0.25f);
        const float fy = f.y > r.y ? f.y : f.yMax();
        fill(out, {cx - tw * 0.5f, r.y, tw, r.height}, track);
        if (f.height > 0) fill(out, {cx - tw * 0.5f, f.y, tw, f.height}, filled);
        if (slider.interactable)
            out.push_back(UiCircle{{cx, fy}, r.width * 0.45f, knob, true, 1, 0});
    }
}

/// A toggle without a check graphic: a square box at its left with a check while on.
void toggleLook(UiDrawList& out, const Toggle& toggle, const Rect& r, float s, const Color& tint) {
    // The shorter side sets the box, which is centred vertically. A 120 x 30 toggle gets a 30 x 30
    // box and leaves the other 90 pixels free, for example for a text.
    const float side = std::min(r.height, r.width);
    const Rect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
    fill(out, box, tinted({1, 1, 1, 1}, tint), 4 * s);
    outline(out, box, {0.3f, 0.3f, 0.3f, tint.a}, 4 * s, 2 * s);
    if (toggle.isOn()) {
        // The check is two strokes that meet at b. As y grows downwards, b at 0.75 of the side is
        // the lowest point.
        const Vec2 a{box.x + side * 0.2f, box.y + side * 0.5f};
        const Vec2 b{box.x + side * 0.42f, box.y + side * 0.75f};
        const Vec2 c{box.x + side * 0.8f, box.y + side * 0.25f};
        const Color green{0.1f, 0.6f, 0.2f, tint.a};
        out.push_back(UiLine{a, b, green, 3 * s});
        out.push_back(UiLine{b, c, green, 3 * s});
    }
}

/// A dropdown's box (unless an image draws it), the selected option (unless a caption text
/// shows it) and the arrow at its right end.
void dropdownLook(UiDrawList& out, const Dropdown& dd, const GameObject& o, const Rect& r, float s,
                  const Color& tint) {
    if (!enabledComponent<Image>(o)) {
        fill(out, r, tinted({1, 1, 1, 1}, tint), 6 * s);
        outline(out, r, {0.5f, 0.5f, 0.5f, tint.a}, 6 * s, 1);
    }
    if (!dd.captionText && !dd.options().empty()) {
        // The list is not empty here, so last is at least 0, as std::clamp needs its lower bound
        // not to exceed the upper one. A value outside the list shows the nearest option instead
        // of reading past the end.
        const int last = static_cast<int>(dd.options().size()) - 1;
        // The text ends one dropdown height before the right edge, which keeps that square free
        // for the arrow.
        text(out, {r.x + 10 * s, r.y, r.width - r.height - 10 * s, r.height},
             dd.options()[static_cast<std::size_t>(std::clamp(dd.value(), 0, last))],
             r.height * 0.5f, withAlpha(kDarkText, tint.a), TextAnchor::MiddleLeft, false);
    }
    // The arrow is centred in the square at the right end: for a height of 40 it sits 20 pixels
    // from the edge and reaches 6 to either side.
    const float ax = r.xMax() - r.height * 0.5f, ay = r.y + r.height * 0.5f, as = r.height * 0.15f;
    out.push_back(UiTriangle{{ax - as, ay - as * 0.5f},
                             {ax + as, ay - as * 0.5f},
                             {ax, ay + as * 0.7f},
                             {0.3f, 0.3f, 0.3f, tint.a}});
}

void widgetLook(UiDrawList& out, const UiSystem& ui, const VisibleWidget& w,
                const UiLookState& state) {
    const GameObject& o = *w.object;
    const Rect& r = w.rect;
    const float s = w.scale;

    // Rows of an open list carry the dropdown's own object. Returning here keeps them from drawing
    // the dropdown's box, text and focus outline again in the row's rectangle.
    if (w.option >= 0) {
        const Dropdown* dd = o.getComponent<Dropdown>();
        if (dd && w.option < static_cast<int>(dd->options().size()))
            optionRowLook(out, *dd, w, state);
        return;
    }

    const Selectable* sel = firstSelectable(o);
    // Disabled is tested before pressed, so a widget that loses interactable while held shows the
    // disabled tint.
    Color tint{1, 1, 1, 1};
    if (sel && !sel->interactable)
        tint = kDisabledTint;
    else if (sel && sel->pressed())
        tint = kPressedTint;
    const bool isButton = dynamic_cast<const Button*>(sel) != nullptr;
    // Capped at half the height, where the ends become half circles: at scale 1 a button 20 high
    // gets 10, not 14. The same rounding goes to the button's image and its focus outline.
    const float rounding = isButton ? std::min(14 * s, r.height * 0.5f) : 0.0f;
    const Image* img = enabledComponent<Image>(o);

    // The image goes first, so that a control's own look and the text lie on top of it.
    if (img) imageLook(out, *img, r, tint, rounding);

    if (auto* slider = dynamic_cast<const Slider*>(sel)) {
        // No rectangle comes back for a slider that has no enabled canvas above it; nothing is
        // drawn for it then.
        const std::optional<Rect> filled = ui.sliderFillRect(*slider);
        if (!slider->fillRect.get() && filled) sliderLook(out, *slider, r, *filled, s, tint);
    } else if (auto* toggle = dynamic_cast<const Toggle*>(sel)) {
        if (!toggle->graphic) toggleLook(out, *toggle, r, s, tint);
    } else if (auto* dd = dynamic_cast<const Dropdown*>(sel)) {
        dropdownLook(out, *dd, o, r, s, tint);
    } else if (isButton && !img) {
        fill(out, r, tinted({0.2f, 0.55f, 0.95f, 1}, tint), rounding);
    }

    if (const Text* t = enabledComponent<Text>(o)) {
        // The canvas scale may shrink the text no further than minFontSize: font size 14 at scale
        // 0.5 would be 7, but with a minimum of 12 it stays 12.
        const float size = std::max(static_cast<float>(t->fontSize) * s, w.minFontSize);
        // The text takes just the tint's alpha. It fades on a disabled widget but keeps its colour
        // on a pressed one, whose tint has alpha 1.
        text(out, r, t->text, size, withAlpha(t->color, t->color.a * tint.a), t->alignment, true,
             t->outlineColor);
    }

    if (state.focused == &o) {
        const float pad = 3 * s;
        // The outline is centred on a rectangle 3 scaled units larger on each side and is 3 units
        // thick, so a gap of 1.5 units remains. Adding pad to the rounding keeps the corners
        // parallel to the widget's.
        outline(out, {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad}, kFocusColor,
                rounding + pad, 3 * s);
    }
}

}  // namespace

void appendWidgetLooks(const UiSystem& ui, const std::vector<VisibleWidget>& widgets,
                       const UiLookState& state, UiDrawList& out) {
    for (const VisibleWidget& w : widgets)
        if (w.object) widgetLook(out, ui, w, state);
}

// Labels are taken in pixels as they stand: no canvas scale, minimum font size or tint applies to
// them.
void appendLabelLooks(const std::vector<LabelCommand>& labels, UiDrawList& out) {
    for (const LabelCommand& l : labels)
        text(out, l.rect, l.text, l.style.fontSize, l.style.color, l.style.alignment, true);
}

}  // namespace jb
