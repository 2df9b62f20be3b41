/*
 * Starts the death sound from the creation hook and schedules the body's removal.
 */
#include "game/world/Armymandeath.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb::game {

void Armymandeath::onCreate() {
    DeathSounds();
}

void Armymandeath::DeathSounds() {
    if (GameObject* sound = DeathSound.get()) {
        sound->setActive(true);
    } else {
        log::warning("Armymandeath on '" + gameObject().path() + "' has no DeathSound");
    }
    // Runs even without a sound, so the body is still removed.
    engine().remove(gameObject(), kRemoveDelay);
}

}  // namespace jb::game
