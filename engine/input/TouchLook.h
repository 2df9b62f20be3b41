#pragma once
// The looks of the touch-control layer as plain draw primitives (UiLook.h): each reporting
// joystick as a ring with a knob at its reading, each reporting button as a circle or rounded
// rectangle with its caption (localized) or its key's name. Zones that do not report are not
// drawn.

#include "engine/base/Math.h"
#include "engine/ui/UiLook.h"

namespace jb {

class Engine;

/// Appends the looks of the engine's touch zones for a screen of screenSize pixels (the zones'
/// own coordinates run from the bottom-left; the primitives, as every UI primitive, from the
/// top-left). Joysticks first, then buttons, each in the engine's object order.
void appendTouchControlLooks(const Engine& engine, Vec2 screenSize, UiDrawList& out);

}  // namespace jb
