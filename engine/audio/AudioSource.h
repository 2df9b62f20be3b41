#pragma once
// AudioSource: a component that plays clips through the engine's AudioSystem.
//
// A source has one main clip (play / stop / pause / unPause, optionally looping) and any
// number of one-shots (playOneShot) that overlap the main clip and each other; a one-shot
// never cuts or restarts what already plays on the source.
//
// isPlaying() is true while anything of this source still sounds: its main clip or any of its
// one-shots. Game code guards a sound with "if the source is not playing, play it once"; with
// this rule the guard holds whether the sound was started with play() or playOneShot(), so a
// guarded sound never stacks up. isClipPlaying() asks about the main clip alone. Both count
// mixer time (see Mixer.h): a clip of length L started in one frame reports playing until L
// seconds of real frame time have passed. While the source is paused both report false; while
// the whole mixer is paused (AudioSystem::setPaused) they keep reporting true, since the
// sounds are held and will resume.
//
// Lifetime: disabling the source or deactivating or removing its object ends everything it
// plays. A source that is not active and enabled refuses to start sounds (one warning per
// source). Without an AudioSystem in the engine nothing plays (one warning per source).

#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class AudioSystem;

class AudioSource : public Component {
public:
    // --- Scene fields ---------------------------------------------------------------------------

    /// Name of the main clip in the engine's AudioClipLibrary.
    std::string clip;
    /// 0..1; changes reach playing sounds (one-shots included) at the end of the frame.
    float volume = 1;
    /// Loops the main clip; changes reach the playing clip at the end of the frame.
    bool loop = false;
    /// Plays the main clip each time the source becomes active and enabled (its first
    /// activation and every later re-activation); an empty clip name plays nothing, silently.
    bool playOnStart = true;
    /// Kept for scene data; every sound is played flat (no 3D placement yet).
    float spatialBlend = 0;
    /// Keeps this source sounding while the mixer is globally paused (pause-screen sounds).
    bool ignoreListenerPause = false;

    AudioSource() = default;
    /// Copies the scene fields only; the copy plays nothing until told.
    AudioSource(const AudioSource& other);

    // --- Operations -----------------------------------------------------------------------------

    /// (Re)starts the main clip from its beginning and releases a pause. A missing clip plays
    /// nothing (the library warns once per name); an empty clip name warns once per source.
    void play();
    /// Ends the main clip and every one-shot of this source.
    void stop();
    /// Holds the main clip and the one-shots where they are.
    void pause();
    /// Resumes after pause().
    void unPause();
    /// Plays a clip once at volume * volumeScale (volumeScale 0..1), overlapping whatever
    /// plays on the source. A null clip plays nothing.
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    /// Same with a clip from the library by name (a missing name plays nothing).
    void playOneShot(std::string_view clipName, float volumeScale = 1);
    /// playOneShot(clipName, 1), for bindings.
    void playOneShotByName(const std::string& clipName) { playOneShot(clipName, 1.0f); }

    /// True while the main clip or any one-shot of this source sounds (see above).
    bool isPlaying() const;
    /// True while the main clip sounds.
    bool isClipPlaying() const;
    /// True between pause() and unPause() / play() / stop().
    bool isPaused() const { return paused_; }
    /// Position of the main clip in seconds; 0 when it is not playing.
    double time() const;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onEnable() override;
    void onDisable() override;

    /// Pushes field changes to the voices (called by AudioSystem at the end of each frame).
    void syncVoices(AudioSystem& system);

    static void describe(TypeBuilder<AudioSource>& t) {
        t.name("AudioSource")
            .field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("loop", &AudioSource::loop)
            .field("playOnStart", &AudioSource::playOnStart)
            .field("spatialBlend", &AudioSource::spatialBlend)
            .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
            .op("Play", &AudioSource::play)
            .op("Stop", &AudioSource::stop)
            .op("Pause", &AudioSource::pause)
            .op("UnPause", &AudioSource::unPause)
            .op("PlayOneShot", &AudioSource::playOneShotByName);
    }

private:
    /// The engine's audio system, or null (warning once) when there is none.
    AudioSystem* audio() const;
    /// The audio system when this source may start sounds now; warns once otherwise.
    AudioSystem* audioForStart();
    SourceId idIn(AudioSystem& system);

    SourceId id_ = 0;
    VoiceId mainVoice_ = 0;
    bool paused_ = false;
    float pushedVolume_ = 1;
    bool pushedLoop_ = false;
    mutable bool warnedNoSystem_ = false;
    bool warnedNoClip_ = false;
    bool warnedInactive_ = false;
};

}  // namespace jb
