#pragma once
// Vexa_SoundManager: the button-click player of a scene with menu or panel buttons. Screen
// controllers find the scene's instance once when they start and call btnClickSound on a press;
// screens outside the menus reach it through the ClickSound seam.

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "game/core/ClickSound.h"

namespace jb::game {

class Vexa_SoundManager : public Behaviour, public ClickSound {
public:
    /// Volume scale of a click on its source.
    static constexpr float kClickVolume = 0.7f;

    /// The source that plays the click.
    Ref<AudioSource> btnSoundSource;
    /// The click clip, by name in the clip library.
    std::string btnSoundClip;

    /// Plays the click once at 0.7 of the source's volume, overlapping any click still playing.
    void btnClickSound();
    void playClick() override { btnClickSound(); }

    static void describe(TypeBuilder<Vexa_SoundManager>& t) {
        t.name("Vexa_SoundManager")
            .field("btnSoundSource", &Vexa_SoundManager::btnSoundSource)
            .field("btnSoundClip", &Vexa_SoundManager::btnSoundClip)
            .op("btnClickSound", &Vexa_SoundManager::btnClickSound);
    }
};

/// Plays the click through sound when it is set (screens whose scene has no click player stay
/// silent).
inline void clickSound(Vexa_SoundManager* sound) {
    if (sound != nullptr) sound->btnClickSound();
}

}  // namespace jb::game
