#pragma once
// The touch-control layer: an on-screen joystick read as axes and buttons that emulate keys.
//
// A root object carries TouchControls; Joystick and TouchButton components sit on it or on its
// descendants. Input (Input.h) steps the layer at every beginFrame, after applying the frame's
// events: first each running root shows or hides its first zone by the flag `bodyattackbtn`,
// then each running zone follows the touch it captured and offers touches that began this frame
// to zones that hold none (in the order the zones were enabled; a touch goes to one zone only).
//
// - A zone reports only while its component runs, its nearest TouchControls (if any) runs and
//   the screen is not modal (Input::addModal): a deactivated root or a panel over the game
//   reports no axis and no key, and deactivating or disabling a zone or its root, or a modal
//   panel coming up, releases what it held at once, without an up event. reporting() is also
//   what the renderer reads: a zone that does not report is not drawn.
// - Bound keys and pad buttons (Controls.h) act on the zones like fingers: the steer actions
//   push every reporting joystick that no finger holds (live: held keys steer again as soon as
//   the joystick reports again), and the fire action presses the layer's first zone (the
//   fire-attack button) when it goes down while that button reports (an edge, as a finger
//   must touch down anew: a key held while the button was hidden does not fire when it
//   returns); the bite action holds the layer's buttons emulating C while it is held and they
//   report (live, like steering: a bite held through a meal holds them again when they return).
// - A touch captures a zone only in the frame it began inside it; the zone then follows that
//   touch wherever it moves until it ends or is cancelled.
//
// LAYOUT UNITS. Zone fields are in the 1280 x 720 reference layout (kReferenceResolution),
// origin bottom-left, y up, and scale by width or height by the screen's aspect, as the HUD
// canvas does: s = min(screenWidth / 1280, screenHeight / 720), so the whole reference layout
// fits on any screen. With `anchor` a point of the screen in 0..1 fractions, a reference
// point c maps to the pixel
//     anchor * screenSize + (c - anchor * (1280, 720)) * s
// so a zone keeps its distance from its anchor (anchor (1, 0) keeps a button at the
// bottom-right corner on wider screens). Radii and sizes are multiplied by s, but a zone is
// never smaller than kMinTouchSize pixels across. screenShape() gives the result for drawing
// and for scripted touches.

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class TouchButton;

/// Process-wide state of the touch-control layer: one per Engine (one app run).
struct TouchControlState {
    /// While true the layer hides its first zone (the fire-attack button) and that zone stops
    /// emulating its key; false when the layer starts.
    bool bodyattackbtn = false;
};

/// The engine's TouchControlState (created on first use).
TouchControlState& touchControlState(Engine& engine);

/// A zone's shape on screen, in pixels (origin bottom-left).
struct ScreenShape {
    bool circle = true;
    Vec2 center{0};
    float radius = 0;  ///< circles
    Vec2 halfSize{0};  ///< rectangles
    bool contains(Vec2 p) const;
};

/// Smallest width (diameter) of a touch zone on screen, in pixels.
inline constexpr float kMinTouchSize = 48;

/// Maps a reference-layout point to screen pixels (see LAYOUT UNITS).
Vec2 referenceToScreen(Vec2 reference, Vec2 anchor, Vec2 screenSize);
/// Pixels per reference unit: the smaller of screen width / 1280 and screen height / 720.
float referenceScale(Vec2 screenSize);

/// The root of a touch-control layer.
class TouchControls : public Component {
public:
    /// The layer's touch zones in order; the first is the fire-attack button that
    /// `bodyattackbtn` hides.
    std::vector<Ref<GameObject>> zones;

    TouchControls() = default;
    /// Copies the scene fields; the copy starts afresh.
    TouchControls(const TouchControls& other) : Component(other), zones(other.zones) {}

    /// The layer's frame step: shows or hides the first zone by `bodyattackbtn` (from the
    /// first frame after the layer started).
    void step(const TouchControlState& state);
    /// The first zone's TouchButton (the fire-attack button), or null.
    TouchButton* fireButton() const;
    /// The layer's buttons that emulate key, in zone order.
    std::vector<TouchButton*> buttonsFor(Key key) const;

    void onStart() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<TouchControls>& t);

private:
    bool started_ = false;
};

/// Base of the on-screen zones. Internal to the layer: Input drives it.
class TouchZone : public Component {
public:
    TouchZone() = default;
    /// Copies get no capture.
    TouchZone(const TouchZone& other) : Component(other) {}

    /// The zone's shape for a screen size.
    virtual ScreenShape screenShape(Vec2 screenSize) const = 0;
    /// Id of the touch held by the zone, or -1.
    int capturedTouch() const { return captured_; }
    bool pressed() const { return captured_ >= 0; }
    /// True when the zone may report and be drawn: it runs, its layer runs and the screen is
    /// not modal.
    bool reporting() const;

    // Driven by Input::beginFrame.
    void frameStart();
    void follow(const Input& input);
    bool offer(const Touch& t, const Input& input);
    /// Drops the touch and whatever keys held without an up event.
    void release();

    void onEnable() override;
    void onDisable() override;

protected:
    /// Checks and resolves the fields when the zone is enabled; false (after logging the
    /// error) keeps the zone inert.
    virtual bool prepare() = 0;
    virtual void captured(const Touch& t, const Input& input) = 0;
    virtual void tracked(const Touch& t, const Input& input) = 0;
    /// The captured touch lifted or was cancelled.
    virtual void ended() = 0;
    /// Everything held is dropped without an up event.
    virtual void dropped() = 0;
    virtual void clearFrameFlags() {}

private:
    int captured_ = -1;
    bool prepared_ = false;
};

/// A virtual joystick: a screen circle; the touch that captured it sets two axes from its
/// offset from the centre divided by the radius, clamped to the unit circle. Offsets shorter
/// than deadZone x radius read 0 (the rest is not rescaled). Releasing it reads 0.
class Joystick : public TouchZone {
public:
    Vec2 center{200, 200};  ///< reference units
    float radius = 120;     ///< reference units, > 0
    float deadZone = 0.1f;  ///< fraction of the radius, 0..1
    Vec2 anchor{0, 0};      ///< 0..1 screen fraction
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    /// Current reading: the finger that holds it, else the bound keys and the pad stick;
    /// (0, 0) when released or not reporting.
    Vec2 value() const { return reporting() ? (pressed() ? value_ : steer_) : Vec2{0}; }
    /// This joystick's reading of an axis name (0 for other names).
    float axisValue(std::string_view name) const;
    bool reportsAxis(std::string_view name) const;

    ScreenShape screenShape(Vec2 screenSize) const override;
    static void describe(TypeBuilder<Joystick>& t);

    /// Driven by Input: this frame's steering of the bound keys and the pad stick.
    void steer(Vec2 value) { steer_ = value; }

protected:
    bool prepare() override;
    void captured(const Touch& t, const Input& input) override { tracked(t, input); }
    void tracked(const Touch& t, const Input& input) override;
    void ended() override { value_ = Vec2{0}; }
    void dropped() override { value_ = steer_ = Vec2{0}; }

private:
    Vec2 value_{0};  // from the finger
    Vec2 steer_{0};  // from keys and the pad
};

/// An on-screen button that emulates a key while pressed: down in the frame a touch begins on
/// it (or, for the fire-attack button, a bound key goes down), held while that touch or key
/// stays down, up in the frame the last of them lifts. A circle when radius > 0, else a
/// rectangle of `size` centred on `center`.
class TouchButton : public TouchZone {
public:
    std::string key;    ///< key name (keyFromName), e.g. "H"
    Vec2 center{0};     ///< reference units
    float radius = 0;   ///< reference units; > 0 makes the zone a circle
    Vec2 size{0};       ///< reference units, used when radius is 0
    Vec2 anchor{0, 0};  ///< 0..1 screen fraction
    /// Localization key of the word drawn on the button (empty: the key's name).
    std::string caption;

    Key emulatedKey() const { return key_; }
    bool keyDown() const { return reporting() && down_; }
    bool keyHeld() const { return reporting() && held_; }
    bool keyUp() const { return reporting() && up_; }

    ScreenShape screenShape(Vec2 screenSize) const override;
    static void describe(TypeBuilder<TouchButton>& t);

    /// Driven by Input: a bound key went down / every bound key is up.
    void devicePress();
    void deviceRelease();

protected:
    bool prepare() override;
    void captured(const Touch&, const Input&) override { press(); }
    void tracked(const Touch&, const Input&) override { held_ = true; }
    void ended() override;
    void dropped() override { held_ = deviceHeld_ = false; }
    void clearFrameFlags() override { down_ = up_ = false; }

private:
    void press();

    Key key_ = Key::None;  // resolved from `key` when enabled
    bool down_ = false, held_ = false, up_ = false;
    bool deviceHeld_ = false;
};

}  // namespace jb
