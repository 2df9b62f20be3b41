#pragma once
// Immediate-mode labels, called from a component's onGui during the GUI pass.
//
//     void onGui() override { gui::label({10, 10, 200, 30}, "Score: 3", {.fontSize = 20}); }
//
// Each call adds one label to the UI system's list for this frame (UiSystem::labels()), which
// the renderer draws over the canvases. A call outside the GUI pass is dropped with a warning
// (once per UI system).

#include <string_view>

#include "engine/ui/UiTypes.h"

namespace jb::gui {

/// Draws text in rect (screen pixels, top-left origin) this frame.
void label(const Rect& rect, std::string_view text, const LabelStyle& style = {});

}  // namespace jb::gui
