/*
 * Turns the present state of the on-screen joysticks and buttons into circles, rectangles and text
 * appended to the caller's list. Each zone's shape, reading and pressed state are read afresh, and
 * nothing is kept between calls. Shapes come measured from the bottom-left, so their centres pass
 * through one flip before use, while outline widths follow the reference scale.
 */
#include "engine/input/TouchLook.h"

#include <algorithm>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Localization.h"

namespace jb {

namespace {

/// White at an alpha given in 0..255 steps.
Color white(int alpha) {
    return {1, 1, 1, static_cast<float>(alpha) / 255.0f};
}

}  // namespace

void appendTouchControlLooks(const Engine& engine, Vec2 screenSize, UiDrawList& out) {
    // Flips only y: on a screen 720 pixels high, a point at y 100 becomes 620.
    auto top = [&](Vec2 p) { return Vec2{p.x, screenSize.y - p.y}; };
    const float k = referenceScale(screenSize);
    for (Joystick* j : engine.findObjectsOfType<Joystick>()) {
        if (!j->reporting()) continue;
        const ScreenShape sh = j->screenShape(screenSize);
        const Vec2 c = top(sh.center);
        out.push_back(UiCircle{c, sh.radius, white(50), true, 1, 48});
        out.push_back(UiCircle{c, sh.radius, white(140), false, 3 * k, 48});
        const Vec2 v = j->value();
        // The stick's up is positive but y here grows downward, so v.y changes sign: centre (150,
        // 620), radius 80 and a reading of (0, 1) put the knob at (150, 540).
        const Vec2 knob = c + Vec2{v.x, -v.y} * sh.radius;
        out.push_back(
            UiCircle{knob, sh.radius * 0.42f, white(j->pressed() ? 200 : 140), true, 1, 32});
    }
    const Localization* loc = engine.extension<Localization>();
    for (TouchButton* b : engine.findObjectsOfType<TouchButton>()) {
        if (!b->reporting()) continue;
        const ScreenShape sh = b->screenShape(screenSize);
        const Vec2 c = top(sh.center);
        const Color fill = white(b->pressed() ? 150 : 70);
        float labelSize;
        if (sh.circle) {
            out.push_back(UiCircle{c, sh.radius, fill, true, 1, 40});
            out.push_back(UiCircle{c, sh.radius, white(180), false, 3 * k, 40});
            labelSize = sh.radius;
        } else {
            out.push_back(
                UiRect{Rect::fromMinMax(c - sh.halfSize, c + sh.halfSize), fill, 12 * k, true, 1});
            labelSize = std::min(sh.halfSize.x, sh.halfSize.y);
        }
        std::string text = keyName(b->emulatedKey());
        // A caption replaces the key name, and without a Localization it is shown as written. If
        // the text ends up empty, the button keeps its shape and gets no label.
        if (!b->caption.empty()) text = loc != nullptr ? loc->get(b->caption) : b->caption;
        if (text.empty()) continue;
        // One letter fills the button; a word shrinks to fit inside it.
        out.push_back(UiText{{c.x - labelSize, c.y - labelSize, labelSize * 2, labelSize * 2},
                             std::move(text),
                             labelSize * 0.9f,
                             {1, 1, 1, 0.95f},
                             TextAnchor::MiddleCenter,
                             false,
                             {0, 0, 0, 0},
                             labelSize * 1.6f});
    }
}

}  // namespace jb
