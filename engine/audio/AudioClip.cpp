/*
 * Turns raw sample arrays into AudioClip values and refuses bad input before a clip exists. Both
 * factories call checkShape first and treat its empty string as success; on failure they hand the
 * reason to the caller's string, if one was given, and return nullopt. Members are filled in only
 * after the checks pass, which is why frameCount() and duration() can divide without testing for
 * zero.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

namespace jb {

std::string AudioClip::checkShape(int channels, int sampleRate, std::size_t sampleCount) {
    if (channels != 1 && channels != 2)
        return std::to_string(channels) + " channels (supported: 1 or 2)";
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        return "sample rate " + std::to_string(sampleRate) + " Hz is outside " +
               std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate) + " Hz";
    // The channel test above must come first, since channels is the divisor here. With 2 channels,
    // 7 samples fail this test, while 0 samples pass it and are caught by the frame count below.
    if (sampleCount % static_cast<std::size_t>(channels) != 0)
        return std::to_string(sampleCount) + " samples are not a whole number of " +
               std::to_string(channels) + "-channel frames";
    const std::size_t frames = sampleCount / static_cast<std::size_t>(channels);
    if (frames == 0) return "no audio frames";
    if (frames > kMaxFrames)
        return std::to_string(frames) + " frames are more than the limit of " +
               std::to_string(kMaxFrames);
    return {};
}

std::optional<AudioClip> AudioClip::fromFloat(std::string name, int channels, int sampleRate,
                                              std::vector<float> interleaved, std::string* error) {
    std::string problem = checkShape(channels, sampleRate, interleaved.size());
    if (problem.empty()) {
        // The index in the message counts interleaved samples, not frames: in stereo, sample 5 is
        // the right channel of frame 2.
        for (std::size_t i = 0; i < interleaved.size(); ++i) {
            if (!std::isfinite(interleaved[i])) {
                problem = "sample " + std::to_string(i) + " is not a finite number";
                break;
            }
        }
    }
    if (!problem.empty()) {
        if (error) *error = std::move(problem);
        return std::nullopt;
    }
    AudioClip clip;
    clip.name_ = std::move(name);
    clip.channels_ = channels;
    clip.sampleRate_ = sampleRate;
    clip.samples_ = std::move(interleaved);
    return clip;
}

std::optional<AudioClip> AudioClip::fromInt16(std::string name, int channels, int sampleRate,
                                              std::span<const std::int16_t> interleaved,
                                              std::string* error) {
    std::string problem = checkShape(channels, sampleRate, interleaved.size());
    if (!problem.empty()) {
        if (error) *error = std::move(problem);
        return std::nullopt;
    }
    AudioClip clip;
    clip.name_ = std::move(name);
    clip.channels_ = channels;
    clip.sampleRate_ = sampleRate;
    clip.samples_.resize(interleaved.size());
    // Integers are always finite, so no scan is needed; -32768 becomes -1.0 and 32767 about
    // 0.99997.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        clip.samples_[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    return clip;
}

}  // namespace jb
