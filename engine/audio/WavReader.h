#pragma once
// A small, defensive reader for RIFF/WAVE files: 16-bit integer PCM and 32-bit float, mono or
// stereo (also in the WAVE_FORMAT_EXTENSIBLE wrapper), and mono IMA ADPCM (4 bits a sample, for
// the long music and ambience loops; a 'fact' chunk, when present, gives the exact length).
// Every size in the file is checked against the bytes actually present and against fixed caps
// before anything is allocated; a file that does not fit is refused with a message, never
// half-read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace jb {

/// Largest WAV file accepted, in bytes (a little above the largest clip AudioClip allows).
inline constexpr std::size_t kMaxWavFileBytes = std::size_t{130} << 20;

/// The outcome of reading a WAV file: a clip, or the reason it was refused.
struct WavResult {
    std::optional<AudioClip> clip;
    /// Empty on success; otherwise one line naming the problem ("data chunk declares 4096
    /// bytes but only 100 remain").
    std::string error;
    explicit operator bool() const { return clip.has_value(); }
};

/// Parses the bytes of a WAV file into a clip called clipName. Never logs; the caller decides
/// how to report the error.
WavResult readWav(std::span<const std::uint8_t> bytes, std::string clipName);

/// Checks the bytes of a WAV file as readWav does, short of decoding the samples: empty when
/// readWav could fail only on the samples themselves (a damaged IMA ADPCM block, a float that
/// is not finite), else the reason. Never logs.
std::string checkWav(std::span<const std::uint8_t> bytes);

/// Reads the bytes of a WAV file (refusing files above kMaxWavFileBytes before reading them):
/// empty on success, else the reason naming the path. Never logs.
std::string readWavFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

/// Reads a WAV file from disk (refusing files above kMaxWavFileBytes before reading them).
/// The error names the path. Never logs.
WavResult loadWavFile(const std::string& path, std::string clipName);

}  // namespace jb
