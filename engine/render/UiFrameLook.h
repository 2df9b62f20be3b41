#pragma once
// The whole UI of a frame as plain draw primitives (UiLook.h): what a renderer draws over the
// scene, in order.

#include "engine/ui/UiLook.h"

namespace jb {

class Engine;
struct UiDrawData;

/// Fills out (reusing its storage) with the looks of the frame's UI: the widgets of data in
/// draw order, then the touch controls, then the immediate-mode labels. The slider fills come
/// from the engine's UiSystem; without one no widget is drawn.
void buildUiDrawList(const Engine& engine, const UiDrawData& data, const UiLookState& state,
                     UiDrawList& out);

}  // namespace jb
