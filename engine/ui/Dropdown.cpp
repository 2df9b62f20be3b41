/*
 * Keeps a selected index within a list of options, shows it as a caption and tracks whether the
 * option list is open. setValue and setValueWithoutNotify both go through set, which checks the
 * index, refreshes the caption and then notifies if asked to. show and hide keep expanded_ and the
 * UI system's open dropdown in step, and activate toggles between them.
 */
#include "engine/ui/Dropdown.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace jb {

void Dropdown::onCreate() {
    const int n = static_cast<int>(options_.size());
    // Scene data can hold any index: with three options, 7 becomes 2 and -1 becomes 0.
    if (n > 0 && (value_ < 0 || value_ >= n)) {
        log::warning("Dropdown " + gameObject().path() + ": value " + std::to_string(value_) +
                     " is outside the options 0.." + std::to_string(n - 1) + "; using " +
                     std::to_string(value_ < 0 ? 0 : n - 1));
        value_ = value_ < 0 ? 0 : n - 1;
    } else if (n == 0) {
        value_ = 0;
    }
    refreshCaption();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    hide();
}

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    const int n = static_cast<int>(options_.size());
    if (value_ >= n) value_ = n > 0 ? n - 1 : 0;
    if (value_ < 0) value_ = 0;
    if (n == 0) hide();
    refreshCaption();
}

void Dropdown::setValue(int index) {
    set(index, true);
}

void Dropdown::setValueWithoutNotify(int index) {
    set(index, false);
}

bool Dropdown::set(int index, bool notify) {
    const int n = static_cast<int>(options_.size());
    if (index < 0 || index >= n) {
        log::warning("Dropdown " + gameObject().path() + ": value " + std::to_string(index) +
                     (n > 0 ? " is outside the options 0.." + std::to_string(n - 1)
                            : std::string(" given, but there are no options")) +
                     "; ignored");
        return false;
    }
    // Reselecting the current option ends here, so a listener that sets the same value again does
    // not notify in a loop.
    if (index == value_) return false;
    value_ = index;
    refreshCaption();
    if (notify) {
        const std::vector<Binding> calls = onValueChanged;  // a call may free this dropdown
        Ref<Dropdown> self(this);
        callAll(calls, OpArg{index});
        if (Dropdown* d = self.get()) d->valueChanged.invoke(index);
    }
    return true;
}

void Dropdown::refreshCaption() {
    Text* caption = captionText.get();
    if (caption == nullptr) return;
    // With no options value_ is 0, so the range check is what yields an empty caption.
    caption->text = value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[value_]
                                                                              : std::string();
}

void Dropdown::show() {
    if (expanded_.on || !isActiveAndEnabled()) return;
    UiSystem* ui = engine().extension<UiSystem>();
    if (ui == nullptr) {
        log::warning("Dropdown " + gameObject().path() + ": no UI system to open the list in");
        return;
    }
    expanded_.on = true;
    ui->setOpenDropdown(this);
}

void Dropdown::hide() {
    if (!expanded_.on) return;
    // Cleared first, so a hide that comes back from setOpenDropdown returns at once.
    expanded_.on = false;
    Engine* e = gameObject().engine();
    UiSystem* ui = e != nullptr ? e->extension<UiSystem>() : nullptr;
    // Another dropdown may have become the open one; its entry is left alone.
    if (ui != nullptr && ui->openDropdown() == this) ui->setOpenDropdown(nullptr);
}

void Dropdown::activate() {
    if (expanded_.on)
        hide();
    else
        show();
}

}  // namespace jb
