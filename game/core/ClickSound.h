#pragma once
// The typed seam for a scene's button-click player. Screens outside the menu module (the mission
// panel) find it through this interface; the menu sound manager implements it.

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"

namespace jb {
class Engine;
}

namespace jb::game {

/// A scene's button-click player.
class ClickSound {
public:
    virtual ~ClickSound() = default;
    /// Plays the click once, overlapping any click still playing.
    virtual void playClick() = 0;

protected:
    ClickSound() = default;
    ClickSound(const ClickSound&) = default;
    ClickSound& operator=(const ClickSound&) = default;
};

/// The first component on an active object of the scene that implements ClickSound, as a
/// checkable reference; empty when the scene has none.
Ref<Component> findClickSound(const Engine& engine);
/// Plays a click through the component sound refers to; nothing when it is empty, stale or not a
/// click player (a scene without one stays silent).
void playClick(const Ref<Component>& sound);

}  // namespace jb::game
