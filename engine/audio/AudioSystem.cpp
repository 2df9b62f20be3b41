/*
 * Connects the mixer to the engine's frame. beginFrame() lets the backend move the mixer's clock,
 * and endFrame() then passes field changes of the tracked sources on to their voices.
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
    engine_.addSystem(this);
}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(this);
}

AudioSystem& AudioSystem::install(Engine& engine, AudioSystemDesc desc) {
    if (AudioSystem* existing = engine.extension<AudioSystem>()) return *existing;
    // Adding the library first means the constructor's own lookup finds it, instead of adding a
    // second extension while this one is still being built.
    libraryOf(engine);
    return engine.emplaceExtension<AudioSystem>(engine, desc);
}

void AudioSystem::beginFrame() {
    // Unscaled time keeps sounds running at real speed under any time scale.
    if (backend_) backend_->update(mixer_, engine_.clock().unscaledDeltaTime());
}

void AudioSystem::endFrame() {
    // A source can be freed without onDisable only if its object dies outside the normal
    // teardown; stale refs are dropped rather than trusted.
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(),
                                  [](const Ref<AudioSource>& r) { return !r; }),
                   tracked_.end());
    // Runs after the erase because it dereferences every ref. syncVoices() must not track or
    // untrack sources, since that would change the vector under this loop.
    for (const Ref<AudioSource>& r : tracked_) r->syncVoices(*this);
}

void AudioSystem::track(AudioSource& source) {
    Ref<AudioSource> ref(&source);
    if (std::find(tracked_.begin(), tracked_.end(), ref) == tracked_.end()) tracked_.push_back(ref);
}

void AudioSystem::untrack(AudioSource& source) {
    Ref<AudioSource> ref(&source);
    tracked_.erase(std::remove(tracked_.begin(), tracked_.end(), ref), tracked_.end());
}

}  // namespace jb
