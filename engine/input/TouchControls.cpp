/*
 * Turns fingers into joystick axes and emulated button keys. Input offers a new touch to the
 * zones; the zone that takes it stores the finger's id in captured_ and follows that finger until
 * it ends, disappears or the zone is released. Joystick and TouchButton supply the parts that
 * differ: checking their fields, giving their shape in screen pixels and reacting to the finger.
 * TouchControls groups zones into a layer whose first zone is the fire button, shown or hidden
 * through the engine-wide TouchControlState. Zones and layers register with Input when enabled and
 * drop their fingers when disabled.
 */
#include "engine/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb {

// Created on first use and then shared by all callers on the same engine, so a flag set through
// one reference is seen by every layer.
TouchControlState& touchControlState(Engine& engine) {
    if (TouchControlState* s = engine.extension<TouchControlState>()) return *s;
    return engine.emplaceExtension<TouchControlState>();
}

// --- Layout -------------------------------------------------------------------------------------

bool ScreenShape::contains(Vec2 p) const {
    const Vec2 d = p - center;
    // Squared distances avoid a square root, and a point exactly on the edge counts as inside.
    if (circle) return d.x * d.x + d.y * d.y <= radius * radius;
    return std::abs(d.x) <= halfSize.x && std::abs(d.y) <= halfSize.y;
}

// The smaller ratio keeps a layout within both dimensions: 1600 x 720 gives min(1.25, 1) = 1, and
// 1024 x 768 gives min(0.8, 1.07) = 0.8.
float referenceScale(Vec2 screenSize) {
    return std::min(screenSize.x / kReferenceResolution.x, screenSize.y / kReferenceResolution.y);
}

// Keeps a point's scaled distance from its anchor rather than its share of the screen. With anchor
// (1, 0), reference (1180, 100) is 100 left of and 100 above the corner; at 1600 x 720 the scale
// is 1, so it lands on (1500, 100).
Vec2 referenceToScreen(Vec2 reference, Vec2 anchor, Vec2 screenSize) {
    return anchor * screenSize +
           (reference - anchor * kReferenceResolution) * referenceScale(screenSize);
}

static bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// --- TouchControls ------------------------------------------------------------------------------

void TouchControls::describe(TypeBuilder<TouchControls>& t) {
    t.name("TouchControls").field("zones", &TouchControls::zones);
}

void TouchControls::step(const TouchControlState& state) {
    // Waits for onStart, which clears the shared flag, so a value left from before cannot hide the
    // button.
    if (!started_ || zones.empty()) return;
    if (GameObject* first = zones.front().get()) first->setActive(!state.bodyattackbtn);
}

TouchButton* TouchControls::fireButton() const {
    if (zones.empty()) return nullptr;
    GameObject* first = zones.front().get();
    return first != nullptr ? first->getComponent<TouchButton>() : nullptr;
}

// Matches the key resolved by prepare(), not the text field, and keeps the order of zones. Removed
// objects and zones without a TouchButton are skipped.
std::vector<TouchButton*> TouchControls::buttonsFor(Key key) const {
    std::vector<TouchButton*> out;
    for (const Ref<GameObject>& z : zones)
        if (GameObject* o = z.get())
            if (TouchButton* b = o->getComponent<TouchButton>())
                if (b->emulatedKey() == key) out.push_back(b);
    return out;
}

void TouchControls::onStart() {
    started_ = true;
    if (Engine* e = gameObject().engine()) touchControlState(*e).bodyattackbtn = false;
}

void TouchControls::onEnable() {
    if (Engine* e = gameObject().engine()) installInput(*e).addLayer(*this);
}

// Looks Input up instead of installing it, so teardown never creates it. The zones must be
// released here because follow() does not check reporting(): a finger already captured would
// otherwise go on driving its zone.
void TouchControls::onDisable() {
    Engine* e = gameObject().engine();
    if (e == nullptr) return;
    if (Input* in = e->extension<Input>()) in->removeLayer(*this);
    for (TouchZone* z : gameObject().getComponentsInChildren<TouchZone>(true)) z->release();
}

// --- TouchZone ----------------------------------------------------------------------------------

bool TouchZone::reporting() const {
    // A zone whose fields failed prepare() stays inert until it is enabled again with valid ones.
    if (!prepared_ || !isActiveAndEnabled()) return false;
    const TouchControls* layer = gameObject().getComponentInParent<TouchControls>();
    if (layer != nullptr && !layer->isActiveAndEnabled()) return false;
    const Engine* e = gameObject().engine();
    const Input* in = e != nullptr ? e->extension<Input>() : nullptr;
    // Without an Input there is no modal state to ask about, so the zone counts as reporting.
    return in == nullptr || !in->modal();
}

void TouchZone::frameStart() {
    clearFrameFlags();
}

void TouchZone::follow(const Input& input) {
    if (captured_ < 0) return;
    const Touch* t = input.findTouch(captured_);
    // The touch vanished without an Ended or Cancelled phase being seen, so the zone takes the
    // release() path and not ended().
    if (t == nullptr) {
        release();
        return;
    }
    if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) {
        // Freed before ended() runs, so the hook already sees the zone without a finger.
        captured_ = -1;
        ended();
        return;
    }
    tracked(*t, input);
}

// A zone holds one finger at a time and refuses others until it is free. A negative captured_
// means free, so touch ids must be zero or above.
bool TouchZone::offer(const Touch& t, const Input& input) {
    if (captured_ >= 0 || !reporting()) return false;
    if (!screenShape(input.screenSize()).contains(t.position)) return false;
    captured_ = t.id;
    captured(t, input);
    return true;
}

void TouchZone::release() {
    captured_ = -1;
    dropped();
    clearFrameFlags();
}

void TouchZone::onEnable() {
    // Fields are validated on every enable, and a button's key name is resolved only here, so a
    // changed name takes effect at the next enable.
    prepared_ = prepare();
    if (Engine* e = gameObject().engine()) installInput(*e).addZone(*this);
}

void TouchZone::onDisable() {
    release();
    clearFrameFlags();
    if (Engine* e = gameObject().engine())
        if (Input* in = e->extension<Input>()) in->removeZone(*this);
}

// --- Joystick -----------------------------------------------------------------------------------

void Joystick::describe(TypeBuilder<Joystick>& t) {
    t.name("Joystick")
        .field("center", &Joystick::center)
        .field("radius", &Joystick::radius)
        .field("deadZone", &Joystick::deadZone)
        .field("anchor", &Joystick::anchor)
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis);
}

bool Joystick::prepare() {
    value_ = Vec2{0};
    if (!finite(center) || !finite(anchor) || !std::isfinite(radius) || radius <= 0 ||
        !std::isfinite(deadZone) || deadZone < 0 || deadZone >= 1) {
        log::error("Joystick " + gameObject().path() +
                   ": needs a finite centre and anchor, a radius above 0 and a dead zone in 0..1;"
                   " it stays inert");
        return false;
    }
    return true;
}

ScreenShape Joystick::screenShape(Vec2 screenSize) const {
    ScreenShape s;
    s.circle = true;
    s.center = referenceToScreen(center, anchor, screenSize);
    // The floor keeps the touch area at least kMinTouchSize pixels across on small screens.
    // tracked() divides by this same radius, so full deflection is always at the edge of the touch
    // area.
    s.radius = std::max(radius * referenceScale(screenSize), kMinTouchSize * 0.5f);
    return s;
}

void Joystick::tracked(const Touch& t, const Input& input) {
    const ScreenShape s = screenShape(input.screenSize());
    Vec2 v = (t.position - s.center) / s.radius;
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // Clamps the length, not each axis, so diagonals are no stronger than straight pushes. With a
    // radius of 100 pixels and a dead zone of 0.2, a finger 150 to the right reads 1, one at 30
    // reads 0.3 and one at 10 reads 0; values past the dead zone are not rescaled.
    if (len > 1) v /= len;
    if (len < deadZone) v = Vec2{0};
    value_ = v;
}

bool Joystick::reportsAxis(std::string_view name) const {
    return reporting() && (name == horizontalAxis || name == verticalAxis);
}

float Joystick::axisValue(std::string_view name) const {
    if (name == horizontalAxis) return value().x;
    if (name == verticalAxis) return value().y;
    return 0;
}

// --- TouchButton --------------------------------------------------------------------------------

void TouchButton::describe(TypeBuilder<TouchButton>& t) {
    t.name("TouchButton")
        .field("key", &TouchButton::key)
        .field("center", &TouchButton::center)
        .field("radius", &TouchButton::radius)
        .field("size", &TouchButton::size)
        .field("anchor", &TouchButton::anchor)
        .field("caption", &TouchButton::caption);
}

bool TouchButton::prepare() {
    down_ = held_ = up_ = deviceHeld_ = false;
    key_ = keyFromName(key);
    if (key_ == Key::None) {
        log::error("TouchButton " + gameObject().path() + ": unknown key \"" + key +
                   "\"; it stays inert");
        return false;
    }
    const bool circleOk = std::isfinite(radius) && radius > 0;
    // A rectangle needs a radius of exactly 0; a negative radius is refused even when the size is
    // valid.
    const bool rectOk = finite(size) && size.x > 0 && size.y > 0 && (radius == 0);
    if (!finite(center) || !finite(anchor) || !(circleOk || rectOk)) {
        log::error("TouchButton " + gameObject().path() +
                   ": needs a finite centre and anchor and a radius above 0 or a size above 0;"
                   " it stays inert");
        // Clears the key that was just resolved, so an inert button emulates nothing.
        key_ = Key::None;
        return false;
    }
    return true;
}

ScreenShape TouchButton::screenShape(Vec2 screenSize) const {
    ScreenShape s;
    const float k = referenceScale(screenSize);
    s.center = referenceToScreen(center, anchor, screenSize);
    s.circle = radius > 0;
    s.radius = s.circle ? std::max(radius * k, kMinTouchSize * 0.5f) : 0.0f;
    s.halfSize = s.circle ? size * 0.5f * k : glm::max(size * 0.5f * k, Vec2(kMinTouchSize * 0.5f));
    return s;
}

void TouchButton::press() {
    // Only the change from up to held raises down_, so a second source pressing a held button
    // gives no second key press.
    if (!held_) down_ = true;
    held_ = true;
}

void TouchButton::ended() {
    // A bound key or pad button still holds the button, so lifting the finger raises no up_;
    // deviceRelease() does that later.
    if (deviceHeld_) return;
    held_ = false;
    up_ = true;
}

void TouchButton::devicePress() {
    deviceHeld_ = true;
    press();
}

void TouchButton::deviceRelease() {
    if (!deviceHeld_) return;
    deviceHeld_ = false;
    // The reverse case: the device lets go while the button is still pressed, so it stays held and
    // up_ is left to ended(). Whichever source lets go last produces the single key-up.
    if (pressed()) return;
    held_ = false;
    up_ = true;
}

}  // namespace jb
