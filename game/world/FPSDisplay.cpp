/*
 * Folds each frame's unscaled time into one running average, which each GUI pass formats into a
 * single label spanning the screen's width.
 */
#include "game/world/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"

namespace jb::game {

void FPSDisplay::onFrame() {
    // Each frame closes a tenth of the gap: from 0, a steady 0.020 s gives 0.002, then 0.0038, so
    // the first read-outs after start are too low.
    deltaTime += (clock().unscaledDeltaTime() - deltaTime) * 0.1f;
}

std::string FPSDisplay::readout(float dt) {
    char buf[64];
    // Rounds to tenths of a millisecond: 0.01667 s becomes 166.7, then 167, then 16.7 ms.
    const double ms = std::round(static_cast<double>(dt) * 10000.0) / 10.0;
    if (dt > 0) {
        std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, std::round(1.0 / dt));
    } else {
        // No frame time measured yet: no rate to show.
        std::snprintf(buf, sizeof buf, "%.1f ms (- fps)", ms);
    }
    return buf;
}

void FPSDisplay::onGui() {
    const UiSystem* ui = engine().extension<UiSystem>();
    if (ui == nullptr) return;
    const int w = ui->screen().width;
    const int h = labelHeight(ui->screen().height);
    LabelStyle style;
    style.fontSize = static_cast<float>(h);
    style.color = Color{0, 0, 0.5f, 1};
    style.alignment = TextAnchor::UpperLeft;
    gui::label(Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, readout(deltaTime), style);
}

}  // namespace jb::game
