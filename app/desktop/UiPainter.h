#pragma once
// Draws the frame's UI with Dear ImGui draw lists: the engine turns widgets, touch controls and
// labels into plain primitives (engine/render/UiFrameLook.h) and this maps each one to a draw
// call, resolving sprite names to textures and measuring glyphs. Internal to the desktop app.

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiTypes.h"

struct ImDrawList;
struct ImFont;

namespace jb {
struct UiDrawData;
}  // namespace jb

namespace jb::desktop {

class Fonts;
class TextureLibrary;

struct PaintContext {
    Engine& engine;
    Fonts& fonts;
    TextureLibrary& textures;
    /// ImGui points per drawable pixel (1 / the HiDPI scale).
    Vec2 pointsPerPixel{1, 1};
    /// The widget that has keyboard or gamepad focus (outlined), or null.
    GameObject* focused = nullptr;
    /// The frame's UI draw data from the render list.
    const UiDrawData& drawData;
};

/// Draws canvases, touch controls and labels into the background draw list of this ImGui frame
/// (the pointer for hover looks is ImGui's mouse).
void paintUi(const PaintContext& ctx);

/// Text laid out in a rectangle (pixels): wrapped at the rectangle's width when wrap is set,
/// aligned by anchor. An outline colour with alpha above 0 is drawn around every glyph first.
void drawText(ImDrawList* list, ImFont* font, float sizePx, const Rect& rectPx,
              std::string_view text, const Color& color, TextAnchor anchor, bool wrap,
              Vec2 pointsPerPixel, const Color& outline = {0, 0, 0, 0});

}  // namespace jb::desktop
