#pragma once
// Dropdown: a list of options with one selected index.
//
// Clicking the dropdown opens its option list (drawn over every canvas, one row per option
// below the dropdown, or above it when the screen has no room below); clicking a row selects
// it and closes the list; a press anywhere else closes the list and does nothing more.

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace jb {

class Dropdown : public Selectable {
public:
    /// Optional text that shows the selected option.
    Ref<Text> captionText;
    /// Calls bound in scene data, run with the new index (an int) on each change.
    std::vector<Binding> onValueChanged;
    /// Code listeners, run after the bound calls.
    UiEvent<int> valueChanged;

    const std::vector<std::string>& options() const { return options_; }
    /// Replaces the options. A selection beyond the new list moves to the last option (0 for an
    /// empty list) without notifying.
    void setOptions(std::vector<std::string> options);

    /// The selected index (0 when there are no options).
    int value() const { return value_; }
    /// Selects an index; notifies only when the selection changes. An index outside the options
    /// is ignored with a warning (the selection stays).
    void setValue(int index);
    /// Same without notifying.
    void setValueWithoutNotify(int index);

    /// True while the option list is open.
    bool expanded() const { return expanded_.on; }
    /// Opens the option list (closing any other open list). Needs the UI system.
    void show();
    void hide();

    void onCreate() override;
    void onDisable() override;

    static void describe(TypeBuilder<Dropdown>& t) {
        t.name("Dropdown")
            .field<bool>("interactable", &Dropdown::interactable)
            .field("options", &Dropdown::options_)
            .field("value", &Dropdown::value_)
            .field("captionText", &Dropdown::captionText)
            .field("onValueChanged", &Dropdown::onValueChanged);
    }

private:
    bool set(int index, bool notify);
    void refreshCaption();
    void activate() override;

    std::vector<std::string> options_;
    int value_ = 0;
    /// Open state; a copied dropdown starts closed.
    struct Open {
        bool on = false;
        Open() = default;
        Open(const Open&) {}
        Open& operator=(const Open&) = default;
    };
    Open expanded_;
};

}  // namespace jb
