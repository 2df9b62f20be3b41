/*
 * Passes AudioSource to the scene's component registry.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"

namespace jb {

void registerAudioComponents() {
    registerComponent<AudioSource>();
}

}  // namespace jb
