#pragma once
// Audio clips: named, immutable blocks of PCM audio (mono or stereo) at a sample rate.
//
// Samples are kept as interleaved 32-bit floats in -1..1 whatever the source format (16-bit
// integer or float), so the mixer has one inner loop. Clips are shared between the game thread
// and the audio thread through std::shared_ptr<const AudioClip>; a clip never changes after it
// was made, so both threads may read it without locking.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jb {

class AudioClip {
public:
    /// Lowest and highest sample rate accepted, in Hz.
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    /// Longest clip accepted, in frames (one frame = one sample per channel): a little over six
    /// minutes at 44.1 kHz. Longer audio is refused rather than filling memory.
    static constexpr std::size_t kMaxFrames = std::size_t{16} << 20;

    /// Makes a clip from interleaved float samples (channels 1 or 2). Returns nullopt and sets
    /// *error (when given) for a bad channel count or sample rate, a sample count that is not a
    /// whole number of frames, no frames, more than kMaxFrames, or a non-finite sample.
    static std::optional<AudioClip> fromFloat(std::string name, int channels, int sampleRate,
                                              std::vector<float> interleaved,
                                              std::string* error = nullptr);
    /// Same from interleaved signed 16-bit samples (converted to float as s / 32768).
    static std::optional<AudioClip> fromInt16(std::string name, int channels, int sampleRate,
                                              std::span<const std::int16_t> interleaved,
                                              std::string* error = nullptr);

    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo, left first).
    int channels() const { return channels_; }
    /// Frames per second.
    int sampleRate() const { return sampleRate_; }
    /// Number of frames.
    std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    /// Length in seconds.
    double duration() const { return static_cast<double>(frameCount()) / sampleRate_; }
    /// Interleaved samples, frameCount() * channels() of them.
    const std::vector<float>& samples() const { return samples_; }

private:
    AudioClip() = default;
    /// Empty when the shape is acceptable, else the reason.
    static std::string checkShape(int channels, int sampleRate, std::size_t sampleCount);

    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::vector<float> samples_;
};

/// How clips are passed around: shared, immutable, safe to hand to the audio thread.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace jb
