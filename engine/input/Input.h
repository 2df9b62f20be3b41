#pragma once
// Input: touches, the primary pointer, keys and named axes, sampled once per frame.
//
// Backends (the desktop app, the headless script runner, tests) feed events through the queue
// functions below at any time; they take effect at the next System::beginFrame, so scripted and
// live input behave the same. Everything read during a frame is the state sampled at its start.
//
// Per-frame phases. Each key, touch and the pointer shows at most one change per frame: a key
// pressed and released between two frames is down (and held) in one frame and up in the next; a
// touch that begins and ends between two frames shows Began in one frame and Ended in the next.
// Later events of the same key or touch wait for the following frame, in order.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up; backends
// whose windows count y downward flip it when they feed events.
//
// Axes. axis(name) is, in this order of precedence:
//   1. the script override set with setAxis(name, value), while one is set;
//   2. otherwise the reading of largest magnitude among the keyboard (for "Horizontal":
//      right/D +1, left/A -1; for "Vertical": up/W +1, down/S -1; both directions held: 0) and
//      every running touch joystick that reports the axis (ties keep the keyboard, then the
//      joystick enabled first).
// Readings are raw (no smoothing) and lie in -1..1; unknown axis names read 0.
//
// The touch-control layer (TouchControls.h) is stepped at the end of beginFrame, after the
// events are applied: its buttons' emulated keys and its joysticks' axes are part of the same
// frame's state. Keys emulated by touch buttons read like keyboard keys (down, held, up).

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb {

class TouchZone;
class TouchControls;

/// Keys the game and the tools read. Names (keyFromName) are case-insensitive.
// clang-format off
enum class Key : int {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Escape, Enter, Tab, Backspace,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Count
};
// clang-format on
constexpr int kKeyCount = static_cast<int>(Key::Count);

/// Key by name: "A".."Z", "0".."9", "Space", "Escape" ("Esc"), "Enter" ("Return"), "Tab",
/// "Backspace", "LeftArrow" ("Left"), "RightArrow" ("Right"), "UpArrow" ("Up"),
/// "DownArrow" ("Down"), "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",
/// "RightAlt". Key::None for anything else.
Key keyFromName(std::string_view name);
/// Canonical name of a key ("H", "Escape", "LeftArrow"); "" for None.
const char* keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    /// Pixels, origin bottom-left.
    Vec2 position{0};
    /// Movement since the previous frame, pixels (0 in the frame the touch began).
    Vec2 deltaPosition{0};
};

/// Reference resolution of on-screen layouts; layout sizes scale with screen height.
constexpr Vec2 kReferenceResolution{1280, 720};

class Input : public System {
public:
    explicit Input(Engine& engine) : engine_(engine) {}

    // --- Screen -------------------------------------------------------------------------------

    /// Size of the screen in pixels (default 1280 x 720); takes effect at once.
    void setScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screen_; }

    // --- Event queue (backends, headless scripts): applied at the next beginFrame ------------

    /// Presses / releases a key (a press of a held key is ignored).
    void pressKey(Key key);
    void releaseKey(Key key);
    /// By name (keyFromName); an unknown name logs a warning and returns false.
    bool pressKey(std::string_view name);
    bool releaseKey(std::string_view name);
    /// Press then release: down in the next frame, up in the one after.
    void tapKey(Key key);

    /// A finger touches down / moves / lifts / is cancelled by the system. Ids are chosen by
    /// the backend and may be reused once the touch has ended.
    void touchBegin(int id, Vec2 position);
    void touchMove(int id, Vec2 position);
    void touchEnd(int id, Vec2 position);
    void touchCancel(int id);

    /// The mouse: moves, presses and releases the primary pointer. (A touch screen drives the
    /// pointer through its first finger; backends do not feed both for the same contact.)
    void pointerMove(Vec2 position);
    void pointerPress(Vec2 position);
    void pointerRelease(Vec2 position);

    /// Overrides an axis with a value (clamped to -1..1) until clearAxis; non-finite values are
    /// refused with a warning.
    void setAxis(std::string_view name, float value);
    void clearAxis(std::string_view name);
    void clearAllAxes();

    /// Releases every held key and cancels every touch (focus lost).
    void releaseAll();

    // --- Queries: this frame's state ---------------------------------------------------------

    /// Number of touches this frame, including those that ended or were cancelled this frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch by index 0..touchCount()-1 in order of touch-down; a bad index logs an error and
    /// returns an ended dummy touch.
    const Touch& touch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    /// Touch by id, or null.
    const Touch* findTouch(int id) const;

    /// The primary pointer: the mouse, or the first finger on a touch screen.
    Vec2 pointerPosition() const { return pointerPos_; }
    bool pointerDown() const { return pointer_.down; }
    bool pointerHeld() const { return pointer_.held; }
    bool pointerUp() const { return pointer_.up; }

    /// The key went down this frame / is held / went up this frame (keyboard or emulated).
    bool keyDown(Key key) const;
    bool key(Key key) const;
    bool keyUp(Key key) const;
    /// By name; an unknown name logs a warning once per name and reads false.
    bool keyDown(std::string_view name) const;
    bool key(std::string_view name) const;
    bool keyUp(std::string_view name) const;

    /// Axis reading -1..1 (see the rule at the top of this file).
    float axis(std::string_view name) const;
    /// True while a script override is set for the axis.
    bool axisOverridden(std::string_view name) const;

    // --- Frame loop -----------------------------------------------------------------------------

    void beginFrame() override;

    // --- Touch-control layer (TouchControls.h) -----------------------------------------------
    void addZone(TouchZone& zone);
    void removeZone(TouchZone& zone);
    void addLayer(TouchControls& layer);
    void removeLayer(TouchControls& layer);

private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Event {
        enum Kind {
            KeyPress,
            KeyRelease,
            TouchBegin,
            TouchMove,
            TouchEnd,
            TouchCancel,
            PointerMove,
            PointerPress,
            PointerRelease,
            SetAxis,
            ClearAxis,
            ClearAllAxes,
            ReleaseAll
        } kind;
        int code = 0;
        Vec2 pos{0};
        float value = 0;
        std::string name;
    };

    static std::int64_t channelOf(const Event& e);
    bool apply(const Event& e, std::vector<Event>& deferred, std::set<std::int64_t>& blocked);
    void applyQueued();
    void stepTouchControls();
    Touch* findTouchMutable(int id);
    bool validPosition(Vec2 p, const char* what) const;
    Key namedKey(std::string_view name) const;
    bool emulated(Key key, int which) const;
    float keyboardAxis(std::string_view name) const;

    Engine& engine_;
    Vec2 screen_ = kReferenceResolution;
    std::vector<Event> queue_;
    std::array<KeyState, kKeyCount> keys_{};
    std::vector<Touch> touches_;
    KeyState pointer_;
    Vec2 pointerPos_{0};
    int primaryTouch_ = -1;
    bool primaryActive_ = false;
    std::map<std::string, float, std::less<>> overrides_;
    std::vector<Ref<TouchZone>> zones_;
    std::vector<Ref<TouchControls>> layers_;
    mutable std::set<std::string, std::less<>> warnedNames_;
};

/// Creates (once) the Input extension and adds it to the frame loop; returns it. Call it at
/// start-up; touch-control components call it themselves as a fallback (inside a frame the
/// system then joins the loop from the next frame, with a warning).
Input& installInput(Engine& engine);

/// Registers the module's component types (TouchControls, Joystick, TouchButton).
void registerInputComponents();

}  // namespace jb
