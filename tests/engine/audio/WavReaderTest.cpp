// The WAV reader: the formats it accepts, and every way a file can lie about its sizes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/WavReader.h"
#include "engine/base/Log.h"

namespace jb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// Appends the low byte first, as RIFF files store numbers, so the bytes come out the same on any
// host. For example 1000 (0x03E8) becomes E8 03.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Same byte order as put16, over four bytes; the cast keeps only the lowest eight bits of each
// shifted value.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so the id must be at least that long. Shorter
// names are padded with a space, as in "fmt ".
void putId(Bytes& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

/// A chunk with its header; declared overrides the size field (to make files that lie).
void chunk(Bytes& b, const char* id, const Bytes& body,
           std::optional<std::uint32_t> declared = {}) {
    putId(b, id);
    // Without an override the size field is the true body length. An override changes this field
    // only; the body below is still written in full, however long it is.
    put32(b, declared.value_or(static_cast<std::uint32_t>(body.size())));
    // An odd body with a true size gets a zero pad byte after it, which the size field does not
    // count, so the next header starts at an even offset. With an overridden size no pad is added,
    // so the bytes left in the file are exactly the body, as the "only 8 remain" messages expect.
    b.insert(b.end(), body.begin(), body.end());
    if (!declared && body.size() % 2 == 1) b.push_back(0);
}

// Builds the 16-byte base format body. The block size defaults to channels * bits / 8, so 2
// channels of 16 bits give 4. Pass blockAlign where that formula does not fit: mono at 4 bits
// would come out as 0 by integer division, and some tests need a size that contradicts the other
// fields.
Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::optional<std::uint16_t> blockAlign = {}) {
    Bytes f;
    const std::uint16_t align =
        blockAlign.value_or(static_cast<std::uint16_t>(channels * bits / 8));
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    // The bytes-per-second field. The product is unsigned, so the 0xFFFFFFFF rate used below wraps
    // instead of overflowing.
    put32(f, rate * align);
    put16(f, align);
    put16(f, bits);
    return f;
}

/// A mono IMA ADPCM 'fmt ' body (the extra field holds the samples per block).
Bytes imaFmt(std::uint16_t blockAlign, std::uint16_t samplesPerBlock, std::uint16_t channels = 1) {
    // Tag 0x11 is IMA ADPCM at 4 bits a sample. A mono block is a 4-byte header, whose predictor
    // is the first sample, then two samples a byte: blockAlign 6 holds 1 + 2 * 2 = 5 samples.
    Bytes f = fmtBody(0x11, channels, 8000, 4, blockAlign);
    // Length in bytes of the extra field that follows, which is the single 16-bit sample count.
    put16(f, 2);
    put16(f, samplesPerBlock);
    return f;
}
/// One block: predictor 1000, step index 0, codes 4, 7, 8, 0 (worked out by hand below).
const Bytes imaBlock = {0xE8, 0x03, 0, 0, 0x74, 0x08};

Bytes riff(const Bytes& chunks) {
    Bytes b;
    putId(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header but counts the "WAVE" id, hence the 4 added
    // to the chunks.
    put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
    putId(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes pcm16(std::initializer_list<std::int16_t> samples) {
    Bytes d;
    // The cast to unsigned keeps the two's complement bits, so -32768 is written as 00 80.
    for (std::int16_t s : samples) put16(d, static_cast<std::uint16_t>(s));
    return d;
}

Bytes float32(std::initializer_list<float> samples) {
    Bytes d;
    for (float s : samples) {
        std::uint32_t u;
        // Copies the bit pattern instead of converting the value, so NaN and values beyond 1.0
        // reach the reader unchanged.
        std::memcpy(&u, &s, 4);
        put32(d, u);
    }
    return d;
}

/// A well-formed file: fmt then data.
Bytes wav(const Bytes& fmt, const Bytes& data) {
    // Both chunks get true sizes here. Tests that need a false size, another order or extra chunks
    // call chunk() themselves and wrap the result with riff().
    Bytes c;
    chunk(c, "fmt ", fmt);
    chunk(c, "data", data);
    return riff(c);
}

TEST(WavReader, ReadsPcm16MonoAndStereo) {
    WavResult mono = readWav(wav(fmtBody(1, 1, 22050, 16), pcm16({0, 16384, -32768, 32767})), "m");
    ASSERT_TRUE(mono) << mono.error;
    EXPECT_EQ(mono.clip->name(), "m");
    EXPECT_EQ(mono.clip->channels(), 1);
    EXPECT_EQ(mono.clip->sampleRate(), 22050);
    EXPECT_EQ(mono.clip->frameCount(), 4u);
    EXPECT_DOUBLE_EQ(mono.clip->duration(), 4.0 / 22050);
    // Samples are divided by 32768, so the lowest value maps to exactly -1 while the highest,
    // 32767, stays just under 1.
    EXPECT_THAT(mono.clip->samples(), ::testing::ElementsAre(0.0f, 0.5f, -1.0f, 32767.0f / 32768));

    WavResult stereo = readWav(wav(fmtBody(1, 2, 44100, 16), pcm16({100, -100, 8192, -8192})), "s");
    ASSERT_TRUE(stereo) << stereo.error;
    EXPECT_EQ(stereo.clip->channels(), 2);
    EXPECT_EQ(stereo.clip->frameCount(), 2u);
    // Samples are interleaved, so frame f of a stereo clip has its left sample at 2 * f and its
    // right one after it.
    EXPECT_FLOAT_EQ(stereo.clip->samples()[2], 0.25f);   // frame 1, left
    EXPECT_FLOAT_EQ(stereo.clip->samples()[3], -0.25f);  // frame 1, right
}

TEST(WavReader, ReadsFloat32AndTheExtensibleWrapper) {
    WavResult f = readWav(wav(fmtBody(3, 2, 48000, 32), float32({0.5f, -0.25f, 1.5f, 0})), "f");
    ASSERT_TRUE(f) << f.error;
    // The 1.5 comes through as it is: float samples above full scale are neither clamped nor
    // refused by the reader.
    EXPECT_THAT(f.clip->samples(), ::testing::ElementsAre(0.5f, -0.25f, 1.5f, 0.0f));

    // WAVE_FORMAT_EXTENSIBLE: the real format tag sits at the start of the sub-format GUID.
    Bytes ext = fmtBody(0xFFFE, 1, 16000, 16);
    put16(ext, 22);        // extension size
    put16(ext, 16);        // valid bits
    put32(ext, 4);         // channel mask
    put16(ext, 1);         // sub-format: PCM
    // The body is 26 bytes long so far (16 base, then 2 + 2 + 4 + 2), and 14 filler bytes bring it
    // to the full 40. The filler is not the standard GUID tail, so the file loads on the strength
    // of the tag alone.
    ext.resize(40, 0x11);  // rest of the GUID
    WavResult e = readWav(wav(ext, pcm16({-16384})), "e");
    ASSERT_TRUE(e) << e.error;
    EXPECT_FLOAT_EQ(e.clip->samples()[0], -0.5f);
}

TEST(WavReader, DecodesMonoImaAdpcmAndHonoursTheFactLength) {
    // code 4: step 7 -> +7, index 2; code 7: step 9 -> +1+9+4+2, index 10;
    // code 8: step 17 -> -2, index 9; code 0: step 16 -> +2, index 8.
    const std::vector<float> want = {1000 / 32768.0f, 1007 / 32768.0f, 1023 / 32768.0f,
                                     1021 / 32768.0f, 1023 / 32768.0f};
    // Codes are read low half first: byte 0x74 gives 4 then 7, and 0x08 gives 8 then 0. With the
    // predictor in front, the four codes make five samples.
    WavResult r = readWav(wav(imaFmt(6, 5), imaBlock), "ima");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->sampleRate(), 8000);
    EXPECT_THAT(r.clip->samples(), ::testing::ElementsAreArray(want));

    // Two blocks, the second one short; a 'fact' chunk trims the padding of the last one.
    Bytes c;
    chunk(c, "fmt ", imaFmt(6, 5));
    Bytes fact;
    // The two blocks decode to 5 + 3 = 8 samples. The declared 7 drops the last one, 16 + 7 + 10 =
    // 33.
    put32(fact, 7);
    chunk(c, "fact", fact);
    Bytes data = imaBlock;
    data.insert(data.end(), {0x10, 0x00, 0, 0, 0x44});  // predictor 16: 16, +0+7, +1+9
    chunk(c, "data", data);
    WavResult two = readWav(riff(c), "two");
    ASSERT_TRUE(two) << two.error;
    ASSERT_EQ(two.clip->frameCount(), 7u);
    // Sample 5 is the second block's own predictor. Decoding must restart from each block header;
    // carrying on from the first block's 1023 would fail here.
    EXPECT_FLOAT_EQ(two.clip->samples()[5], 16 / 32768.0f);
    EXPECT_FLOAT_EQ(two.clip->samples()[6], 23 / 32768.0f);
}

TEST(WavReader, SkipsOtherChunksAndTrailingJunk) {
    Bytes c;
    chunk(c, "LIST", Bytes{'a', 'b', 'c'});  // odd size: one pad byte follows
    chunk(c, "fmt ", fmtBody(1, 1, 8000, 16));
    chunk(c, "data", pcm16({1000, 2000}));
    // Metadata cut short after complete audio loses nothing.
    chunk(c, "id3 ", Bytes{1, 2}, 500);
    c.push_back(0x42);
    // The last chunk claims 500 bytes and only 3 follow. That is tolerated because format and
    // audio are already complete, whereas the same lie in a 'fmt ' or 'data' chunk is refused in
    // the next test.
    WavResult r = readWav(riff(c), "x");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->frameCount(), 2u);
}

TEST(WavReader, RefusesBrokenFilesWithAClearReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bytes noFmt, noData, truncated, huge, bigFmt;
    chunk(noFmt, "data", pcm16({1}));
    chunk(noData, "fmt ", fmtBody(1, 1, 8000, 16));
    chunk(truncated, "fmt ", fmtBody(1, 1, 8000, 16));
    chunk(truncated, "data", pcm16({1, 2, 3, 4}), 400);
    chunk(huge, "fmt ", fmtBody(1, 2, 44100, 16));
    // A size this near the 32-bit limit would wrap if added to an offset in 32 bits, and a check
    // done that way could let it pass. The reader must compare it with the 4 bytes that are left.
    chunk(huge, "data", pcm16({1, 2}), 0xFFFFFFF0u);
    chunk(bigFmt, "fmt ", Bytes(8, 0), 0x7FFFFFFFu);
    Bytes notWave = wav(fmtBody(1, 1, 8000, 16), pcm16({1}));
    // Offset 8 is the form type, after the "RIFF" id and the size field.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    Bytes rifx = wav(fmtBody(1, 1, 8000, 16), pcm16({1}));
    std::memcpy(rifx.data(), "RIFX", 4);
    Bytes shortFmt;
    // Two bytes less than the 16 of the base format body, so the bits field is missing.
    chunk(shortFmt, "fmt ", Bytes(14, 0));
    chunk(shortFmt, "data", pcm16({1}));

    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // Messages are compared in full, so each row also fixes which check answers first. The rate
    // 0xFFFFFFFF is reported as 2147483647, the largest int, not as -1. In the short last block
    // row, 8 bytes are one whole 6-byte block plus 2, too few for another 4-byte header.
    const Case cases[] = {
        {"empty", {}, "file too short for a RIFF header"},
        {"header only", Bytes{'R', 'I', 'F', 'F'}, "file too short for a RIFF header"},
        {"not WAVE", notWave, "not a RIFF/WAVE file"},
        {"big-endian RIFX", rifx, "not a RIFF/WAVE file"},
        {"no fmt", riff(noFmt), "no 'fmt ' chunk"},
        {"no data", riff(noData), "no 'data' chunk"},
        {"truncated data", riff(truncated), "'data' chunk declares 400 bytes but only 8 remain"},
        {"huge declared data", riff(huge),
         "'data' chunk declares 4294967280 bytes but only 4 remain"},
        {"huge declared fmt", riff(bigFmt),
         "'fmt ' chunk declares 2147483647 bytes but only 8 remain"},
        {"short fmt", riff(shortFmt), "'fmt ' chunk of 14 bytes is too short"},
        {"8-bit PCM", wav(fmtBody(1, 1, 8000, 8), Bytes{1, 2}),
         "unsupported sample format (format tag 1, 8 bits); supported are 16-bit PCM, 32-bit "
         "float and mono IMA ADPCM"},
        {"24-bit PCM", wav(fmtBody(1, 1, 8000, 24), Bytes{1, 2, 3}),
         "unsupported sample format (format tag 1, 24 bits); supported are 16-bit PCM, 32-bit "
         "float and mono IMA ADPCM"},
        {"64-bit float", wav(fmtBody(3, 1, 8000, 64), Bytes(8, 0)),
         "unsupported sample format (format tag 3, 64 bits); supported are 16-bit PCM, 32-bit "
         "float and mono IMA ADPCM"},
        {"three channels", wav(fmtBody(1, 3, 8000, 16), pcm16({1, 2, 3})),
         "3 channels (supported: 1 or 2)"},
        {"zero channels", wav(fmtBody(1, 0, 8000, 16, 2), pcm16({1})),
         "0 channels (supported: 1 or 2)"},
        {"rate too low", wav(fmtBody(1, 1, 1000, 16), pcm16({1})),
         "sample rate 1000 Hz is outside 8000..192000 Hz"},
        {"rate too high", wav(fmtBody(1, 1, 0xFFFFFFFFu, 16), pcm16({1})),
         "sample rate 2147483647 Hz is outside 8000..192000 Hz"},
        {"block size lies", wav(fmtBody(1, 2, 8000, 16, 2), pcm16({1, 2})),
         "block size 2 does not match 2 channels of 16 bits"},
        {"partial frame", wav(fmtBody(1, 2, 8000, 16), pcm16({1, 2, 3})),
         "data size 6 is not a whole number of 4-byte frames"},
        {"no frames", wav(fmtBody(1, 1, 8000, 16), {}), "no audio frames"},
        {"NaN sample", wav(fmtBody(3, 1, 8000, 32), float32({0.5f, nan})),
         "sample 1 is not a finite number"},
        {"ADPCM stereo", wav(imaFmt(6, 5, 2), imaBlock),
         "IMA ADPCM with 2 channels (supported: 1)"},
        {"ADPCM block lies", wav(imaFmt(6, 9), imaBlock),
         "IMA ADPCM block of 6 bytes does not hold 9 samples"},
        {"ADPCM bad step index", wav(imaFmt(6, 5), Bytes{0, 0, 89, 0, 0, 0}),
         "IMA ADPCM block at byte 0 has step index 89 (0..88)"},
        {"ADPCM short last block", wav(imaFmt(6, 5), Bytes{0, 0, 0, 0, 0, 0, 1, 2}),
         "IMA ADPCM block of 2 bytes is too short"},
    };
    // EXPECT instead of ASSERT, so one failing row does not hide the rest; the label tells which
    // row it was.
    for (const Case& c : cases) {
        WavResult r = readWav(c.bytes, "bad");
        EXPECT_FALSE(r.clip.has_value()) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(WavReader, RefusesMoreFramesThanAClipMayHold) {
    // The data is really there (no lie about sizes), it is just longer than the cap.
    const std::size_t frames = AudioClip::kMaxFrames + 1;
    // Two bytes per mono 16-bit frame. Silence is valid audio, so the frame count is the only
    // thing left to refuse.
    Bytes data(frames * 2, 0);
    WavResult r = readWav(wav(fmtBody(1, 1, 8000, 16), data), "long");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, std::to_string(frames) + " frames are more than the limit of " +
                           std::to_string(AudioClip::kMaxFrames));
}

// Gives each test its own temporary directory, so files of one test cannot show up in another's
// loadDirectory() count.
class WavFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "jb-audio-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl
        // holds the real path only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The error_code overload reports failure without throwing. A directory that is already
        // gone is no error either, which matters because one test below deletes it itself.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is returned for reading.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(WavFiles, ErrorsNameTheFile) {
    const std::string missing = (dir / "missing.wav").string();
    WavResult r = loadWavFile(missing, "x");
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, HasSubstr("WAV '" + missing + "': cannot read"));

    const std::string broken = write("broken.wav", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_EQ(loadWavFile(broken, "x").error,
              "WAV '" + broken + "': file too short for a RIFF header");
}

TEST_F(WavFiles, LibraryLoadsByNameAndAFailedLoadKeepsTheOldClip) {
    write("click.wav", wav(fmtBody(1, 1, 8000, 16), pcm16({8192, 8192})));
    write("roar.wav", wav(fmtBody(1, 1, 8000, 16), pcm16({1, 2, 3})));
    write("bad.wav", Bytes{'R', 'I', 'F', 'F'});
    write("notes.txt", Bytes{'h', 'i'});

    LogCapture logs;
    AudioClipLibrary lib;
    // Four files, two clips: bad.wav fails and is logged, and notes.txt is not counted as a clip.
    EXPECT_EQ(lib.loadDirectory(dir.string()), 2);
    EXPECT_TRUE(lib.contains("click"));
    EXPECT_TRUE(lib.contains("roar"));
    EXPECT_FALSE(lib.contains("bad"));
    EXPECT_FALSE(lib.contains("notes"));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "AudioClipLibrary: cannot load clip 'bad': WAV '" +
                                                   (dir / "bad.wav").string() +
                                                   "': file too short for a RIFF header"));

    AudioClipPtr before = lib.find("click");
    EXPECT_FALSE(lib.loadWav("click", (dir / "bad.wav").string()));
    // Compares pointers, not contents: the failed load must leave the very same clip in place, so
    // the new file has to be checked before the old entry is replaced.
    EXPECT_EQ(lib.find("click"), before);
    EXPECT_EQ(lib.find("click")->frameCount(), 2u);
}

// A directory's files are read and checked when loaded but decoded on first use; samples found
// damaged then are reported once and the clip plays nothing.
TEST_F(WavFiles, DirectoryClipsDecodeOnFirstUse) {
    write("loop.wav", wav(imaFmt(6, 5), imaBlock));
    // Its layout is correct, and the bad step index 89 sits inside the sample data, so it shows
    // only on decoding. The 9 samples claimed by lies.wav contradict its block size in the header
    // alone, so that file is refused at load.
    const std::string broken = write("broken.wav", wav(imaFmt(6, 5), Bytes{0, 0, 89, 0, 0, 0}));
    write("lies.wav", wav(imaFmt(6, 9), imaBlock));

    LogCapture logs;
    AudioClipLibrary lib;
    EXPECT_EQ(lib.loadDirectory(dir.string()), 2);
    EXPECT_EQ(lib.size(), 2u);
    EXPECT_TRUE(lib.contains("broken"));
    EXPECT_FALSE(lib.contains("lies"));
    EXPECT_EQ(logs.lines().size(), 1u) << "only the bad layout is reported at load";
    std::filesystem::remove_all(dir);  // what was read at load is what plays

    const AudioClipPtr loop = lib.find("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->frameCount(), 5u);
    // The second lookup returns the same object, so the decoded clip is kept and not decoded
    // again.
    EXPECT_EQ(lib.find("loop"), loop);

    // The first call decodes, fails and logs; the second returns null silently. After that
    // contains() turns false, although it was true right after loading.
    EXPECT_EQ(lib.find("broken"), nullptr);
    EXPECT_EQ(lib.find("broken"), nullptr);
    EXPECT_FALSE(lib.contains("broken"));
    EXPECT_EQ(logs.count("AudioClipLibrary: cannot load clip 'broken': WAV '" + broken +
                         "': IMA ADPCM block at byte 0 has step index 89 (0..88)"),
              1);
    // One line for lies.wav at load and one for the failed decode. The repeated lookup adds no "no
    // clip named" warning.
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST(AudioClipLibrary, MissingClipWarnsOncePerName) {
    LogCapture logs;
    AudioClipLibrary lib;
    EXPECT_EQ(lib.find("ghost"), nullptr);
    EXPECT_EQ(lib.find("ghost"), nullptr);
    // An empty name also finds nothing but logs nothing, so the total below stays at one line.
    EXPECT_EQ(lib.find(""), nullptr);
    EXPECT_EQ(logs.count("AudioClipLibrary: no clip named 'ghost'; it plays nothing"), 1);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(AudioClip, CodeMadeClipsAreCheckedLikeFiles) {
    std::string error;
    EXPECT_FALSE(AudioClip::fromFloat("x", 2, 8000, {0.1f, 0.2f, 0.3f}, &error));
    EXPECT_EQ(error, "3 samples are not a whole number of 2-channel frames");
    EXPECT_FALSE(
        AudioClip::fromFloat("x", 1, 8000, {std::numeric_limits<float>::infinity()}, &error));
    // The same string is passed to every call, and the exact match shows that each failure
    // replaces the earlier message instead of adding to it.
    EXPECT_EQ(error, "sample 0 is not a finite number");
    EXPECT_FALSE(AudioClip::fromFloat("x", 1, 8000, {}, &error));
    EXPECT_EQ(error, "no audio frames");
    const std::int16_t s[] = {-32768, 0};
    // Two samples over two channels make a single frame, and the 16-bit scaling is the same as for
    // files: -32768 becomes -1.
    auto ok = AudioClip::fromInt16("y", 2, 8000, s, &error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->frameCount(), 1u);
    EXPECT_FLOAT_EQ(ok->samples()[0], -1.0f);
}

}  // namespace
}  // namespace jb::test
