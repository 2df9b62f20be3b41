#include "app/desktop/UiPainter.h"

#include <imgui.h>
#include "app/desktop/Gl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/Fonts.h"
#include "app/desktop/Textures.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/render/RenderList.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace jb::desktop {

namespace {

ImU32 col(const Color& c) {
    auto ch = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

struct Mapper {
    Vec2 s;
    ImVec2 p(float x, float y) const { return {x * s.x, y * s.y}; }
    ImVec2 p(Vec2 v) const { return p(v.x, v.y); }
};

template <class T>
T* enabledComponent(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

void drawText(ImDrawList* list, ImFont* font, float sizePx, const Rect& r, std::string_view text,
              const Color& color, TextAnchor anchor, bool wrap, Vec2 ppp, const Color& outline) {
    if (!font || text.empty() || !(sizePx > 0) || !std::isfinite(sizePx)) return;
    const Mapper m{ppp};
    const float scale = sizePx / font->FontSize;
    // Lines: explicit breaks, then word wrap at the rectangle's width.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = text.data() + text.size();
    while (s <= end) {
        const char* nl = std::find(s, end, '\n');
        const char* ls = s;
        while (true) {
            const char* le = nl;
            if (wrap && r.width > 0) {
                const char* w = font->CalcWordWrapPositionA(scale, ls, nl, r.width);
                if (w == ls && ls < nl) w = ls + 1;
                le = std::min(w, nl);
            }
            const char* trimmed = le;
            while (trimmed > ls && trimmed[-1] == ' ') --trimmed;
            lines.emplace_back(ls, trimmed);
            if (le >= nl) break;
            ls = le;
            while (ls < nl && *ls == ' ') ++ls;
            if (ls >= nl) break;
        }
        if (nl >= end) break;
        s = nl + 1;
    }
    const float lineH = sizePx * 1.15f;
    const float totalH = lineH * static_cast<float>(lines.size());
    const int a = static_cast<int>(anchor);
    const int row = a / 3, colIdx = a % 3;
    float y = r.y;
    if (row == 1) y = r.y + (r.height - totalH) * 0.5f;
    if (row == 2) y = r.y + r.height - totalH;
    const ImU32 c = col(color);
    // The outline: the line drawn eight times around its place, at least a pixel out.
    const bool outlined = outline.a > 0;
    const ImU32 oc = col({outline.r, outline.g, outline.b, outline.a * color.a});
    const float o = std::max(1.0f, std::round(sizePx / 12.0f));
    for (auto [b, e] : lines) {
        const float w = font->CalcTextSizeA(sizePx, FLT_MAX, 0, b, e).x;
        float x = r.x;
        if (colIdx == 1) x = r.x + (r.width - w) * 0.5f;
        if (colIdx == 2) x = r.x + r.width - w;
        if (outlined)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        list->AddText(font, sizePx * ppp.y, m.p(x + dx * o, y + dy * o), oc, b, e);
        list->AddText(font, sizePx * ppp.y, m.p(x, y), c, b, e);
        y += lineH;
    }
}

namespace {

void paintImage(ImDrawList* dl, const PaintContext& ctx, const Mapper& m, const Image& img,
                const Rect& rect, const Color& tint, float rounding) {
    Color c = img.displayedColor();
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    if (c.a <= 0) return;
    const Rect f = img.filledRect(rect);
    if (f.width <= 0 || f.height <= 0) return;
    const GLuint tex = img.sprite.empty() ? 0 : ctx.textures.get(img.sprite);
    if (!tex) {
        dl->AddRectFilled(m.p(f.min()), m.p(f.max()), col(c), rounding);
        return;
    }
    const float u0 = (f.x - rect.x) / rect.width, u1 = (f.xMax() - rect.x) / rect.width;
    // Sprites are stored with their top row first; ImGui's v runs downward too.
    const float v0 = (f.y - rect.y) / rect.height, v1 = (f.yMax() - rect.y) / rect.height;
    const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex));
    if (rounding > 0)
        dl->AddImageRounded(id, m.p(f.min()), m.p(f.max()), {u0, v0}, {u1, v1}, col(c), rounding);
    else
        dl->AddImage(id, m.p(f.min()), m.p(f.max()), {u0, v0}, {u1, v1}, col(c));
}

void paintWidget(ImDrawList* dl, const PaintContext& ctx, const Mapper& m, const VisibleWidget& w) {
    GameObject& o = *w.object;
    const Rect& r = w.rect;
    const float s = w.scale;
    ImFont* font = ctx.fonts.game();

    if (w.option >= 0) {
        const Dropdown* dd = o.getComponent<Dropdown>();
        if (!dd || w.option >= static_cast<int>(dd->options().size())) return;
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const bool hover = mouse.x >= r.x * m.s.x && mouse.x < r.xMax() * m.s.x &&
                           mouse.y >= r.y * m.s.y && mouse.y < r.yMax() * m.s.y;
        const Color bg = w.option == dd->value() ? Color{0.8f, 0.9f, 1, 1}
                         : hover                 ? Color{0.9f, 0.9f, 0.9f, 1}
                                                 : Color{1, 1, 1, 1};
        dl->AddRectFilled(m.p(r.min()), m.p(r.max()), col(bg));
        dl->AddRect(m.p(r.min()), m.p(r.max()), col({0.6f, 0.6f, 0.6f, 1}));
        const std::string& text = dd->options()[static_cast<std::size_t>(w.option)];
        ctx.fonts.request(text);
        drawText(dl, font, r.height * 0.55f, {r.x + 10 * s, r.y, r.width - 20 * s, r.height}, text,
                 {0.1f, 0.1f, 0.1f, 1}, TextAnchor::MiddleLeft, false, m.s);
        return;
    }

    Selectable* sel = nullptr;
    for (const auto& c : o.components())
        if (auto* x = dynamic_cast<Selectable*>(c.get()); x && x->isActiveAndEnabled()) {
            sel = x;
            break;
        }
    Color tint{1, 1, 1, 1};
    if (sel && !sel->interactable)
        tint = {0.75f, 0.75f, 0.75f, 0.55f};
    else if (sel && sel->pressed())
        tint = {0.72f, 0.72f, 0.72f, 1};
    const bool isButton = dynamic_cast<Button*>(sel) != nullptr;
    const float rounding = isButton ? std::min(14 * s, r.height * 0.5f) * m.s.y : 0.0f;

    if (const Image* img = enabledComponent<Image>(o))
        paintImage(dl, ctx, m, *img, r, tint, rounding);

    if (auto* slider = dynamic_cast<Slider*>(sel)) {
        // A slider with a fill object is drawn by its own images (the fill object is laid out
        // at the value); one without draws a track, the filled part and a knob.
        const std::optional<Rect> filled = ctx.ui.sliderFillRect(*slider);
        if (!slider->fillRect.get() && filled) {
            const bool vertical = slider->direction == SliderDirection::TopToBottom ||
                                  slider->direction == SliderDirection::BottomToTop;
            const Color track = scaled({0.85f, 0.85f, 0.85f, tint.a}, tint.r);
            const Color fill = scaled({0.2f, 0.6f, 1.0f, tint.a}, tint.r);
            const Rect& f = *filled;
            if (!vertical) {
                const float cy = r.y + r.height * 0.5f, th = std::max(4 * s, r.height * 0.25f);
                const float fx = f.x > r.x ? f.x : f.xMax();
                dl->AddRectFilled(m.p(r.x, cy - th * 0.5f), m.p(r.xMax(), cy + th * 0.5f),
                                  col(track), th * 0.5f * m.s.y);
                if (f.width > 0)
                    dl->AddRectFilled(m.p(f.x, cy - th * 0.5f), m.p(f.xMax(), cy + th * 0.5f),
                                      col(fill), th * 0.5f * m.s.y);
                if (slider->interactable) {
                    dl->AddCircleFilled(m.p(fx, cy), r.height * 0.45f * m.s.y,
                                        col({1, 1, 1, tint.a}));
                    dl->AddCircle(m.p(fx, cy), r.height * 0.45f * m.s.y,
                                  col({0.3f, 0.3f, 0.3f, tint.a}), 0, 2);
                }
            } else {
                const float cx = r.x + r.width * 0.5f, tw = std::max(4 * s, r.width * 0.25f);
                const float fy = f.y > r.y ? f.y : f.yMax();
                dl->AddRectFilled(m.p(cx - tw * 0.5f, r.y), m.p(cx + tw * 0.5f, r.yMax()),
                                  col(track));
                if (f.height > 0)
                    dl->AddRectFilled(m.p(cx - tw * 0.5f, f.y), m.p(cx + tw * 0.5f, f.yMax()),
                                      col(fill));
                if (slider->interactable)
                    dl->AddCircleFilled(m.p(cx, fy), r.width * 0.45f * m.s.x,
                                        col({1, 1, 1, tint.a}));
            }
        }
    } else if (auto* toggle = dynamic_cast<Toggle*>(sel)) {
        if (!toggle->graphic) {
            const float side = std::min(r.height, r.width);
            const Rect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
            dl->AddRectFilled(m.p(box.min()), m.p(box.max()),
                              col(scaled({1, 1, 1, tint.a}, tint.r)), 4 * s);
            dl->AddRect(m.p(box.min()), m.p(box.max()), col({0.3f, 0.3f, 0.3f, tint.a}), 4 * s, 0,
                        2 * s);
            if (toggle->isOn()) {
                const ImVec2 a = m.p(box.x + side * 0.2f, box.y + side * 0.5f);
                const ImVec2 b = m.p(box.x + side * 0.42f, box.y + side * 0.75f);
                const ImVec2 c = m.p(box.x + side * 0.8f, box.y + side * 0.25f);
                dl->AddLine(a, b, col({0.1f, 0.6f, 0.2f, tint.a}), 3 * s);
                dl->AddLine(b, c, col({0.1f, 0.6f, 0.2f, tint.a}), 3 * s);
            }
        }
    } else if (auto* dd = dynamic_cast<Dropdown*>(sel)) {
        if (!enabledComponent<Image>(o)) {
            dl->AddRectFilled(m.p(r.min()), m.p(r.max()), col(scaled({1, 1, 1, tint.a}, tint.r)),
                              6 * s);
            dl->AddRect(m.p(r.min()), m.p(r.max()), col({0.5f, 0.5f, 0.5f, tint.a}), 6 * s);
        }
        if (!dd->captionText && !dd->options().empty()) {
            const std::string& text = dd->options()[static_cast<std::size_t>(
                std::clamp(dd->value(), 0, static_cast<int>(dd->options().size()) - 1))];
            ctx.fonts.request(text);
            drawText(dl, font, r.height * 0.5f,
                     {r.x + 10 * s, r.y, r.width - r.height - 10 * s, r.height}, text,
                     {0.1f, 0.1f, 0.1f, tint.a}, TextAnchor::MiddleLeft, false, m.s);
        }
        const float ax = r.xMax() - r.height * 0.5f, ay = r.y + r.height * 0.5f,
                    as = r.height * 0.15f;
        dl->AddTriangleFilled(m.p(ax - as, ay - as * 0.5f), m.p(ax + as, ay - as * 0.5f),
                              m.p(ax, ay + as * 0.7f), col({0.3f, 0.3f, 0.3f, tint.a}));
    } else if (isButton && !enabledComponent<Image>(o)) {
        dl->AddRectFilled(m.p(r.min()), m.p(r.max()),
                          col(scaled({0.2f, 0.55f, 0.95f, tint.a}, tint.r)), rounding);
    }

    if (const Text* t = enabledComponent<Text>(o)) {
        ctx.fonts.request(t->text);
        Color c = t->color;
        c.a *= tint.a;
        const float size = std::max(static_cast<float>(t->fontSize) * s, w.minFontSize);
        drawText(dl, font, size, r, t->text, c, t->alignment, true, m.s, t->outlineColor);
    }

    if (ctx.focused == &o) {
        const float pad = 3 * s;
        dl->AddRect(m.p(r.x - pad, r.y - pad), m.p(r.xMax() + pad, r.yMax() + pad),
                    col({1, 0.85f, 0.1f, 1}), rounding + pad, 0, 3 * s);
    }
}

void paintTouchControls(ImDrawList* dl, const PaintContext& ctx, const Mapper& m) {
    const Screen& screen = ctx.ui.screen();
    const Vec2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    auto top = [&](Vec2 p) { return Vec2{p.x, size.y - p.y}; };
    const float k = referenceScale(size);
    for (Joystick* j : ctx.engine.findObjectsOfType<Joystick>()) {
        if (!j->reporting()) continue;
        const ScreenShape sh = j->screenShape(size);
        const Vec2 c = top(sh.center);
        dl->AddCircleFilled(m.p(c), sh.radius * m.s.y, IM_COL32(255, 255, 255, 50), 48);
        dl->AddCircle(m.p(c), sh.radius * m.s.y, IM_COL32(255, 255, 255, 140), 48, 3 * k);
        const Vec2 v = j->value();
        const Vec2 knob = c + Vec2{v.x, -v.y} * sh.radius;
        dl->AddCircleFilled(m.p(knob), sh.radius * 0.42f * m.s.y,
                            IM_COL32(255, 255, 255, j->pressed() ? 200 : 140), 32);
    }
    for (TouchButton* b : ctx.engine.findObjectsOfType<TouchButton>()) {
        if (!b->reporting()) continue;
        const ScreenShape sh = b->screenShape(size);
        const Vec2 c = top(sh.center);
        const ImU32 fill = IM_COL32(255, 255, 255, b->pressed() ? 150 : 70);
        float labelSize;
        if (sh.circle) {
            dl->AddCircleFilled(m.p(c), sh.radius * m.s.y, fill, 40);
            dl->AddCircle(m.p(c), sh.radius * m.s.y, IM_COL32(255, 255, 255, 180), 40, 3 * k);
            labelSize = sh.radius;
        } else {
            dl->AddRectFilled(m.p(c - sh.halfSize), m.p(c + sh.halfSize), fill, 12 * k);
            labelSize = std::min(sh.halfSize.x, sh.halfSize.y);
        }
        const Rect rect{c.x - labelSize, c.y - labelSize, labelSize * 2, labelSize * 2};
        std::string text = keyName(b->emulatedKey());
        if (!b->caption.empty()) {
            const Localization* loc = ctx.engine.extension<Localization>();
            text = loc != nullptr ? loc->get(b->caption) : b->caption;
        }
        ctx.fonts.request(text);
        ImFont* font = ctx.fonts.game();
        // One letter fills the button; a word shrinks to fit inside the circle.
        float textSize = labelSize * 0.9f;
        if (font != nullptr) {
            const float w = font->CalcTextSizeA(textSize, FLT_MAX, 0, text.c_str()).x;
            if (w > labelSize * 1.6f) textSize *= labelSize * 1.6f / w;
        }
        drawText(dl, font, textSize, rect, text, {1, 1, 1, 0.95f}, TextAnchor::MiddleCenter, false,
                 m.s);
    }
}

}  // namespace

void paintUi(const PaintContext& ctx) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const Mapper m{ctx.pointsPerPixel};
    for (const VisibleWidget& w : ctx.drawData.widgets) paintWidget(dl, ctx, m, w);
    paintTouchControls(dl, ctx, m);
    for (const LabelCommand& l : ctx.drawData.labels) {
        ctx.fonts.request(l.text);
        drawText(dl, ctx.fonts.game(), l.style.fontSize, l.rect, l.text, l.style.color,
                 l.style.alignment, true, m.s);
    }
}

}  // namespace jb::desktop
