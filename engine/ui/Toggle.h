#pragma once
// Toggle: an on/off switch; ToggleGroup keeps at most one toggle of a group on.
//
// Group rules (while both the toggle and its group are active and enabled):
// - switching a toggle on switches every other toggle of the group off first (each of those
//   notifies false), then the toggle notifies true;
// - without allowSwitchOff the last toggle that is on cannot be switched off, by the pointer
//   or by code: the request is ignored and nothing is notified;
// - when the group starts it repairs its state: without allowSwitchOff and no toggle on, the
//   first toggle is switched on; with several on, all but the first are switched off.
// "First" is the order in which the toggles became active (hierarchy order in a scene).

#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace jb {

class ToggleGroup;

class Toggle : public Selectable {
public:
    /// Optional check mark: shown (fade alpha 1) while on, hidden (0) while off.
    Ref<Image> graphic;
    /// Calls bound in scene data, run with the new state (a bool) on each change.
    std::vector<Binding> onValueChanged;
    /// Code listeners, run after the bound calls.
    UiEvent<bool> valueChanged;

    bool isOn() const { return isOn_; }
    /// Switches on or off under the group rules; notifies only on a change.
    void setIsOn(bool on);
    /// Same without notifying (the group rules still apply).
    void setIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    /// Moves the toggle into a group (null: none).
    void setGroup(ToggleGroup* group);

    void onEnable() override;
    void onDisable() override;

    /// Defined below ToggleGroup, which the group field needs complete.
    static void describe(TypeBuilder<Toggle>& t);

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    void activate() override { setIsOn(!isOn_); }

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    /// When set, the last toggle that is on may be switched off.
    bool allowSwitchOff = false;

    /// True when some active toggle of the group is on.
    bool anyTogglesOn() const;
    /// The active toggles of the group that are on, in group order.
    std::vector<Toggle*> activeToggles() const;
    /// The active toggles of the group, in group order.
    std::vector<Toggle*> toggles() const;
    /// Switches every toggle off, allowed or not (notifying each that changes).
    void setAllTogglesOff();

    void onStart() override;

    static void describe(TypeBuilder<ToggleGroup>& t) {
        t.name("ToggleGroup").field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    }

private:
    friend class Toggle;
    void add(Toggle& t);
    void removeToggle(const Toggle& t);
    /// Switches every toggle but keep off.
    void switchOthersOff(const Toggle& keep, bool notify);

    /// The registered (active) toggles; a copied group starts with none.
    struct Members {
        std::vector<Ref<Toggle>> list;
        Members() = default;
        Members(const Members&) {}
        Members& operator=(const Members&) = default;
    };
    Members members_;
};

inline void Toggle::describe(TypeBuilder<Toggle>& t) {
    t.name("Toggle")
        .field<bool>("interactable", &Toggle::interactable)
        .field("isOn", &Toggle::isOn_)
        .field("group", &Toggle::group_)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("SetIsOn", &Toggle::setIsOn);
}

}  // namespace jb
