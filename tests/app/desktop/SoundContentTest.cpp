// The committed sound clips: every clip the game and its content name is there, reads with the
// engine's WAV reader, and sounds (not silent, not clipped, the right length).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavReader.h"

namespace jb {
namespace {

std::string soundsDir() {
    const char* src = std::getenv("JB_SOURCE_DIR");
    return std::string(src ? src : JB_SOURCE_DIR) + "/content/sounds/";
}

TEST(SoundContent, EveryClipReadsAndSounds) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"click", 0.02, 0.2},  {"roar", 1.0, 3.0},      {"bite", 0.2, 0.8},
        {"scream", 0.5, 2.0},  {"death", 0.4, 2.0},     {"animal", 0.3, 1.5},
        {"gunshot", 0.2, 1.0}, {"explosion", 1.0, 4.0}, {"ambience", 3.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WavResult r = loadWavFile(soundsDir() + c.name + ".wav", c.name);
        ASSERT_TRUE(r) << r.error;
        const AudioClip& clip = *r.clip;
        EXPECT_EQ(clip.channels(), 1);
        EXPECT_GE(clip.duration(), c.minSeconds);
        EXPECT_LE(clip.duration(), c.maxSeconds);
        double sum = 0, peak = 0;
        for (float s : clip.samples()) {
            sum += static_cast<double>(s) * s;
            peak = std::max(peak, static_cast<double>(std::abs(s)));
        }
        const double rms = std::sqrt(sum / static_cast<double>(clip.samples().size()));
        EXPECT_GT(rms, 0.02) << "audible";
        EXPECT_LT(peak, 0.99) << "not clipped";
    }
}

TEST(SoundContent, AmbienceLoopsWithoutAClick) {
    const WavResult r = loadWavFile(soundsDir() + "ambience.wav", "ambience");
    ASSERT_TRUE(r) << r.error;
    const auto& s = r.clip->samples();
    ASSERT_GT(s.size(), 100u);
    // The jump from the last sample back to the first is no larger than ordinary steps.
    double largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::abs(s[i] - s[i - 1])));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

}  // namespace
}  // namespace jb
