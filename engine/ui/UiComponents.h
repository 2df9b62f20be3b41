#pragma once
// Registration of the UI component types with the scene registry.

namespace jb {

/// Makes Canvas, RectTransform, Button, Text, Image, Slider, Toggle, ToggleGroup and Dropdown
/// loadable from scene files under those names (idempotent).
void registerUiComponents();

}  // namespace jb
