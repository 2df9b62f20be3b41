/*
 * Finds a scene's click player by interface instead of concrete class, and plays through a
 * reference that is checked again at each click.
 */
#include "game/core/ClickSound.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb::game {

Ref<Component> findClickSound(const Engine& engine) {
    Ref<Component> found;
    engine.forEachObject([&](GameObject& o) {
        // The walk goes on after a match, so this keeps the first one.
        if (!found.isNull()) return;
        for (const auto& c : o.components())
            if (dynamic_cast<ClickSound*>(c.get()) != nullptr) {
                found = c->ref();
                return;
            }
    });
    return found;
}

void playClick(const Ref<Component>& sound) {
    if (auto* click = dynamic_cast<ClickSound*>(sound.get())) click->playClick();
}

}  // namespace jb::game
