/*
 * Translates SDL events into the engine's input layer and the UI system. handle sends each event
 * to a handler by type; keys and pad buttons are offered to the UI first and reach the game only
 * if it does not use them, while pointer events go to both. The backend remembers what is held
 * (key counts, pad buttons, the mouse button, finger ids, the stick), so a release is passed on
 * only when its press was. The want flags block new presses but not releases, so nothing stays
 * stuck when another layer takes over the mouse or keyboard.
 */
#include "app/desktop/InputBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/input/Controls.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace jb::desktop {

namespace {
/// A drawable-pixel point (origin top-left, y down) as the input layer takes it (origin
/// bottom-left, y up).
Vec2 bottomUp(Vec2 topLeft, Vec2 drawable) {
    // In a drawable 720 pixels high, a point 100 below the top becomes 620 above the bottom.
    return Vec2{topLeft.x, drawable.y - topLeft.y};
}
}  // namespace

// Scancodes name a key's position, not its letter, so bindings stay in the same place on every
// keyboard layout. The ranges count on Key having A to Z and Digit1 to Digit9 in unbroken order:
// SDL_SCANCODE_C is two past A and gives Key::A + 2.
Key keyForScancode(SDL_Scancode c) {
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (c - SDL_SCANCODE_A));
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (c - SDL_SCANCODE_1));
    switch (c) {
        // SDL places 0 after 9, so it falls outside the digit range above.
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            // press and release both ignore Key::None, so an unmapped key does nothing.
            return Key::None;
    }
}

// Buttons are matched by name, so the two enums need not share an order. Those without a match
// become None, which onPadButton drops.
PadButton padButtonFor(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPadRight;
        default:
            return PadButton::None;
    }
}

InputBackend::~InputBackend() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void InputBackend::start() {
    input_.setBindings(
        loadControlBindings(controlsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))));
    // Joysticks are numbered by device index here, but later events name an open pad by instance
    // id, so pads_ is keyed by the latter. SDL may also announce these pads as added; onPadAdded
    // recognises them.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                log::info(std::string("Controller connected: ") + SDL_GameControllerName(pad));
            }
}

void InputBackend::press(Key k) {
    if (k == Key::None) return;
    auto& n = holds_[static_cast<std::size_t>(k)];
    // Two physical keys can share one Key, as Return and keypad Enter do. The count lets the press
    // through on the first and the release on the last: with both down, letting one go leaves 1
    // and the key stays held.
    if (n++ == 0) input_.pressKey(k);
}

void InputBackend::release(Key k) {
    if (k == Key::None) return;
    auto& n = holds_[static_cast<std::size_t>(k)];
    // A key-up with no counted press is normal: the UI took the press, or releaseAll has run
    // since. Without this test the count would go below zero.
    if (n == 0) return;
    if (--n == 0) input_.releaseKey(k);
}

int InputBackend::fingerId(SDL_FingerID f, bool create) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    // An unknown finger is one whose landing was ignored or that releaseAll has forgotten;
    // onFinger drops its events on -1.
    if (!create) return -1;
    // Ids are reused once free, so they stay small however many touches a session sees.
    int id = kMouseTouchId + 1;
    // Finds the lowest free id above the mouse's. With offsets 1 and 3 in use, 1 is taken, then 2
    // is free and the break leaves id there before the loop can step it again.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : fingers_) taken |= v == id;
        if (!taken) break;
    }
    fingers_[f] = id;
    return id;
}

void InputBackend::stick(float x, float y) {
    // Both values are stored even inside the dead zone, because axis events come one at a time and
    // onPadAxis pairs each with the last value of the other axis.
    stickX_ = x;
    stickY_ = y;
    // The dead zone is a circle over both axes, so a slight lean on one still counts while the
    // other is pushed. Outside it the values are passed on unscaled.
    const bool active = std::hypot(x, y) > kStickDeadZone;
    if (active) {
        input_.setPadStick({x, y});
        stickSet_ = true;
    } else if (stickSet_) {
        input_.setPadStick({0, 0});
        stickSet_ = false;
    }
}

// Forgets everything held, both here and in the input layer. The real releases that arrive later
// find no count, flag or finger id and are dropped, so they cannot release anything twice.
void InputBackend::releaseAll() {
    holds_.fill(0);
    padHeld_.fill(false);
    mouseDown_ = false;
    fingers_.clear();
    uiFingerActive_ = false;
    if (stickSet_) stick(0, 0);
    input_.releaseAll();
}

void InputBackend::moveFocus(int step) {
    ui_.moveFocus(step);
}

bool InputBackend::clickFocused() {
    return ui_.clickFocused();
}

GameObject* InputBackend::focused() const {
    return ui_.focused();
}

// scale converts the mouse's window coordinates to drawable pixels, which differ on high-density
// screens. Fingers need only the drawable size, and pad events are not subject to the want flags.
void InputBackend::handle(const SDL_Event& e, Vec2 scale, Vec2 drawable, bool wantMouse,
                          bool wantKeyboard) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            onKey(e.key, wantKeyboard);
            return;
        case SDL_MOUSEMOTION:
            onMouseMotion(e.motion, scale, drawable, wantMouse);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            onMouseButton(e.button, scale, drawable, wantMouse);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            onFinger(e.tfinger, drawable, wantMouse);
            return;
        case SDL_CONTROLLERDEVICEADDED:
            onPadAdded(e.cdevice);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            onPadRemoved(e.cdevice);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            onPadButton(e.cbutton);
            return;
        case SDL_CONTROLLERAXISMOTION:
            onPadAxis(e.caxis);
            return;
        default:
            return;
    }
}

void InputBackend::onKey(const SDL_KeyboardEvent& key, bool wantKeyboard) {
    const bool down = key.type == SDL_KEYDOWN;
    // Only key-downs are filtered. A key held when the keyboard is claimed elsewhere still gets
    // its release.
    if (down && (key.repeat || wantKeyboard)) return;
    const SDL_Scancode sc = key.keysym.scancode;
    if (down && sc == SDL_SCANCODE_TAB) {
        moveFocus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
        return;
    }
    // With nothing to click, Enter goes on to the game as an ordinary key.
    if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && clickFocused())
        return;
    // Escape goes back one panel where a panel has a way back; otherwise it is the game's key
    // (pause).
    if (down && sc == SDL_SCANCODE_ESCAPE && ui_.back()) return;
    // Left and right move a focused slider (the volume) instead of steering.
    if (down && (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_RIGHT) &&
        ui_.nudgeFocused(sc == SDL_SCANCODE_RIGHT ? 1 : -1))
        return;
    // Every key-up ends here, including those whose press the UI used; release ignores them.
    down ? press(keyForScancode(sc)) : release(keyForScancode(sc));
}

// Touch screens also send mouse events for the first finger; fingers are handled as touches,
// so those copies are dropped.
void InputBackend::onMouseMotion(const SDL_MouseMotionEvent& motion, Vec2 scale, Vec2 drawable,
                                 bool wantMouse) {
    if (motion.which == SDL_TOUCH_MOUSEID) return;
    const Vec2 px{static_cast<float>(motion.x) * scale.x, static_cast<float>(motion.y) * scale.y};
    // A drag that began here goes on even when the pointer crosses something that wants the mouse;
    // only plain hovering is held back by wantMouse. The UI takes the point from the top left, the
    // input layer from the bottom left.
    if (mouseDown_) {
        input_.touchMove(kMouseTouchId, bottomUp(px, drawable));
        ui_.pointerMove(px);
    } else if (!wantMouse) {
        input_.pointerMove(bottomUp(px, drawable));
    }
}

void InputBackend::onMouseButton(const SDL_MouseButtonEvent& button, Vec2 scale, Vec2 drawable,
                                 bool wantMouse) {
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
    const Vec2 px{static_cast<float>(button.x) * scale.x, static_cast<float>(button.y) * scale.y};
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        // A second press without a release between, as from another mouse, would begin the same
        // touch twice.
        if (wantMouse || mouseDown_) return;
        mouseDown_ = true;
        ui_.clearFocus();
        input_.touchBegin(kMouseTouchId, bottomUp(px, drawable));
        // The UI gets the same press as the input layer, so a click on a widget also shows up as a
        // touch in the game's input.
        ui_.pointerDown(px);
    } else if (mouseDown_) {
        mouseDown_ = false;
        input_.touchEnd(kMouseTouchId, bottomUp(px, drawable));
        ui_.pointerUp(px);
    }
}

void InputBackend::onFinger(const SDL_TouchFingerEvent& finger, Vec2 drawable, bool wantMouse) {
    // SDL gives finger positions as fractions of the window: 0.5 across a drawable 1280 wide is
    // pixel 640.
    const Vec2 px{finger.x * drawable.x, finger.y * drawable.y};
    if (finger.type == SDL_FINGERDOWN) {
        // No id is given out here, so the rest of this finger's events are dropped too.
        if (wantMouse) return;
        const int id = fingerId(finger.fingerId, true);
        input_.touchBegin(id, bottomUp(px, drawable));
        // The UI's pointer follows one finger: the first to land on a widget (or beside an open
        // option list, which closes it). A thumb on the joystick does not take it, so the other
        // thumb can still press the buttons.
        if (!uiFingerActive_ && (ui_.hitTest(px) != nullptr || ui_.openDropdown())) {
            uiFingerActive_ = true;
            uiFinger_ = finger.fingerId;
            ui_.pointerDown(px);
        }
        return;
    }
    const int id = fingerId(finger.fingerId, false);
    if (id < 0) return;
    // Other fingers still reach the input layer but leave the UI's pointer alone.
    const bool isUi = uiFingerActive_ && uiFinger_ == finger.fingerId;
    if (finger.type == SDL_FINGERMOTION) {
        input_.touchMove(id, bottomUp(px, drawable));
        if (isUi) ui_.pointerMove(px);
    } else {
        input_.touchEnd(id, bottomUp(px, drawable));
        // Frees the id for the next finger to land.
        fingers_.erase(finger.fingerId);
        if (isUi) {
            uiFingerActive_ = false;
            ui_.pointerUp(px);
        }
    }
}

void InputBackend::onPadAdded(const SDL_ControllerDeviceEvent& device) {
    // For an added device, which is a device index; for a removed one it is an instance id, as
    // onPadRemoved uses it.
    SDL_GameController* pad = SDL_GameControllerOpen(device.which);
    if (pad == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        // SDL counts opens of the same pad, so this undoes the extra one and leaves the pad from
        // start() open.
        SDL_GameControllerClose(pad);
    } else {
        pads_[id] = pad;
        log::info(std::string("Controller connected: ") + SDL_GameControllerName(pad));
    }
}

void InputBackend::onPadRemoved(const SDL_ControllerDeviceEvent& device) {
    auto it = pads_.find(device.which);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    log::info("Controller disconnected");
    // Whatever the pad held is let go; keyboard holds stay.
    for (int b = 1; b < kPadButtonCount; ++b)
        if (padHeld_[static_cast<std::size_t>(b)]) {
            padHeld_[static_cast<std::size_t>(b)] = false;
            input_.padRelease(static_cast<PadButton>(b));
        }
    // No axis event will come from a pad that is gone, so the stick is centred here or the last
    // direction would carry on.
    stick(0, 0);
}

void InputBackend::onPadButton(const SDL_ControllerButtonEvent& button) {
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    const auto b = static_cast<SDL_GameControllerButton>(button.button);
    // The D-pad moves the focus only once something has it; until then up and down are game
    // buttons.
    if (down && (b == SDL_CONTROLLER_BUTTON_DPAD_DOWN || b == SDL_CONTROLLER_BUTTON_DPAD_UP) &&
        ui_.focused() != nullptr) {
        moveFocus(b == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? 1 : -1);
        return;
    }
    // A and B fall through to the game when there is nothing focused to click or no panel to go
    // back from.
    if (down && b == SDL_CONTROLLER_BUTTON_A && clickFocused()) return;
    if (down && b == SDL_CONTROLLER_BUTTON_B && ui_.back()) return;
    if (down && (b == SDL_CONTROLLER_BUTTON_DPAD_LEFT || b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
        ui_.nudgeFocused(b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1 : -1))
        return;
    // The shoulder buttons step the focus whether or not anything has it, so their presses never
    // reach the game.
    if (down && b == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) {
        moveFocus(-1);
        return;
    }
    if (down && b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
        moveFocus(1);
        return;
    }
    const PadButton pb = padButtonFor(b);
    if (pb == PadButton::None) return;
    bool& held = padHeld_[static_cast<std::size_t>(pb)];
    // Drops a repeated press, and also the release of a press the UI used, since held was never
    // set for it.
    if (held == down) return;
    held = down;
    down ? input_.padPress(pb) : input_.padRelease(pb);
}

void InputBackend::onPadAxis(const SDL_ControllerAxisEvent& axis) {
    // The raw range is uneven: -32768 / 32767 falls just below -1, so the result is clamped.
    const float v = std::clamp(static_cast<float>(axis.value) / 32767.0f, -1.0f, 1.0f);
    // Only the left stick steers; other axes, triggers included, are ignored.
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick(v, stickY_);
    // SDL's y axis points down; the game's "Vertical" is up.
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick(stickX_, -v);
}

}  // namespace jb::desktop
