#pragma once
// The audio service of one run of the app: the mixer, the backend that drives it, the master
// volume and the global pause. An engine extension and a System:
//
//     AudioSystem& audio = AudioSystem::install(engine);   // also adds the AudioClipLibrary
//     audio.clips().loadDirectory(contentDir + "/sounds");
//     audio.setMasterVolume(0.5f);
//
// Frame hooks: at the start of a frame the backend moves the mixer's clock (the null backend,
// the default, by the frame's real duration); at the end of the frame, volume and loop
// changes made to AudioSource fields during the frame reach their playing voices.
//
// Audio counts real time: the global time scale does not slow or stop it. setPaused(true)
// holds every voice (except those of sources marked ignoreListenerPause) where it is, and
// setPaused(false) resumes them from there.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Spatial.h"
#include "engine/base/Handle.h"
#include "engine/scene/Engine.h"

namespace jb {

class AudioSource;

/// Settings for the mixer.
struct AudioSystemDesc {
    int sampleRate = Mixer::kDefaultSampleRate;
    int maxVoices = Mixer::kDefaultMaxVoices;
};

class AudioSystem final : public System {
public:
    /// Use install(); the engine owns the system as an extension.
    AudioSystem(Engine& engine, AudioSystemDesc desc = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Adds the audio system (with a null backend) and the clip library to the engine unless
    /// they are there; returns the engine's audio system.
    static AudioSystem& install(Engine& engine, AudioSystemDesc desc = {});

    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }
    /// The engine's clip library.
    AudioClipLibrary& clips() { return clips_; }

    /// Master volume 0..1 (values outside are clamped, non-finite ones refused with an error).
    void setMasterVolume(float volume) { mixer_.setMasterVolume(volume); }
    float masterVolume() const { return mixer_.masterVolume(); }
    /// Volume of one bus (music, ambience, effects); the master volume scales all of them.
    void setBusVolume(AudioBus bus, float volume) { mixer_.setBusVolume(bus, volume); }

    /// Where sounds are heard from; game code moves it each frame (the followed creature).
    void setListener(const AudioListener& listener) { listener_ = listener; }
    const AudioListener& listener() const { return listener_; }

    /// Plays a library clip once with no owning source, placed at position for the listener
    /// (heard within far units). Returns the voice, 0 when the clip is missing or inaudible.
    VoiceId playAt(std::string_view clipName, const Vec3& position, float volume, float near = 6,
                   float far = 80, AudioBus bus = AudioBus::Effects);
    /// Starts a library clip looping on a bus, fading in over fadeIn seconds. Returns the voice
    /// (0 when the clip is missing).
    VoiceId playLoop(std::string_view clipName, AudioBus bus, float volume, float fadeIn = 0);

    /// Global pause of every source and one-shot; resuming continues where they were.
    void setPaused(bool paused) { mixer_.setPaused(paused); }
    bool paused() const { return mixer_.paused(); }

    /// Replaces the backend. Null means nothing moves the mixer but explicit render() or
    /// advance() calls (a device thread owned elsewhere, or a test pulling samples).
    void setBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
    AudioBackend* backend() const { return backend_.get(); }

    // --- System hooks -------------------------------------------------------------------------
    void beginFrame() override;
    void endFrame() override;

    // --- Used by AudioSource ------------------------------------------------------------------
    /// A fresh source id (never 0, never reused).
    SourceId newSourceId() { return nextSourceId_++; }
    /// Keeps a running source's volume and loop flag in step with its voices each frame.
    void track(AudioSource& source);
    void untrack(AudioSource& source);

private:
    Engine& engine_;
    AudioClipLibrary& clips_;
    Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    SourceId nextSourceId_ = 1;
    AudioListener listener_;
    std::vector<Ref<AudioSource>> tracked_;
};

}  // namespace jb
