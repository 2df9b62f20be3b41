/*
 * Turns reaching the goal into a win: onStart looks the controller up once, and later trigger
 * entries do nothing if none was found.
 */
#include "game/core/EscapePlayer.h"

#include "engine/base/Log.h"

namespace jb::game {

void EscapePlayer::onStart() {
    if (GameObject* o = engine().findWithTag("GameManager")) gm = o->getComponent<GameManager>();
    if (gm.isNull()) log::error("EscapePlayer: no level controller tagged \"GameManager\"");
}

void EscapePlayer::onTriggerEnter(GameObject& other) {
    if (!other.compareTag("Destination")) return;
    if (GameManager* g = gm.get()) g->LevelComplete();
}

}  // namespace jb::game
