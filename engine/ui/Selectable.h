#pragma once
// Base of the widgets the pointer can press: Button, Toggle, Slider, Dropdown.
//
// The UI system (UiSystem.h) finds the pressed widget and calls the private hooks below; game
// code does not call them.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace jb {

class UiSystem;

class Selectable : public Component {
public:
    /// A widget that is not interactable ignores the pointer and its click operations.
    bool interactable = true;

    /// True while the pointer that pressed this widget is held and still over it (for drawing).
    bool pressed() const { return pressed_; }
    /// Interactable, enabled and active in the hierarchy.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    void onDisable() override { pressed_ = false; }

protected:
    Selectable() = default;
    /// Copies keep the scene fields, not the pointer state.
    Selectable(const Selectable& other) : Component(other), interactable(other.interactable) {}

private:
    friend class UiSystem;
    /// A press began on this widget at p (screen pixels); rect is the widget's screen rect.
    virtual void pointerPressed(Vec2 /*p*/, const Rect& /*rect*/) {}
    /// The pointer that pressed this widget moved to p (wherever it is).
    virtual void pointerDragged(Vec2 /*p*/, const Rect& /*rect*/) {}
    /// Press and release both landed on this widget: its click action.
    virtual void activate() = 0;

    bool pressed_ = false;
};

}  // namespace jb
