/*
 * Plays one button click, or nothing when no source is bound.
 */
#include "game/menus/Vexa_SoundManager.h"

namespace jb::game {

void Vexa_SoundManager::btnClickSound() {
    if (AudioSource* source = btnSoundSource.get()) source->playOneShot(btnSoundClip, kClickVolume);
}

}  // namespace jb::game
