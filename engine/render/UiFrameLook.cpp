/*
 * Gathers a frame's UI into one flat list, emptied first because the append calls only add to it;
 * their order is the drawing order, so labels end up over touch controls and widgets.
 */
#include "engine/render/UiFrameLook.h"

#include "engine/input/TouchLook.h"
#include "engine/render/RenderList.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace jb {

void buildUiDrawList(const Engine& engine, const UiDrawData& data, const UiLookState& state,
                     UiDrawList& out) {
    out.clear();
    if (const UiSystem* ui = engine.extension<UiSystem>())
        appendWidgetLooks(*ui, data.widgets, state, out);
    appendTouchControlLooks(engine,
                            {static_cast<float>(data.width), static_cast<float>(data.height)}, out);
    appendLabelLooks(data.labels, out);
}

}  // namespace jb
