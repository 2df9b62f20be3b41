/*
 * Paints the UI in two stages: paintUi() has the engine build a list of primitives, then
 * PrimitivePainter turns each one into ImGui draw calls. Positions and sizes stay in drawable
 * pixels until the draw call itself, where Mapper scales them to ImGui points. Text takes a longer
 * way, through drawText(), which breaks, measures and aligns its lines in pixels first. The calls
 * go to ImGui's background list, so an ImGui frame must be open.
 */
#include "app/desktop/UiPainter.h"

#include <imgui.h>
#include "app/desktop/Gl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/desktop/Fonts.h"
#include "app/desktop/Textures.h"
#include "engine/render/UiFrameLook.h"

namespace jb::desktop {

namespace {

// Channels are clamped before scaling, so a colour brighter than 1 cannot spill into the next
// byte; 0.5 becomes 128.
ImU32 col(const Color& c) {
    auto ch = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// Scales pixels to points: with s = (0.5, 0.5) the pixel (100, 40) lands at the point (50, 20).
struct Mapper {
    Vec2 s;
    ImVec2 p(float x, float y) const { return {x * s.x, y * s.y}; }
    ImVec2 p(Vec2 v) const { return p(v.x, v.y); }
};

}  // namespace

void drawText(ImDrawList* list, ImFont* font, float sizePx, const Rect& r, std::string_view text,
              const Color& color, TextAnchor anchor, bool wrap, Vec2 ppp, const Color& outline) {
    // Written as !(sizePx > 0) so that NaN is turned away along with zero and negative sizes.
    if (!font || text.empty() || !(sizePx > 0) || !std::isfinite(sizePx)) return;
    const Mapper m{ppp};
    // The word wrap call takes a factor relative to the font's own size, while the measuring and
    // drawing calls below take the size itself.
    const float scale = sizePx / font->FontSize;
    // Lines: explicit breaks, then word wrap at the rectangle's width.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = text.data() + text.size();
    // The end itself is allowed as a start, so text that ends in a line break gets a last empty
    // line, which counts in the height used for alignment.
    while (s <= end) {
        const char* nl = std::find(s, end, '\n');
        const char* ls = s;
        while (true) {
            const char* le = nl;
            if (wrap && r.width > 0) {
                const char* w = font->CalcWordWrapPositionA(scale, ls, nl, r.width);
                // When not even one character fits, one byte is taken anyway; otherwise the loop
                // would stay at the same place for ever.
                if (w == ls && ls < nl) w = ls + 1;
                le = std::min(w, nl);
            }
            // Trailing spaces are cut before measuring, or they would push centred and
            // right-aligned lines to the left.
            const char* trimmed = le;
            while (trimmed > ls && trimmed[-1] == ' ') --trimmed;
            lines.emplace_back(ls, trimmed);
            if (le >= nl) break;
            // The spaces at a wrap point are dropped, so the next line starts with its word. If
            // only spaces were left, no further line is made.
            ls = le;
            while (ls < nl && *ls == ' ') ++ls;
            if (ls >= nl) break;
        }
        if (nl >= end) break;
        s = nl + 1;
    }
    const float lineH = sizePx * 1.15f;
    const float totalH = lineH * static_cast<float>(lines.size());
    // The anchor's number is read as a 3 x 3 grid, row by row: 5 gives row 1 and column 2, the
    // middle of the right edge.
    const int a = static_cast<int>(anchor);
    const int row = a / 3, colIdx = a % 3;
    float y = r.y;
    if (row == 1) y = r.y + (r.height - totalH) * 0.5f;
    if (row == 2) y = r.y + r.height - totalH;
    const ImU32 c = col(color);
    // The outline: the line drawn eight times around its place, at least a pixel out.
    const bool outlined = outline.a > 0;
    const ImU32 oc = col(outline);
    // A twelfth of the text size in whole pixels: 3 for size 40, and 1 for size 12 or smaller.
    const float o = std::max(1.0f, std::round(sizePx / 12.0f));
    for (auto [b, e] : lines) {
        // Each line is placed by its own width, so lines of different length are centred or
        // right-aligned one by one.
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

/// Rounding and thickness values go through the y scale, as ImGui takes them in points.
struct PrimitivePainter {
    // std::visit picks the overload by the primitive's type, so a new kind of UiPrimitive needs
    // its own operator() here before paintUi() compiles.
    ImDrawList* dl;
    const PaintContext& ctx;
    Mapper m;

    void operator()(const UiRect& p) const {
        const ImVec2 a = m.p(p.rect.min()), b = m.p(p.rect.max());
        if (p.filled)
            dl->AddRectFilled(a, b, col(p.color), p.rounding * m.s.y);
        else
            dl->AddRect(a, b, col(p.color), p.rounding * m.s.y, 0, p.thickness * m.s.y);
    }
    void operator()(const UiCircle& p) const {
        if (p.filled)
            dl->AddCircleFilled(m.p(p.center), p.radius * m.s.y, col(p.color), p.segments);
        else
            dl->AddCircle(m.p(p.center), p.radius * m.s.y, col(p.color), p.segments,
                          p.thickness * m.s.y);
    }
    void operator()(const UiLine& p) const {
        dl->AddLine(m.p(p.from), m.p(p.to), col(p.color), p.thickness * m.s.y);
    }
    void operator()(const UiTriangle& p) const {
        dl->AddTriangleFilled(m.p(p.a), m.p(p.b), m.p(p.c), col(p.color));
    }
    void operator()(const UiSprite& p) const {
        const ImVec2 a = m.p(p.rect.min()), b = m.p(p.rect.max());
        const GLuint tex = ctx.textures.get(p.sprite);
        // Without a texture the sprite still shows, as a plain rectangle in its tint.
        if (!tex) {
            dl->AddRectFilled(a, b, col(p.tint), p.rounding * m.s.y);
            return;
        }
        // The GL name is widened to pointer size first, since ImGui carries textures as an opaque
        // id.
        const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex));
        // Sprites are stored with their top row first; ImGui's v runs downward too.
        const ImVec2 uv0{p.uvMin.x, p.uvMin.y}, uv1{p.uvMax.x, p.uvMax.y};
        if (p.rounding > 0)
            dl->AddImageRounded(id, a, b, uv0, uv1, col(p.tint), p.rounding * m.s.y);
        else
            dl->AddImage(id, a, b, uv0, uv1, col(p.tint));
    }
    void operator()(const UiText& p) const {
        ctx.fonts.request(p.text);
        ImFont* font = ctx.fonts.game();
        float size = p.size;
        // Shrinks text that is too wide and never enlarges it: 300 pixels wide at size 30 with a
        // fitWidth of 200 gives size 20.
        if (p.fitWidth > 0 && font != nullptr && size > 0) {
            const float w =
                font->CalcTextSizeA(size, FLT_MAX, 0, p.text.data(), p.text.data() + p.text.size())
                    .x;
            if (w > p.fitWidth) size *= p.fitWidth / w;
        }
        drawText(dl, font, size, p.rect, p.text, p.color, p.anchor, p.wrap, m.s, p.outline);
    }
};

}  // namespace

void paintUi(const PaintContext& ctx) {
    const Mapper m{ctx.pointsPerPixel};
    UiLookState state;
    state.focused = ctx.focused;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // ImGui's mouse is in points and is divided back into pixels for the hover test. With no valid
    // mouse position, or a zero scale that cannot be divided by, state.pointer keeps its default.
    if (ImGui::IsMousePosValid(&mouse) && m.s.x > 0 && m.s.y > 0)
        state.pointer = Vec2{mouse.x / m.s.x, mouse.y / m.s.y};
    UiDrawList list;
    buildUiDrawList(ctx.engine, ctx.drawData, state, list);
    const PrimitivePainter paint{ImGui::GetBackgroundDrawList(), ctx, m};
    for (const UiPrimitive& p : list) std::visit(paint, p);
}

}  // namespace jb::desktop
