#include "game/core/Creature.h"

#include "engine/scene/Engine.h"
#include "game/core/AppState.h"

namespace jb::game {

void setCurrentCreature(Engine& engine, Creature& c) {
    appState(engine).currentCreature = c.creatureComponent().ref();
}

Creature* currentCreature(Engine& engine) {
    Component* recorded = appState(engine).currentCreature.get();
    if (recorded != nullptr && recorded->isActiveAndEnabled())
        if (auto* c = dynamic_cast<Creature*>(recorded)) return c;
    // A creature running without having recorded itself (or after a newer one went inactive)
    // is still found.
    return engine.findObjectOfType<Creature>();
}

GameObject* currentCreatureObject(Engine& engine) {
    Creature* c = currentCreature(engine);
    return c != nullptr ? &c->creatureComponent().gameObject() : nullptr;
}

}  // namespace jb::game
