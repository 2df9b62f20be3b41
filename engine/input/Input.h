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
// Axes. axis(name) is the script override set with setAxis(name, value) while one is set,
// otherwise the reading of largest magnitude among the running touch joysticks that report the
// axis (ties keep the joystick enabled first); 0 for an axis nobody reports. Readings are raw
// (no smoothing) and lie in -1..1.
//
// Controls. Keys and pad buttons bound in the ControlBindings table (Controls.h) drive the
// on-screen controls instead of reaching the game as raw keys: the steer actions push every
// running joystick that no finger holds, the fire action presses the first zone of each running
// layer (its fire-attack button) as a finger would, and run, roar and pause are read with
// actionDown by the game, which presses its own on-screen buttons. A hidden, disabled or blocked
// control therefore ignores the keyboard and the pad as it ignores a finger. The game reads keys
// (key, keyDown, keyUp) only as touch buttons emulate them; the keyboard itself is read through
// the bindings, and keyboardHeld and friends give its raw state to tools and tests.
//
// Modal screens. While an object registered with addModal is active in the hierarchy, no
// touch-control zone reports (nothing is steered or fired, nothing is drawn; see
// TouchZone::reporting) and touches that begin are marked onControl. A touch that begins over
// an interactable UI widget (UiSystem::hitTest) is the UI's: it is marked onControl and no zone
// takes it; one that a zone takes is marked onControl too.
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

/// Gamepad buttons, in the layout of the common twin-stick pad. Names (padButtonFromName):
/// "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder",
/// "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"; case-insensitive.
enum class PadButton : int {
    None,
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
PadButton padButtonFromName(std::string_view name);
const char* padButtonName(PadButton button);

/// The player's controls that keys and pad buttons can be bound to.
enum class ControlAction : int {
    SteerUp,
    SteerDown,
    SteerLeft,
    SteerRight,
    Fire,
    Run,
    Roar,
    Pause,
    /// Presses the layer's bite button: every button of the layer that emulates key C.
    Bite,
    /// Presses the HUD's health-kit button (shown while the player owns kits).
    HealthKit,
    /// Presses the HUD's grenade button (shown while the player owns grenades).
    Grenade,
    Count
};
constexpr int kControlActionCount = static_cast<int>(ControlAction::Count);
/// "steerUp", "steerDown", "steerLeft", "steerRight", "fire", "run", "roar", "pause", "bite",
/// "healthKit", "grenade".
const char* controlActionName(ControlAction action);
/// ControlAction::Count for a name outside the list (case-sensitive).
ControlAction controlActionFromName(std::string_view name);

/// Keys and pad buttons per action (Controls.h has the defaults and the file format).
struct ControlBindings {
    std::array<std::vector<Key>, kControlActionCount> keys;
    std::array<std::vector<PadButton>, kControlActionCount> pad;
    /// The action a key drives, or ControlAction::Count.
    ControlAction actionOf(Key key) const;
    ControlAction actionOf(PadButton button) const;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    /// Pixels, origin bottom-left.
    Vec2 position{0};
    /// Movement since the previous frame, pixels (0 in the frame the touch began).
    Vec2 deltaPosition{0};
    /// The touch began on a touch-control zone or on an interactable UI widget, or while the
    /// screen was modal: it belongs to the controls, and screen drags (the camera) ignore it.
    bool onControl = false;
};

/// Reference resolution of on-screen layouts; layout sizes scale with screen height.
constexpr Vec2 kReferenceResolution{1280, 720};

class Input : public System {
public:
    /// Starts with the default bindings (defaultControlBindings in Controls.h).
    explicit Input(Engine& engine);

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

    /// A gamepad button goes down / comes up.
    void padPress(PadButton button);
    void padRelease(PadButton button);
    /// The pad's steering stick (each axis clamped to -1..1, y up); (0, 0) when centred. The
    /// backend applies the stick's dead zone.
    void setPadStick(Vec2 value);

    /// Overrides an axis with a value (clamped to -1..1) until clearAxis; non-finite values are
    /// refused with a warning.
    void setAxis(std::string_view name, float value);
    void clearAxis(std::string_view name);
    void clearAllAxes();

    /// Releases every held key and pad button, centres the stick and cancels every touch
    /// (focus lost).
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

    /// The key, as running touch buttons emulate it (pressed by a finger or a bound key), went
    /// down this frame / is held / went up this frame.
    bool keyDown(Key key) const;
    bool key(Key key) const;
    bool keyUp(Key key) const;
    /// The raw keyboard key went down this frame / is held / went up this frame.
    bool keyboardDown(Key key) const;
    bool keyboardHeld(Key key) const;
    bool keyboardUp(Key key) const;
    /// By name; an unknown name logs a warning once per name and reads false.
    bool keyDown(std::string_view name) const;
    bool key(std::string_view name) const;
    bool keyUp(std::string_view name) const;

    /// Axis reading -1..1 (see the rule at the top of this file).
    float axis(std::string_view name) const;
    /// True while a script override is set for the axis.
    bool axisOverridden(std::string_view name) const;

    // --- Controls ----------------------------------------------------------------------------

    /// Replaces the binding table (takes effect at the next beginFrame).
    void setBindings(ControlBindings bindings);
    const ControlBindings& bindings() const { return bindings_; }
    /// A bound key or pad button of the action went down this frame / is held / all came up
    /// this frame. Unaffected by what is shown: the game gates run, roar and pause itself.
    bool actionDown(ControlAction action) const;
    bool action(ControlAction action) const;
    bool actionUp(ControlAction action) const;
    /// Steering of the bound keys and the pad stick this frame, before any joystick: per axis
    /// the larger magnitude of the keys (right - left, up - down) and the stick.
    Vec2 steering() const;

    /// Registers an object that makes the screen modal while it is active in the hierarchy
    /// (a panel over the game). Kept by handle: a removed object stops counting.
    void addModal(GameObject& object);
    /// True while a registered modal object is active in the hierarchy.
    bool modal() const;

    // --- Frame loop -----------------------------------------------------------------------------

    void beginFrame() override;

    // --- Touch-control layer (TouchControls.h) -----------------------------------------------
    void addZone(TouchZone& zone);
    void removeZone(TouchZone& zone);
    /// The enabled zones, in the order they were enabled (for tools that place fingers on them).
    std::vector<TouchZone*> touchZones() const;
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
            PadPress,
            PadRelease,
            PadStick,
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
    void updateActions();
    void driveControls();
    bool overInteractableWidget(Vec2 position) const;

    Engine& engine_;
    Vec2 screen_ = kReferenceResolution;
    std::vector<Event> queue_;
    std::array<KeyState, kKeyCount> keys_{};
    std::array<KeyState, kPadButtonCount> pad_{};
    Vec2 padStick_{0};
    ControlBindings bindings_;
    std::array<KeyState, kControlActionCount> actions_{};
    std::vector<Ref<GameObject>> modals_;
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
