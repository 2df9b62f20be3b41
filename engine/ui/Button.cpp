#include "engine/ui/Button.h"

namespace jb {

bool Button::click() {
    if (!isInteractable()) return false;
    // A bound call may load a scene at once (outside a frame), freeing this button: run from
    // copies and reach the listeners through a handle.
    const std::vector<Binding> calls = onClick;
    Ref<Button> self(this);
    callAll(calls);
    if (Button* b = self.get()) b->clicked.invoke();
    return true;
}

}  // namespace jb
