#pragma once
// Audio backends: what moves the mixer's clock.
//
// A device backend (the desktop app's SDL backend) opens an output device and pulls samples
// with Mixer::render from its own audio thread; its per-frame update does nothing. The null
// backend has no device: each frame it advances every voice by the frame's real duration, so
// headless runs and tests see clips start and end in step with the frame clock (and
// deterministically: the same frame durations give the same voice positions).

#include <cstdint>

namespace jb {

class Mixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Short name for log lines ("null", "sdl").
    virtual const char* name() const = 0;
    /// Once per frame on the game thread, at the start of the frame, with the frame's real
    /// (unscaled) duration in seconds.
    virtual void update(Mixer& mixer, float unscaledDt) = 0;
};

/// Advances the mixer by the frame time without producing sound. Audio follows real time:
/// a time scale of 0 does not stop it; only the mixer's pause does.
class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    void update(Mixer& mixer, float unscaledDt) override;

private:
    // Output frames owed but not yet advanced (the fraction a frame duration leaves over),
    // so that many short frames add up to the exact total.
    double owed_ = 0;
};

}  // namespace jb
