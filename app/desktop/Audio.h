#pragma once
// The SDL audio backend: an output device whose callback pulls the engine's mixer. Internal to
// the desktop app.

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace jb {
class AudioSystem;
}

namespace jb::desktop {

/// Opens the default output device at the mixer's rate (stereo float) and installs it as the
/// audio system's backend. Where no device opens, logs one warning and keeps the frame-clock
/// (silent) backend. Returns true when sound is on.
bool openSdlAudio(AudioSystem& audio);

}  // namespace jb::desktop
