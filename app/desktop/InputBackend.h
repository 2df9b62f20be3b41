#pragma once
// SDL events into the engine's input queue and UI pointer: the mouse as one touch, fingers as
// real multi-touch, the keyboard (arrows/WASD, Space or H fire, C bite, B, Escape), and game
// controllers with hot-plug. Tab / Shift+Tab and the pad's d-pad move a focus over the visible
// widgets; Enter or the pad's A button clicks the focused one. Internal to the desktop app.
//
// Several physical controls may emulate one engine key (Space and H both fire); the key is
// pressed when the first of them goes down and released when the last comes up.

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

/// Engine keys a keyboard scancode drives (empty for keys the game does not read).
std::vector<Key> keysForScancode(SDL_Scancode code);
/// Engine keys a controller button drives.
std::vector<Key> keysForPadButton(SDL_GameControllerButton button);

class InputBackend {
public:
    /// Dead zone of controller sticks, as a fraction of full deflection.
    static constexpr float kStickDeadZone = 0.25f;
    /// Touch id the mouse uses (finger ids start above it).
    static constexpr int kMouseTouchId = 1;

    InputBackend(Input& input, UiSystem& ui) : input_(input), ui_(ui) {}
    ~InputBackend();

    /// Opens the controllers already plugged in.
    void start();
    /// Handles one event; pixelScale converts window points to drawable pixels, drawable is the
    /// drawable size. Events the tools' windows take (wantMouse, wantKeyboard) skip the game.
    void handle(const SDL_Event& e, Vec2 pixelScale, Vec2 drawable, bool wantMouse,
                bool wantKeyboard);
    /// Releases every held key, touch and stick (focus lost).
    void releaseAll();

    /// The widget with keyboard / pad focus, or null.
    GameObject* focused() const { return focus_.get(); }
    /// Moves the focus to the next (+1) or previous (-1) interactable widget on screen.
    void moveFocus(int step);
    /// Clicks the focused widget; false when none is focused.
    bool clickFocused();

private:
    void press(Key k);
    void release(Key k);
    void pressAll(const std::vector<Key>& keys, bool down);
    int fingerId(SDL_FingerID f, bool create);
    void stick(float x, float y);

    Input& input_;
    UiSystem& ui_;
    std::array<int, kKeyCount> holds_{};
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = kMouseTouchId + 1;
    SDL_FingerID uiFinger_ = -1;
    bool uiFingerActive_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float stickX_ = 0, stickY_ = 0;
    bool stickSet_ = false;
    Ref<GameObject> focus_;
};

}  // namespace jb::desktop
