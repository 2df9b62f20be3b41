/*
 * Turns the bytes of a RIFF/WAVE file into an AudioClip, or into a message saying why it can't.
 * The chunk walk only notes where the format, frame count and samples are; the format is judged
 * after the walk, which then leads to the IMA ADPCM path or to the plain 16-bit and float path.
 * Checking without decoding runs the same code and stops just before samples are converted, so
 * both give the same verdict on headers and sizes. Loading from disk puts a size-limited read in
 * front and adds the path to the message. No state is kept between calls.
 */
#include "engine/audio/WavReader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace jb {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatImaAdpcm = 0x11;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// IMA ADPCM: each 4-bit code moves the predictor by a step from this table and the table index
// by kImaIndexMove.
constexpr std::int16_t kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code, since the sign bit does not affect the step: small
// moves (0..3) shrink the step slowly, large ones (4..7) grow it fast.
constexpr int kImaIndexMove[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// A real file has a handful of chunks; a long run of tiny chunks is garbage.
constexpr int kMaxChunks = 1024;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The caller must have checked that the bytes exist.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Chunk ids end up in error messages, so bytes outside printable ASCII become '?'. Spaces are
// kept, which the comparison with "fmt " relies on.
std::string fourcc(const std::uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        s += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return s;
}

WavResult fail(std::string message) {
    WavResult r;
    r.error = std::move(message);
    return r;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    // Bytes per frame for PCM and float, bytes per compressed block for IMA ADPCM.
    int blockAlign = 0;
    int bits = 0;
    int samplesPerBlock = 0;  // IMA ADPCM only
};

/// Decodes mono IMA ADPCM blocks (4-byte header: predictor, step index, reserved; then two
/// codes a byte, low nibble first). The last block may be short. Empty on success, else the
/// reason.
std::string decodeImaMono(const std::uint8_t* data, std::size_t size, int blockAlign,
                          std::size_t frameLimit, std::vector<std::int16_t>& out) {
    const auto block = static_cast<std::size_t>(blockAlign);
    // Every block restarts from its own header, so no decoder state crosses blocks. The limit is
    // tested only between blocks, so the last one may overshoot it and is trimmed after the loop.
    for (std::size_t at = 0; at < size && out.size() < frameLimit; at += block) {
        const std::size_t len = std::min(block, size - at);
        if (len < 4) return "IMA ADPCM block of " + std::to_string(len) + " bytes is too short";
        const std::uint8_t* b = data + at;
        // The cast restores the sign: bytes FF FF mean -1, not 65535.
        int predictor = static_cast<std::int16_t>(u16(b));
        int index = b[2];
        // Checked before the first table lookup; from here on the clamp below keeps the index
        // within kImaStep.
        if (index > 88)
            return "IMA ADPCM block at byte " + std::to_string(at) + " has step index " +
                   std::to_string(index) + " (0..88)";
        // The header's predictor is itself the first sample, hence the odd count per block: 256
        // bytes give 1 + 2 * 252 = 505 samples.
        out.push_back(static_cast<std::int16_t>(predictor));
        for (std::size_t i = 4; i < len; ++i)
            for (int shift = 0; shift <= 4; shift += 4) {
                const int code = (b[i] >> shift) & 0xF;
                const int step = kImaStep[index];
                // Bits 4, 2 and 1 add the whole, half and quarter step to a base of one eighth;
                // bit 8 is the sign. With index 8 (step 16) and code 0xD, diff is 2 + 16 + 4 = 22,
                // so a predictor of 100 becomes 78 and the index moves by 4 to 12 (step 23).
                int diff = step >> 3;
                if (code & 4) diff += step;
                if (code & 2) diff += step >> 1;
                if (code & 1) diff += step >> 2;
                // Saturates rather than wraps, so the narrowing cast below never changes the
                // value.
                predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -32768, 32767);
                index = std::clamp(index + kImaIndexMove[code & 7], 0, 88);
                out.push_back(static_cast<std::int16_t>(predictor));
            }
    }
    if (out.size() > frameLimit) out.resize(frameLimit);
    return {};
}

}  // namespace

namespace {

WavResult readImaAdpcm(const Format& f, const std::uint8_t* data, std::size_t dataSize,
                       std::optional<std::size_t> factFrames, std::string& clipName, bool decode) {
    if (f.channels != 1)
        return fail("IMA ADPCM with " + std::to_string(f.channels) + " channels (supported: 1)");
    if (f.bits != 4) return fail("IMA ADPCM with " + std::to_string(f.bits) + " bits (4 expected)");
    if (f.sampleRate < AudioClip::kMinSampleRate || f.sampleRate > AudioClip::kMaxSampleRate)
        return fail("sample rate " + std::to_string(f.sampleRate) + " Hz is outside " +
                    std::to_string(AudioClip::kMinSampleRate) + ".." +
                    std::to_string(AudioClip::kMaxSampleRate) + " Hz");
    // A block needs its 4-byte header and at least one byte of codes. This also keeps the divisor
    // below from being zero, and ties the declared sample count to the one the decoder really
    // produces.
    if (f.blockAlign < 5 || f.samplesPerBlock != (f.blockAlign - 4) * 2 + 1)
        return fail("IMA ADPCM block of " + std::to_string(f.blockAlign) + " bytes does not hold " +
                    std::to_string(f.samplesPerBlock) + " samples");
    // Every block holds at most samplesPerBlock frames, so this bounds the output before decoding.
    const std::size_t blocks = (dataSize + static_cast<std::size_t>(f.blockAlign) - 1) /
                               static_cast<std::size_t>(f.blockAlign);
    // Rounds up, counting a short last block as full: 600 bytes in blocks of 256 make 3 blocks and
    // a bound of 1515 frames, though the decoder yields 1179.
    std::size_t frames = blocks * static_cast<std::size_t>(f.samplesPerBlock);
    // The fact count can only lower the bound. It cuts off the filler samples that complete the
    // last block.
    if (factFrames) frames = std::min(frames, *factFrames);
    if (frames == 0) return fail("no audio frames");
    if (frames > AudioClip::kMaxFrames)
        return fail(std::to_string(frames) + " frames are more than the limit of " +
                    std::to_string(AudioClip::kMaxFrames));
    // Step indices and the length of the last block are looked at only while decoding, so a check
    // that stops here covers the format and sizes but not the block contents.
    if (!decode) return {};
    std::vector<std::int16_t> samples;
    samples.reserve(frames);
    if (std::string e = decodeImaMono(data, dataSize, f.blockAlign, frames, samples); !e.empty())
        return fail(std::move(e));
    WavResult result;
    std::string error;
    result.clip = AudioClip::fromInt16(std::move(clipName), 1, f.sampleRate, samples, &error);
    if (!result.clip) result.error = std::move(error);
    return result;
}

}  // namespace

namespace {

// Everything readWav checks; with decode false it stops before the samples, returning no clip
// and no error when the file got that far.
WavResult parseWav(std::span<const std::uint8_t> bytes, std::string clipName, bool decode) {
    if (bytes.size() > kMaxWavFileBytes)
        return fail("file of " + std::to_string(bytes.size()) +
                    " bytes is larger than the limit of " + std::to_string(kMaxWavFileBytes));
    // Besides covering the header, this keeps the unsigned subtraction in the loop condition from
    // wrapping, as pos starts at 12.
    if (bytes.size() < 12) return fail("file too short for a RIFF header");
    const std::uint8_t* base = bytes.data();
    if (std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    // The RIFF size field is often wrong in files written by streaming tools, so chunks are
    // walked against the bytes actually present instead.
    std::optional<Format> format;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::optional<std::size_t> factFrames;
    std::size_t pos = 12;
    int chunks = 0;
    // pos never passes the end, because size is checked against what remains and the pad byte is
    // skipped only if present. Up to 7 stray bytes at the end are ignored.
    while (bytes.size() - pos >= 8) {
        if (++chunks > kMaxChunks)
            return fail("more than " + std::to_string(kMaxChunks) + " chunks");
        const std::uint8_t* header = base + pos;
        const std::string id = fourcc(header);
        const std::size_t size = u32(header + 4);
        pos += 8;
        const std::size_t remaining = bytes.size() - pos;
        if (size > remaining) {
            // Trailing metadata cut short after complete audio loses nothing worth refusing for.
            if (format && data != nullptr && id != "data" && id != "fmt ") break;
            return fail("'" + id + "' chunk declares " + std::to_string(size) + " bytes but only " +
                        std::to_string(remaining) + " remain");
        }
        const std::uint8_t* body = base + pos;
        // The first chunk of each kind wins; repeats and unknown ids match no branch and are
        // skipped.
        if (id == "fmt " && !format) {
            if (size < 16)
                return fail("'fmt ' chunk of " + std::to_string(size) + " bytes is too short");
            Format f;
            f.tag = u16(body);
            f.channels = u16(body + 2);
            // Capped so that a huge rate stays positive as an int and is then refused by the range
            // check with a readable number.
            f.sampleRate = static_cast<int>(std::min<std::uint32_t>(u32(body + 4), 0x7fffffff));
            f.blockAlign = u16(body + 12);
            f.bits = u16(body + 14);
            if (f.tag == kFormatImaAdpcm) {
                if (size < 20) return fail("IMA ADPCM 'fmt ' chunk is too short");
                f.samplesPerBlock = u16(body + 18);
            }
            // Comes after the ADPCM test on purpose of order: a tag taken from the sub-format
            // leaves samplesPerBlock at 0, so extensible IMA ADPCM is refused by the block size
            // check.
            if (f.tag == kFormatExtensible) {
                if (size < 40) return fail("extensible 'fmt ' chunk is too short");
                // The first two bytes of the sub-format GUID carry the plain format tag.
                f.tag = u16(body + 24);
            }
            format = f;
        } else if (id == "fact" && size >= 4 && !factFrames) {
            factFrames = u32(body);
        } else if (id == "data" && data == nullptr) {
            // Points into the caller's bytes without copying. Decoding waits until the walk ends,
            // so a 'fmt ' or 'fact' chunk may also follow the data.
            data = body;
            dataSize = size;
        }
        pos += size;
        // A 5-byte body starting at 20 ends at 25, and the next header is read at 26. A file that
        // ends without its pad byte is still accepted.
        if ((size & 1) != 0 && pos < bytes.size()) ++pos;  // chunks are padded to even sizes
    }

    if (!format) return fail("no 'fmt ' chunk");
    if (data == nullptr) return fail("no 'data' chunk");
    const Format& f = *format;
    if (f.tag == kFormatImaAdpcm)
        return readImaAdpcm(f, data, dataSize, factFrames, clipName, decode);
    const bool pcm16 = f.tag == kFormatPcm && f.bits == 16;
    const bool float32 = f.tag == kFormatFloat && f.bits == 32;
    if (!pcm16 && !float32)
        return fail("unsupported sample format (format tag " + std::to_string(f.tag) + ", " +
                    std::to_string(f.bits) +
                    " bits); supported are 16-bit PCM, 32-bit float and mono IMA ADPCM");
    if (f.channels != 1 && f.channels != 2)
        return fail(std::to_string(f.channels) + " channels (supported: 1 or 2)");
    if (f.sampleRate < AudioClip::kMinSampleRate || f.sampleRate > AudioClip::kMaxSampleRate)
        return fail("sample rate " + std::to_string(f.sampleRate) + " Hz is outside " +
                    std::to_string(AudioClip::kMinSampleRate) + ".." +
                    std::to_string(AudioClip::kMaxSampleRate) + " Hz");
    const int frameBytes = f.channels * f.bits / 8;
    // The conversion loops read samples back to back, so a frame with padding would be misread;
    // 16-bit stereo must have exactly 4 bytes.
    if (f.blockAlign != frameBytes)
        return fail("block size " + std::to_string(f.blockAlign) + " does not match " +
                    std::to_string(f.channels) + " channels of " + std::to_string(f.bits) +
                    " bits");
    if (dataSize % static_cast<std::size_t>(frameBytes) != 0)
        return fail("data size " + std::to_string(dataSize) + " is not a whole number of " +
                    std::to_string(frameBytes) + "-byte frames");
    const std::size_t frames = dataSize / static_cast<std::size_t>(frameBytes);
    if (frames == 0) return fail("no audio frames");
    if (frames > AudioClip::kMaxFrames)
        return fail(std::to_string(frames) + " frames are more than the limit of " +
                    std::to_string(AudioClip::kMaxFrames));
    if (!decode) return {};

    const std::size_t sampleCount = frames * static_cast<std::size_t>(f.channels);
    WavResult result;
    std::string error;
    if (pcm16) {
        std::vector<std::int16_t> samples(sampleCount);
        for (std::size_t i = 0; i < sampleCount; ++i)
            samples[i] = static_cast<std::int16_t>(u16(data + 2 * i));
        result.clip =
            AudioClip::fromInt16(std::move(clipName), f.channels, f.sampleRate, samples, &error);
    } else {
        std::vector<float> samples(sampleCount);
        for (std::size_t i = 0; i < sampleCount; ++i) {
            // The bits are assembled as an integer and then copied, which avoids reading a float
            // through a possibly misaligned pointer into the file bytes.
            const std::uint32_t bitsValue = u32(data + 4 * i);
            std::memcpy(&samples[i], &bitsValue, sizeof(float));
        }
        result.clip = AudioClip::fromFloat(std::move(clipName), f.channels, f.sampleRate,
                                           std::move(samples), &error);
    }
    if (!result.clip) result.error = std::move(error);
    return result;
}

}  // namespace

WavResult readWav(std::span<const std::uint8_t> bytes, std::string clipName) {
    return parseWav(bytes, std::move(clipName), true);
}

// Empty when the checks pass, else the same message readWav would give for that failure.
std::string checkWav(std::span<const std::uint8_t> bytes) {
    return parseWav(bytes, std::string(), false).error;
}

// Returns an empty string on success. The buffer is left as it was if the file can't be sized or
// opened or is too large, and is emptied if the read comes up short.
std::string readWavFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "WAV '" + path + "': cannot read (" + ec.message() + ")";
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxWavFileBytes)
        return "WAV '" + path + "': file of " + std::to_string(size) +
               " bytes is larger than the limit of " + std::to_string(kMaxWavFileBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return "WAV '" + path + "': cannot open";
    bytes.assign(static_cast<std::size_t>(size), 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that shrank after its size was taken; the zero-filled rest must not pass for
    // audio.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        bytes.clear();
        return "WAV '" + path + "': read failed";
    }
    return {};
}

WavResult loadWavFile(const std::string& path, std::string clipName) {
    std::vector<std::uint8_t> bytes;
    if (std::string e = readWavFileBytes(path, bytes); !e.empty()) return fail(std::move(e));
    WavResult r = readWav(bytes, std::move(clipName));
    // Only parse errors get the prefix here, as those from readWavFileBytes already name the path.
    if (!r) r.error = "WAV '" + path + "': " + r.error;
    return r;
}

}  // namespace jb
