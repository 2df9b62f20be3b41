/*
 * Turns the bot's wishes into finger positions in two stages. Steering and held keys are stored as
 * state and matched to touch zones only when place() runs, so they follow the controls of that
 * moment. Taps are resolved to a screen point at once and queued under rising numbers. toJson()
 * prints a finished plan without using the engine.
 */
#include "game/bot/TouchPlan.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/UiSystem.h"

namespace jb::game::bot {

namespace {

// Touch-zone shapes have their origin bottom-left; the plan's points have it top-left.
Vec2 topDown(Vec2 p, Vec2 screen) {
    // On a 720-pixel-high screen, y = 100 from the bottom becomes 620 from the top.
    return {p.x, screen.y - p.y};
}

}  // namespace

void TouchPlan::steer(Vec2 axes) {
    stick_ = true;
    axes_ = glm::clamp(axes, Vec2(-1), Vec2(1));
}

void TouchPlan::holdKey(Key key, bool held) {
    // Erasing first keeps a key listed at most once, so repeated holds add no second entry and one
    // release clears it.
    std::erase(held_, key);
    if (held) held_.push_back(key);
}

void TouchPlan::tapKey(Key key) {
    const Input* in = engine_.extension<Input>();
    if (in == nullptr) return;
    for (TouchZone* z : in->touchZones()) {
        const auto* b = dynamic_cast<const TouchButton*>(z);
        // The first reporting button for the key takes the tap; with none, the tap is dropped, not
        // kept for later.
        if (b == nullptr || b->emulatedKey() != key || !b->reporting()) continue;
        addTap(topDown(b->screenShape(in->screenSize()).center, in->screenSize()));
        return;
    }
}

bool TouchPlan::click(GameObject& widget) {
    const UiSystem* ui = engine_.extension<UiSystem>();
    // Only what a finger would reach: a covered widget is not clicked.
    const std::optional<Vec2> at = ui != nullptr ? ui->tapPoint(widget) : std::nullopt;
    if (!at) return false;
    const double now = engine_.clock().unscaledTime();
    // A suppressed repeat still counts as clicked and leaves the stored time alone: clicks at
    // 10.0, 10.3 and 10.5 s give taps at 10.0 and 10.5.
    if (&widget == lastWidget_ && now - lastWidgetAt_ < kTapSpacing) return true;
    lastWidget_ = &widget;
    lastWidgetAt_ = now;
    addTap(*at);
    return true;
}

void TouchPlan::addTap(Vec2 at) {
    taps_.push_back({nextTap_++, at});
    // Numbers are not reused for dropped taps: after the ninth, the queue holds 2 to 9.
    if (taps_.size() > kKeptTaps) taps_.pop_front();
}

PlannedTouches TouchPlan::place() const {
    PlannedTouches p;
    p.taps.assign(taps_.begin(), taps_.end());
    const Input* in = engine_.extension<Input>();
    if (in == nullptr) return p;
    p.screen = in->screenSize();
    for (TouchZone* z : in->touchZones()) {
        if (!z->reporting()) continue;
        const ScreenShape shape = z->screenShape(p.screen);
        if (const auto* j = dynamic_cast<const Joystick*>(z)) {
            // The first reporting joystick with a horizontal axis gets the finger; later ones are
            // skipped.
            if (!stick_ || p.stick || !j->reportsAxis("Horizontal")) continue;
            p.stick = true;
            p.stickCenter = topDown(shape.center, p.screen);
            p.stickRadius = shape.radius;
            p.axes = axes_;
        } else if (const auto* b = dynamic_cast<const TouchButton*>(z)) {
            if (std::find(held_.begin(), held_.end(), b->emulatedKey()) != held_.end())
                p.holds.push_back(topDown(shape.center, p.screen));
        }
    }
    return p;
}

std::string TouchPlan::toJson(const PlannedTouches& plan) {
    std::string out;
    // Each formatted piece must fit in 96 bytes with its terminator, since snprintf cuts off the
    // rest.
    char buf[96];
    auto add = [&](const char* fmt, auto... v) {
        std::snprintf(buf, sizeof buf, fmt, v...);
        out += buf;
    };
    add("{\"screen\":[%.0f,%.0f],\"stick\":", plan.screen.x, plan.screen.y);
    if (plan.stick)
        add("[%.1f,%.1f,%.1f,%.3f,%.3f]", plan.stickCenter.x, plan.stickCenter.y, plan.stickRadius,
            plan.axes.x, plan.axes.y);
    else
        out += "null";
    out += ",\"holds\":[";
    for (std::size_t i = 0; i < plan.holds.size(); ++i)
        add("%s[%.1f,%.1f]", i ? "," : "", plan.holds[i].x, plan.holds[i].y);
    out += "],\"taps\":[";
    for (std::size_t i = 0; i < plan.taps.size(); ++i)
        add("%s[%u,%.1f,%.1f]", i ? "," : "", static_cast<unsigned>(plan.taps[i].number),
            plan.taps[i].at.x, plan.taps[i].at.y);
    out += "]}";
    return out;
}

}  // namespace jb::game::bot
