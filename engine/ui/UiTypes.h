#pragma once
// Small value types shared by the UI components, the UI system and the desktop renderer.

#include <string>

#include "engine/base/Math.h"
#include "engine/ui/Rect.h"

namespace jb {

/// The size of the screen the UI is laid out for, in pixels. The app sets it from its window;
/// the headless runner keeps the default.
struct Screen {
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

/// Where text sits inside its rectangle.
enum class TextAnchor : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Style of an immediate-mode label.
struct LabelStyle {
    /// Font size in screen pixels.
    float fontSize = 14;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
};

/// One immediate-mode label collected during the GUI pass, drawn by the renderer.
struct LabelCommand {
    /// Screen pixels (top-left origin).
    Rect rect;
    std::string text;
    LabelStyle style;
};

}  // namespace jb
