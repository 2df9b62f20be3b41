/*
 * Keeps the member lists behind the registry and works out hierarchy order for callers that need
 * it. A component's slot holds its index in the list, so joining appends and leaving blanks one
 * entry without a search. The list's templated read later closes the gaps and renumbers the slots.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace detail {

void RegistryList::add(Component* c, RegistrySlot& slot) {
    if (slot.index >= 0) return;
    slot.index = static_cast<std::int32_t>(items_.size());
    items_.push_back(c);
}

void RegistryList::remove(RegistrySlot& slot) {
    if (slot.index < 0) return;
    // Blanked, not erased: erasing would shift later entries, leaving their slots' indices wrong
    // and disturbing a walk in progress.
    items_[static_cast<std::size_t>(slot.index)] = nullptr;
    ++holes_;
    slot.index = -1;
}

}  // namespace detail

RenderRegistry& RenderRegistry::of(Engine& engine) {
    if (auto* r = engine.extension<RenderRegistry>()) return *r;
    return engine.emplaceExtension<RenderRegistry>();
}

bool hierarchyBefore(const Engine& engine, const GameObject& a, const GameObject& b) {
    // An object is not before itself, which std::sort requires of a comparison.
    if (&a == &b) return false;
    auto chain = [](const GameObject& o) {
        std::vector<const GameObject*> c;
        for (const GameObject* p = &o; p != nullptr; p = p->parent()) c.push_back(p);
        std::reverse(c.begin(), c.end());
        return c;
    };
    const std::vector<const GameObject*> ca = chain(a), cb = chain(b);
    std::size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return true;  // a is an ancestor of b
    if (i == cb.size()) return false;
    const GameObject* x = ca[i];
    const GameObject* y = cb[i];
    // The chains first differ at i, so x and y are siblings under ca[i - 1]; whichever is met
    // first wins. With i at 0 they are different roots.
    if (i > 0) {
        for (const auto& k : ca[i - 1]->children()) {
            if (k.get() == x) return true;
            if (k.get() == y) return false;
        }
        return false;
    }
    for (const GameObject* r : engine.roots()) {
        if (r == x) return true;
        if (r == y) return false;
    }
    return false;
}

}  // namespace jb
