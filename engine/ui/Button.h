#pragma once
// Button: runs its bound calls when clicked.

#include <vector>

#include "engine/scene/Binding.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace jb {

class Button : public Selectable {
public:
    /// Calls bound in scene data, run in order on each click.
    std::vector<Binding> onClick;
    /// Code listeners, run after the bound calls.
    UiEvent<> clicked;

    /// Clicks the button as the pointer would: runs onClick, then the listeners. Returns false
    /// (and does nothing) when the button is not interactable or not active.
    bool click();

    static void describe(TypeBuilder<Button>& t) {
        t.name("Button")
            .field<bool>("interactable", &Button::interactable)
            .field("onClick", &Button::onClick);
    }

private:
    void activate() override { click(); }
};

}  // namespace jb
