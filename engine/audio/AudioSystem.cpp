/*
 * Connects the mixer to the engine's frame: the start of a frame lets the backend move the mixer's
 * clock, and the end of it pushes field changes from the tracked sources to their voices. Sounds
 * without an owning source start here too, by resolving a library clip and handing the mixer a
 * filled-in voice description. The clip library is a separate engine extension that this system
 * only refers to.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

namespace jb {
namespace {

AudioClipLibrary& libraryOf(Engine& engine) {
    if (AudioClipLibrary* lib = engine.extension<AudioClipLibrary>()) return *lib;
    return engine.emplaceExtension<AudioClipLibrary>();
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, AudioSystemDesc desc)
    : engine_(engine),
      clips_(libraryOf(engine)),
      mixer_(desc.sampleRate, desc.maxVoices),
      backend_(std::make_unique<NullAudioBackend>()) {
    // Registered last, when the members that the frame hooks use are built; the destructor takes
    // the registration back.
    engine_.addSystem(this);
}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(this);
}

AudioSystem& AudioSystem::install(Engine& engine, AudioSystemDesc desc) {
    if (AudioSystem* existing = engine.extension<AudioSystem>()) return *existing;
    // Puts the library in the engine first, so the constructor finds it instead of adding one
    // extension while another is being added.
    libraryOf(engine);
    return engine.emplaceExtension<AudioSystem>(engine, desc);
}

VoiceId AudioSystem::playAt(std::string_view clipName, const Vec3& position, float volume,
                            float near, float far, AudioBus bus) {
    // Placement comes before the lookup, so a sound out of earshot neither decodes its clip nor
    // triggers a missing-clip warning.
    const SoundPlace place = placeSound(listener_, position, near, far);
    if (place.gain <= 0) return 0;
    AudioClipPtr clip = clips_.find(clipName);
    if (!clip) return 0;
    VoiceDesc d;
    d.clip = std::move(clip);
    d.sourceVolume = volume;
    d.oneShot = true;
    d.bus = bus;
    d.placeGain = place.gain;
    d.pan = place.pan;
    return mixer_.play(d);
}

VoiceId AudioSystem::playLoop(std::string_view clipName, AudioBus bus, float volume, float fadeIn) {
    AudioClipPtr clip = clips_.find(clipName);
    if (!clip) return 0;
    VoiceDesc d;
    d.clip = std::move(clip);
    d.sourceVolume = volume;
    d.loop = true;
    d.bus = bus;
    d.fadeIn = fadeIn;
    return mixer_.play(d);
}

void AudioSystem::beginFrame() {
    if (backend_) backend_->update(mixer_, engine_.clock().unscaledDeltaTime());
}

void AudioSystem::endFrame() {
    // A source can be freed without onDisable only if its object dies outside the normal
    // teardown; stale refs are dropped rather than trusted.
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(),
                                  [](const Ref<AudioSource>& r) { return !r; }),
                   tracked_.end());
    for (const Ref<AudioSource>& r : tracked_) r->syncVoices(*this);
}

void AudioSystem::track(AudioSource& source) {
    Ref<AudioSource> ref(&source);
    // Tracking a source twice has no effect, so it is synced once per frame.
    if (std::find(tracked_.begin(), tracked_.end(), ref) == tracked_.end()) tracked_.push_back(ref);
}

void AudioSystem::untrack(AudioSource& source) {
    Ref<AudioSource> ref(&source);
    tracked_.erase(std::remove(tracked_.begin(), tracked_.end(), ref), tracked_.end());
}

}  // namespace jb
