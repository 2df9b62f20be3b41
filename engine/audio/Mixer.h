#pragma once
// The software mixer: a fixed set of voices (a clip playing at a position) summed into
// interleaved stereo float at the output sample rate.
//
// Threads. The game thread starts, stops, pauses and queries voices; the audio thread (the
// desktop backend's device callback) pulls samples with render(). Every public function takes
// one internal mutex; render() holds it while mixing one block, so devices should ask for small
// blocks (a few milliseconds). Clips are immutable and shared, so a voice keeps its clip alive
// even when the library replaces it.
//
// Time. Voice positions move only when samples are pulled: render() (the device, or a test) or
// advance() (the null backend, which moves every voice by the frame's real duration without
// producing sound). That is the mixer's clock; "is playing" means "its voice has not reached
// the end of its clip in mixer time".
//
// Buses. Every voice plays on one of three buses: effects (the default), music or ambience.
// Each bus has its own volume; the master volume scales all three alike, so one volume setting
// governs everything and a master volume of 0 silences everything.
//
// Gains. A voice sounds at sourceVolume * volumeScale * placeGain * fade, summed into its bus;
// the output is master * (effects * effectsVolume + ambience * ambienceVolume + music *
// musicVolume * duck), clamped to -1..1. Mono clips go to both channels at full gain when
// centred; a voice's pan (-1 left .. 1 right) turns the far side down. Clips at another rate
// than the output are resampled linearly.
//
// Ducking. While the effects bus is loud (its peak in a rendered block, after the bus volume
// and before the master volume, above Ducking::threshold), the music bus's duck gain falls
// towards Ducking::depth; once the effects have been quiet for Ducking::hold seconds it climbs
// back to 1. Both moves are smooth (exponential, per sample), so the music never clicks. The
// duck follows rendered output only: advance() (no device) leaves it where it is.
//
// Fades. A voice can start with a fade-in, and fadeOutVoice() lowers it to silence over a time
// and then ends it; fades count mixer time like clip positions do.
//
// Limits. At most maxVoices() voices sound at once. A new voice that finds every slot taken
// replaces the oldest one-shot; when no one-shot is playing it is refused (play() returns 0,
// with one warning per mixer).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace jb {

/// Identifies one playing voice; 0 is "no voice". Ids are never reused within a mixer.
using VoiceId = std::uint64_t;
/// Identifies the owner of voices (an AudioSource); 0 means no owner.
using SourceId = std::uint64_t;

/// Where a voice is summed before the master volume.
enum class AudioBus : std::uint8_t { Effects = 0, Music = 1, Ambience = 2 };
inline constexpr int kAudioBusCount = 3;

/// How the music bus gives way to loud effects (see the file comment).
struct Ducking {
    /// Effects-bus peak (0..1) above which the music ducks; above 1 turns ducking off.
    float threshold = 0.3f;
    /// Duck gain reached while effects are loud, 0..1.
    float depth = 0.35f;
    /// Time constants of the fall and the recovery, in seconds.
    float attack = 0.03f;
    float release = 0.35f;
    /// Quiet time before the recovery starts, in seconds.
    float hold = 0.15f;
};

/// A snapshot of one sounding voice (for diagnostics and tests).
struct VoiceInfo {
    VoiceId id = 0;
    std::string clip;
    SourceId source = 0;
    AudioBus bus = AudioBus::Effects;
    bool loop = false;
    bool oneShot = false;
    /// sourceVolume * volumeScale * placeGain (fades not included).
    float gain = 0;
    float pan = 0;
};

/// What to play.
struct VoiceDesc {
    AudioClipPtr clip;
    SourceId source = 0;
    /// The owning source's volume, 0..1 (kept apart from volumeScale so that a later source
    /// volume change applies to voices already playing).
    float sourceVolume = 1;
    /// Extra factor for this voice, 0..1 (a one-shot's volume scale).
    float volumeScale = 1;
    bool loop = false;
    /// One-shots are the first to be replaced when the voices run out.
    bool oneShot = false;
    /// Keeps sounding while the mixer is globally paused (interface sounds on a pause screen).
    bool ignorePause = false;
    /// Starts held by its source's pause.
    bool sourcePaused = false;
    AudioBus bus = AudioBus::Effects;
    /// Distance gain from the listener, 0..1 (see Spatial.h).
    float placeGain = 1;
    /// -1 (left) .. 1 (right); 0 plays both sides at full gain.
    float pan = 0;
    /// Seconds to rise from silence to full gain; 0 starts at full gain.
    float fadeIn = 0;
};

class Mixer {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kDefaultMaxVoices = 48;

    /// sampleRate is clamped to AudioClip's accepted range, maxVoices to 1..256.
    explicit Mixer(int sampleRate = kDefaultSampleRate, int maxVoices = kDefaultMaxVoices);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }
    int maxVoices() const { return static_cast<int>(voices_.size()); }

    // --- Control (game thread) --------------------------------------------------------------

    /// Starts a voice at the clip's beginning; returns its id, or 0 when the clip is null or no
    /// voice could be had. Volumes are clamped to 0..1 (non-finite ones read as 0).
    VoiceId play(const VoiceDesc& desc);
    /// Ends a voice (no-op when it has ended).
    void stopVoice(VoiceId id);
    /// Ends the voices of a source: its main voices, and its one-shots when oneShotsToo.
    void stopSource(SourceId source, bool oneShotsToo);
    /// Ends every voice.
    void stopAll();
    /// Holds or releases every voice of a source at its position.
    void setSourcePaused(SourceId source, bool paused);
    /// Sets the source volume (0..1) of every voice of a source.
    void setSourceVolume(SourceId source, float volume);
    /// Turns looping of one voice on or off (a voice that stops looping ends at its clip's end).
    void setVoiceLoop(VoiceId id, bool loop);
    /// Moves a voice in the stereo field and sets its distance gain (both clamped).
    void setVoicePlace(VoiceId id, float placeGain, float pan);
    /// Lowers a voice to silence over seconds (at once when seconds <= 0) and ends it.
    void fadeOutVoice(VoiceId id, float seconds);

    /// Volume 0..1 of one bus (non-finite values are refused with an error).
    void setBusVolume(AudioBus bus, float volume);
    float busVolume(AudioBus bus) const;
    /// Replaces the ducking settings (values are clamped to sane ranges).
    void setDucking(const Ducking& ducking);
    /// The music bus's current duck gain: 1 when not ducked.
    float duckGain() const;

    /// Master volume 0..1 applied to every voice; non-finite values are refused.
    void setMasterVolume(float volume);
    float masterVolume() const;
    /// Global pause: every voice not marked ignorePause holds its position and sounds nothing
    /// until unpaused; voices started while paused wait at their beginning.
    void setPaused(bool paused);
    bool paused() const;

    // --- Queries (any thread) ---------------------------------------------------------------

    /// True while the voice has not ended (held voices count as not ended).
    bool isVoiceActive(VoiceId id) const;
    /// Position of a voice in seconds of its clip; nullopt when it has ended.
    std::optional<double> voiceTime(VoiceId id) const;
    /// Number of one-shot voices of a source that have not ended.
    int oneShotCount(SourceId source) const;
    /// Number of voices that have not ended.
    int activeVoiceCount() const;
    /// Frames rendered or advanced so far: the mixer's clock.
    std::uint64_t mixedFrames() const;
    /// Every voice that has not ended, in slot order.
    std::vector<VoiceInfo> voices() const;

    // --- Output (audio thread; the null backend and tests call it on the game thread) ------

    /// Writes frames frames of interleaved stereo (2 * frames floats) into out, replacing its
    /// contents, and moves the voices on.
    void render(float* out, std::size_t frames);
    /// Moves the voices on by frames frames without producing output.
    void advance(std::size_t frames);

private:
    struct Voice {
        VoiceId id = 0;  // 0: free slot
        AudioClipPtr clip;
        SourceId source = 0;
        float sourceVolume = 1;
        float volumeScale = 1;
        bool loop = false;
        bool oneShot = false;
        bool ignorePause = false;
        bool sourcePaused = false;
        AudioBus bus = AudioBus::Effects;
        float placeGain = 1;
        float pan = 0;
        float fade = 1;              // 0..1
        float fadeStep = 0;          // per output frame; below 0 the voice ends when fade reaches 0
        std::uint64_t position = 0;  // clip frames, 32.32 fixed point
        std::uint64_t step = 0;      // clip frames per output frame, 32.32 fixed point
    };

    Voice* findLocked(VoiceId id);
    const Voice* findLocked(VoiceId id) const;
    bool holdsLocked(const Voice& v) const { return v.sourcePaused || (paused_ && !v.ignorePause); }
    void mixVoiceLocked(Voice& v, float* out, std::size_t frames);
    void advanceVoiceLocked(Voice& v, std::size_t frames);
    /// Applies the duck to the music bus of one block and moves the duck gain on.
    void duckMusicLocked(std::size_t frames);

    const int sampleRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1;
    float busVolume_[kAudioBusCount] = {1, 1, 1};
    Ducking ducking_;
    float duck_ = 1;
    std::uint64_t duckHoldFrames_ = 0;
    // One interleaved stereo buffer per bus, grown on demand by render().
    std::vector<float> busBuffer_[kAudioBusCount];
    bool paused_ = false;
    bool warnedFull_ = false;
    std::uint64_t mixedFrames_ = 0;
};

}  // namespace jb
