/*
 * Switches toggles on and off and keeps their groups consistent. The setters, pointer activation
 * and the group's own loops all end in Toggle::set, which checks the group rules, stores the
 * state, updates the graphic, switches the others off and notifies last. A group keeps an ordered
 * list of handles that onEnable and setGroup add to and onDisable removes from, and toggles()
 * filters it at each read. Callbacks may free a toggle or group midway, so pointers are fetched
 * again through handles.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace jb {

// --- Toggle -------------------------------------------------------------------------------------

void Toggle::onEnable() {
    if (ToggleGroup* g = group_.get()) g->add(*this);
    showGraphic();
}

void Toggle::onDisable() {
    Selectable::onDisable();
    // group_ stays set, so enabling the toggle again re-registers it, then at the end of the
    // group's order.
    if (ToggleGroup* g = group_.get()) g->removeToggle(*this);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::setGroup(ToggleGroup* group) {
    if (group == group_.get()) return;
    if (ToggleGroup* old = group_.get()) old->removeToggle(*this);
    group_ = group;
    if (group == nullptr || !isActiveAndEnabled()) return;
    group->add(*this);
    // A toggle that joins while on wins: the members already on are switched off and notify.
    if (isOn_ && group->isActiveAndEnabled()) group->switchOthersOff(*this, true);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    // The group rules hold only while both the group and this toggle take part.
    if (g != nullptr && !(g->isActiveAndEnabled() && isActiveAndEnabled())) g = nullptr;
    if (!on && g != nullptr && !g->allowSwitchOff) {
        bool otherOn = false;
        for (Toggle* t : g->toggles())
            if (t != this && t->isOn_) otherOn = true;
        if (!otherOn) return;  // the last toggle on stays on
    }
    // Stored before the others go off: without allowSwitchOff they may go off just because they
    // find this toggle already on.
    isOn_ = on;
    showGraphic();
    Ref<Toggle> self(this);
    if (on && g != nullptr) g->switchOthersOff(*this, notify);
    if (!notify || self.get() == nullptr) return;
    const std::vector<Binding> calls = onValueChanged;  // a call may free this toggle
    callAll(calls, OpArg{on});
    if (Toggle* t = self.get()) t->valueChanged.invoke(on);
}

void Toggle::showGraphic() {
    if (Image* img = graphic.get()) img->setFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

// --- ToggleGroup --------------------------------------------------------------------------------

void ToggleGroup::add(Toggle& t) {
    auto& list = members_.list;
    // Drops handles of freed toggles; a toggle that is already listed keeps its place in the
    // order.
    std::erase_if(list, [](const Ref<Toggle>& r) { return r.get() == nullptr; });
    for (const auto& r : list)
        if (r.get() == &t) return;
    list.emplace_back(&t);
}

void ToggleGroup::removeToggle(const Toggle& t) {
    std::erase_if(members_.list,
                  [&t](const Ref<Toggle>& r) { return r.get() == nullptr || r.get() == &t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : members_.list)
        if (Toggle* t = r.get(); t != nullptr && t->group_.get() == this && t->isActiveAndEnabled())
            out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    return !activeToggles().empty();
}

// Bound calls run while these loops go on and may free widgets (a scene load outside a frame),
// so the loops hold handles, not pointers.
static std::vector<Ref<Toggle>> handles(const std::vector<Toggle*>& list) {
    return {list.begin(), list.end()};
}

void ToggleGroup::switchOthersOff(const Toggle& keep, bool notify) {
    for (const Ref<Toggle>& r : handles(toggles()))
        if (Toggle* t = r.get(); t != nullptr && t != &keep && t->isOn_) t->set(false, notify);
}

void ToggleGroup::setAllTogglesOff() {
    // Lifts the last-toggle rule for the loop, since the final set(false) would otherwise be
    // ignored. The old value goes back through a handle because a callback may free the group.
    const bool allowed = allowSwitchOff;
    allowSwitchOff = true;
    Ref<ToggleGroup> self(this);
    for (const Ref<Toggle>& r : handles(toggles()))
        if (Toggle* t = r.get()) t->set(false, true);
    if (ToggleGroup* g = self.get()) g->allowSwitchOff = allowed;
}

void ToggleGroup::onStart() {
    const std::vector<Toggle*> all = toggles();
    const std::vector<Toggle*> on = activeToggles();
    if (on.empty()) {
        if (!allowSwitchOff && !all.empty()) all.front()->set(true, true);
        return;
    }
    if (on.size() > 1) switchOthersOff(*on.front(), true);
}

}  // namespace jb
