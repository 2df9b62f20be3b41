/*
 * Hands the UI component types to the scene registry with one registerComponent call per type, so
 * that scene files can create them. A new widget type needs its header included here and a call in
 * registerUiComponents.
 */
#include "engine/ui/UiComponents.h"

#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace jb {

void registerUiComponents() {
    registerComponent<Canvas>();
    registerComponent<RectTransform>();
    registerComponent<Button>();
    registerComponent<Text>();
    registerComponent<Image>();
    registerComponent<Slider>();
    registerComponent<Toggle>();
    registerComponent<ToggleGroup>();
    registerComponent<Dropdown>();
    registerComponent<VerticalLayoutGroup>();
    registerComponent<BackButton>();
}

}  // namespace jb
