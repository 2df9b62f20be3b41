/*
 * Connects a scene object's sound fields to mixer voices. A source remembers one main voice,
 * replaced by each play(), while one-shots are reached only through the source id. idIn assigns
 * that id on the first start, so an id of 0 lets the control calls return early. onEnable
 * registers the source with the audio system, syncVoices compares volume and loop with the values
 * last pushed, and onDisable unregisters the source and stops its sounds.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb {

// The source id and voice are left out on purpose: sharing them would let the copy's stop() or
// pause() act on the original's sounds.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnStart(other.playOnStart),
      spatialBlend(other.spatialBlend),
      ignoreListenerPause(other.ignoreListenerPause) {}

AudioSystem* AudioSource::audio() const {
    Engine* engine = gameObject().engine();
    AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr;
    if (system == nullptr && !warnedNoSystem_) {
        warnedNoSystem_ = true;
        log::warning("AudioSource on '" + gameObject().path() +
                     "': the engine has no audio system; nothing plays");
    }
    return system;
}

// Only starts are refused on an inactive source; stop, pause and unPause use audio() directly and
// skip this test.
AudioSystem* AudioSource::audioForStart() {
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            log::warning("AudioSource on '" + gameObject().path() +
                         "': cannot play while the source is inactive or disabled");
        }
        return nullptr;
    }
    return audio();
}

SourceId AudioSource::idIn(AudioSystem& system) {
    if (id_ == 0) {
        id_ = system.newSourceId();
        system.track(*this);  // the system may have been installed after this source was enabled
    }
    return id_;
}

void AudioSource::play() {
    AudioSystem* system = audioForStart();
    if (system == nullptr) return;
    Mixer& mixer = system->mixer();
    const SourceId id = idIn(*system);
    // The old voice is stopped before the clip is looked up, so play() with an empty or unknown
    // clip still ends the previous sound.
    mixer.stopVoice(mainVoice_);
    mainVoice_ = 0;
    // The pause is held by source id, not by voice, so it has to be lifted in the mixer before the
    // new voice can be heard.
    if (paused_) {
        paused_ = false;
        mixer.setSourcePaused(id, false);
    }
    if (clip.empty()) {
        if (!warnedNoClip_) {
            warnedNoClip_ = true;
            log::warning("AudioSource on '" + gameObject().path() + "': play() with no clip set");
        }
        return;
    }
    AudioClipPtr c = system->clips().find(clip);
    if (!c) return;
    VoiceDesc desc;
    desc.clip = std::move(c);
    desc.source = id;
    desc.sourceVolume = volume;
    desc.loop = loop;
    desc.ignorePause = ignoreListenerPause;
    mainVoice_ = mixer.play(desc);
    pushedVolume_ = volume;
    pushedLoop_ = loop;
}

void AudioSource::stop() {
    // Local state is reset first, so it holds even when no id was assigned or no system is found.
    paused_ = false;
    mainVoice_ = 0;
    if (id_ == 0) return;
    if (AudioSystem* system = audio()) system->mixer().stopSource(id_, true);
}

void AudioSource::pause() {
    // The flag is kept even without an id: a later one-shot starts with it, while play() clears
    // it.
    paused_ = true;
    if (id_ == 0) return;
    if (AudioSystem* system = audio()) system->mixer().setSourcePaused(id_, true);
}

void AudioSource::unPause() {
    paused_ = false;
    if (id_ == 0) return;
    if (AudioSystem* system = audio()) system->mixer().setSourcePaused(id_, false);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioSystem* system = audioForStart();
    if (system == nullptr) return;
    VoiceDesc desc;
    desc.clip = oneShot;
    desc.source = idIn(*system);
    desc.sourceVolume = volume;
    desc.volumeScale = volumeScale;
    desc.oneShot = true;
    desc.ignorePause = ignoreListenerPause;
    desc.sourcePaused = paused_;
    system->mixer().play(desc);
    pushedVolume_ = volume;
}

// Testing the source before the lookup keeps an inactive one from using up the library's single
// warning for a missing name.
void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
    AudioSystem* system = audioForStart();
    if (system == nullptr) return;
    playOneShot(system->clips().find(clipName), volumeScale);
}

bool AudioSource::isPlaying() const {
    if (paused_ || id_ == 0) return false;
    // The system is looked up here rather than through audio(), so polling this query never logs a
    // missing system.
    const Engine* engine = gameObject().engine();
    const AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr;
    if (system == nullptr) return false;
    return system->mixer().isVoiceActive(mainVoice_) || system->mixer().oneShotCount(id_) > 0;
}

// mainVoice_ keeps its id after the clip runs out, so a nonzero value alone does not mean sound;
// the mixer decides.
bool AudioSource::isClipPlaying() const {
    if (paused_ || mainVoice_ == 0) return false;
    const Engine* engine = gameObject().engine();
    const AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr;
    return system != nullptr && system->mixer().isVoiceActive(mainVoice_);
}

double AudioSource::time() const {
    if (mainVoice_ == 0) return 0;
    const Engine* engine = gameObject().engine();
    const AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr;
    if (system == nullptr) return 0;
    return system->mixer().voiceTime(mainVoice_).value_or(0.0);
}

void AudioSource::onEnable() {
    Engine* engine = gameObject().engine();
    // A missing system passes silently here; play() reports it if the source starts at once.
    if (AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr)
        system->track(*this);
    if (playOnStart && !clip.empty()) play();
}

void AudioSource::onDisable() {
    Engine* engine = gameObject().engine();
    AudioSystem* system = engine ? engine->extension<AudioSystem>() : nullptr;
    if (system == nullptr) return;
    system->untrack(*this);
    // id_ itself is kept, so sounds started after re-enabling use the same source id.
    if (id_ != 0) system->mixer().stopSource(id_, true);
    mainVoice_ = 0;
    paused_ = false;
}

void AudioSource::syncVoices(AudioSystem& system) {
    if (id_ == 0) return;
    if (volume != pushedVolume_) {
        system.mixer().setSourceVolume(id_, volume);
        pushedVolume_ = volume;
    }
    if (loop != pushedLoop_) {
        system.mixer().setVoiceLoop(mainVoice_, loop);
        pushedLoop_ = loop;
    }
}

}  // namespace jb
