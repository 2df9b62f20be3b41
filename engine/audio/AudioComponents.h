#pragma once
// Registration of the audio module's component types for scene files.

namespace jb {

/// Makes "AudioSource" loadable from scene files (idempotent).
void registerAudioComponents();

}  // namespace jb
