#pragma once
// SDL events into the engine's input queue and UI pointer: the mouse as one touch, fingers as
// real multi-touch (the UI pointer follows the first finger that lands on a widget), keyboard
// keys as engine keys, and game controllers with hot-plug (buttons as engine pad buttons, the
// left stick as the pad stick). What each key and button does is the engine's binding table
// (engine/input/Controls.h), read at start from the user's controls file. Tab / Shift+Tab, the
// pad's shoulders and (once a widget has focus) its d-pad move a focus over the visible widgets;
// Enter or the pad's A button clicks the focused one; Escape or the pad's B clicks the panel's
// back button (UiSystem::back) when there is one; Left / Right (pad: d-pad) move a focused
// slider. Internal to the desktop app.
//
// Several scancodes may drive one engine key (both Enter keys); the key is pressed when the
// first of them goes down and released when the last comes up.

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

namespace jb {
class UiSystem;
}

namespace jb::desktop {

/// The engine key of a keyboard scancode (Key::None for keys the engine does not know).
Key keyForScancode(SDL_Scancode code);
/// The engine pad button of a controller button (PadButton::None for others).
PadButton padButtonFor(SDL_GameControllerButton button);

class InputBackend {
public:
    /// Dead zone of controller sticks, as a fraction of full deflection.
    static constexpr float kStickDeadZone = 0.25f;
    /// Touch id the mouse uses (finger ids start above it).
    static constexpr int kMouseTouchId = 1;

    InputBackend(Input& input, UiSystem& ui) : input_(input), ui_(ui) {}
    ~InputBackend();

    /// Reads the user's controls file (controlsFilePath from the environment) into the input's
    /// bindings and opens the controllers already plugged in.
    void start();
    /// Handles one event; pixelScale converts window points to drawable pixels, drawable is the
    /// drawable size. Events the tools' windows take (wantMouse, wantKeyboard) skip the game.
    void handle(const SDL_Event& e, Vec2 pixelScale, Vec2 drawable, bool wantMouse,
                bool wantKeyboard);
    /// Releases every held key, touch and stick (focus lost).
    void releaseAll();

    /// The widget with keyboard / pad focus, or null (the UI system keeps it).
    GameObject* focused() const;
    /// Moves the focus to the next (+1) or previous (-1) interactable widget on screen.
    void moveFocus(int step);
    /// Clicks the focused widget; false when none is focused.
    bool clickFocused();

private:
    // One handler per event family; handle() picks it.
    void onKey(const SDL_KeyboardEvent& key, bool wantKeyboard);
    void onMouseMotion(const SDL_MouseMotionEvent& motion, Vec2 scale, Vec2 drawable,
                       bool wantMouse);
    void onMouseButton(const SDL_MouseButtonEvent& button, Vec2 scale, Vec2 drawable,
                       bool wantMouse);
    void onFinger(const SDL_TouchFingerEvent& finger, Vec2 drawable, bool wantMouse);
    void onPadAdded(const SDL_ControllerDeviceEvent& device);
    void onPadRemoved(const SDL_ControllerDeviceEvent& device);
    void onPadButton(const SDL_ControllerButtonEvent& button);
    void onPadAxis(const SDL_ControllerAxisEvent& axis);

    void press(Key k);
    void release(Key k);
    int fingerId(SDL_FingerID f, bool create);
    void stick(float x, float y);

    Input& input_;
    UiSystem& ui_;
    std::array<int, kKeyCount> holds_{};
    std::array<bool, kPadButtonCount> padHeld_{};
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = kMouseTouchId + 1;
    SDL_FingerID uiFinger_ = -1;
    bool uiFingerActive_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float stickX_ = 0, stickY_ = 0;
    bool stickSet_ = false;
};

}  // namespace jb::desktop
