// The mixer on its own: sums, gains, clip ends, pause and resume, voice stealing, and the
// audio thread pulling while the game thread changes voices.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"

namespace jb::test {
namespace {

constexpr int kRate = 8000;

AudioClipPtr clipOf(std::vector<float> samples, int channels = 1, int rate = kRate) {
    auto c = AudioClip::fromFloat("clip", channels, rate, std::move(samples));
    if (!c) std::abort();
    return std::make_shared<const AudioClip>(std::move(*c));
}
AudioClipPtr constant(float level, std::size_t frames) {
    return clipOf(std::vector<float>(frames, level));
}
/// Sample i is i / 100: each output frame tells which clip frame produced it.
AudioClipPtr ramp(std::size_t frames) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / 100.0f;
    return clipOf(std::move(s));
}

VoiceDesc voice(AudioClipPtr clip, bool oneShot = false, SourceId source = 0) {
    VoiceDesc d;
    d.clip = std::move(clip);
    d.oneShot = oneShot;
    d.source = source;
    return d;
}

/// The left channel of frames rendered frames.
std::vector<float> left(Mixer& m, std::size_t frames) {
    std::vector<float> buf(2 * frames, 99.0f);
    m.render(buf.data(), frames);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) out[i] = buf[2 * i];
    return out;
}

::testing::Matcher<std::vector<float>> approx(std::vector<float> want) {
    std::vector<::testing::Matcher<float>> m;
    for (float w : want) m.push_back(::testing::FloatNear(w, 1e-6f));
    return ::testing::ElementsAreArray(m);
}

TEST(Mixer, OverlappingVoicesSumAndTheOutputIsClamped) {
    Mixer m(kRate);
    m.play(voice(constant(0.25f, 4), true));
    EXPECT_THAT(left(m, 2), approx({0.25f, 0.25f}));
    m.play(voice(constant(0.5f, 4), true));  // overlaps, does not cut the first
    EXPECT_THAT(left(m, 4), approx({0.75f, 0.75f, 0.5f, 0.5f}));
    EXPECT_EQ(m.activeVoiceCount(), 0);

    m.play(voice(constant(0.6f, 2)));
    m.play(voice(constant(0.6f, 2)));
    m.play(voice(constant(-0.1f, 4)));
    EXPECT_THAT(left(m, 3), approx({1.0f, 1.0f, -0.1f}));
}

TEST(Mixer, MonoFeedsBothChannelsAndStereoKeepsItsSides) {
    Mixer m(kRate);
    m.play(voice(clipOf({0.1f, 0.2f})));
    m.play(voice(clipOf({0.3f, -0.3f}, 2)));
    std::vector<float> buf(4);
    m.render(buf.data(), 2);
    EXPECT_THAT(buf, approx({0.4f, -0.2f, 0.2f, 0.2f}));
}

TEST(Mixer, GainIsSourceVolumeTimesScaleTimesMaster) {
    Mixer m(kRate);
    VoiceDesc d = voice(constant(0.8f, 8), true, 7);
    d.sourceVolume = 0.5f;
    d.volumeScale = 0.7f;
    m.play(d);
    m.setMasterVolume(0.5f);
    EXPECT_THAT(left(m, 1), approx({0.8f * 0.5f * 0.7f * 0.5f}));
    m.setSourceVolume(7, 1.0f);  // reaches the playing voice
    EXPECT_THAT(left(m, 1), approx({0.8f * 0.7f * 0.5f}));

    // Out-of-range and non-finite volumes: clamped, or refused for the master.
    LogCapture logs;
    m.setMasterVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(m.masterVolume(), 0.5f);
    EXPECT_EQ(logs.lines().size(), 1u);
    m.setMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(m.masterVolume(), 1.0f);
    m.setSourceVolume(7, std::nanf(""));
    EXPECT_THAT(left(m, 1), approx({0.0f}));
}

TEST(Mixer, AVoiceEndsExactlyAtTheEndOfItsClipUnlessItLoops) {
    Mixer m(kRate);
    const VoiceId once = m.play(voice(ramp(4)));
    EXPECT_THAT(left(m, 3), approx({0.0f, 0.01f, 0.02f}));
    EXPECT_TRUE(m.isVoiceActive(once));
    EXPECT_THAT(left(m, 1), approx({0.03f}));
    EXPECT_FALSE(m.isVoiceActive(once));  // ended with its last frame, not one block later
    EXPECT_THAT(left(m, 2), approx({0.0f, 0.0f}));

    VoiceDesc d = voice(ramp(3));
    d.loop = true;
    const VoiceId looped = m.play(d);
    EXPECT_THAT(left(m, 7), approx({0.0f, 0.01f, 0.02f, 0.0f, 0.01f, 0.02f, 0.0f}));
    m.setVoiceLoop(looped, false);
    EXPECT_THAT(left(m, 3), approx({0.01f, 0.02f, 0.0f}));
    EXPECT_FALSE(m.isVoiceActive(looped));

    // advance() (the null backend) keeps the same time: active one frame short of the end.
    const VoiceId silent = m.play(voice(ramp(100)));
    m.advance(99);
    EXPECT_TRUE(m.isVoiceActive(silent));
    EXPECT_DOUBLE_EQ(*m.voiceTime(silent), 99.0 / kRate);
    m.advance(1);
    EXPECT_FALSE(m.isVoiceActive(silent));
    EXPECT_EQ(m.voiceTime(silent), std::nullopt);
}

TEST(Mixer, ClipsAtAnotherRateAreResampled) {
    Mixer m(2 * kRate);
    const VoiceId v = m.play(voice(clipOf({0.0f, 0.5f}, 1, kRate)));
    EXPECT_THAT(left(m, 3), approx({0.0f, 0.25f, 0.5f}));
    EXPECT_TRUE(m.isVoiceActive(v));
    EXPECT_THAT(left(m, 2), approx({0.5f, 0.0f}));  // holds the last frame, then ends
    EXPECT_FALSE(m.isVoiceActive(v));
}

TEST(Mixer, PauseSilencesEverythingAndResumesFromTheSamePosition) {
    Mixer m(kRate);
    const VoiceId a = m.play(voice(ramp(50)));
    VoiceDesc interfaceSound = voice(constant(0.5f, 50));
    interfaceSound.ignorePause = true;
    EXPECT_THAT(left(m, 3), approx({0.0f, 0.01f, 0.02f}));

    m.setPaused(true);
    const VoiceId b = m.play(voice(ramp(50)));  // started while paused: waits at its start
    const VoiceId ui = m.play(interfaceSound);
    EXPECT_THAT(left(m, 4), approx({0.5f, 0.5f, 0.5f, 0.5f}));  // only the ignore-pause voice
    m.stopVoice(ui);
    EXPECT_THAT(left(m, 4), approx({0.0f, 0.0f, 0.0f, 0.0f}));
    m.advance(1000);
    EXPECT_DOUBLE_EQ(*m.voiceTime(a), 3.0 / kRate);
    EXPECT_DOUBLE_EQ(*m.voiceTime(b), 0.0);

    m.setPaused(false);
    // a continues at frame 3, b starts at frame 0.
    EXPECT_THAT(left(m, 3), approx({0.03f, 0.05f, 0.07f}));

    // A source's own pause holds only its voices.
    const VoiceId c = m.play(voice(constant(0.25f, 10), true, 5));
    m.setSourcePaused(5, true);
    EXPECT_THAT(left(m, 1), approx({0.06f + 0.03f}));
    m.setSourcePaused(5, false);
    EXPECT_THAT(left(m, 1), approx({0.07f + 0.04f + 0.25f}));
    EXPECT_TRUE(m.isVoiceActive(c));
}

TEST(Mixer, FullMixerStealsTheOldestOneShotAndNeverAMainClip) {
    LogCapture logs;
    Mixer m(kRate, 3);
    VoiceDesc music = voice(constant(0.1f, 100));
    music.loop = true;
    const VoiceId main = m.play(music);
    const VoiceId first = m.play(voice(constant(0.1f, 100), true));
    const VoiceId second = m.play(voice(constant(0.1f, 100), true));
    const VoiceId third = m.play(voice(constant(0.1f, 100), true));
    EXPECT_NE(third, 0u);
    EXPECT_TRUE(m.isVoiceActive(main));
    EXPECT_FALSE(m.isVoiceActive(first));
    EXPECT_TRUE(m.isVoiceActive(second));
    EXPECT_TRUE(m.isVoiceActive(third));
    const VoiceId fourth = m.play(voice(constant(0.1f, 100), true));
    EXPECT_FALSE(m.isVoiceActive(second));
    EXPECT_TRUE(m.isVoiceActive(fourth));
    EXPECT_EQ(m.activeVoiceCount(), 3);
    EXPECT_TRUE(logs.lines().empty());

    // With only main clips left, a new sound is refused (warned once), nothing is cut.
    Mixer full(kRate, 2);
    const VoiceId x = full.play(music);
    const VoiceId y = full.play(music);
    EXPECT_EQ(full.play(voice(constant(0.1f, 4), true)), 0u);
    EXPECT_EQ(full.play(voice(constant(0.1f, 4))), 0u);
    EXPECT_TRUE(full.isVoiceActive(x));
    EXPECT_TRUE(full.isVoiceActive(y));
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(Mixer, StopSourceCanSpareOneShots) {
    Mixer m(kRate);
    const VoiceId main = m.play(voice(constant(0.1f, 10), false, 3));
    const VoiceId shot = m.play(voice(constant(0.1f, 10), true, 3));
    const VoiceId other = m.play(voice(constant(0.1f, 10), true, 4));
    EXPECT_EQ(m.oneShotCount(3), 1);
    m.stopSource(3, false);
    EXPECT_FALSE(m.isVoiceActive(main));
    EXPECT_TRUE(m.isVoiceActive(shot));
    m.stopSource(3, true);
    EXPECT_FALSE(m.isVoiceActive(shot));
    EXPECT_TRUE(m.isVoiceActive(other));
    EXPECT_EQ(m.oneShotCount(3), 0);
}

/// Mean of the left channel over one rendered block.
float meanLeft(Mixer& m, std::size_t frames) {
    float sum = 0;
    for (float v : left(m, frames)) sum += v;
    return sum / static_cast<float>(frames);
}

TEST(Mixer, MusicDucksUnderALoudEffectAndRecoversSmoothly) {
    // Music is a steady level and the effects alternate sign every frame, so the mean of an
    // even block is the music's part of the mix alone.
    auto alternating = [](float level, std::size_t frames) {
        std::vector<float> s(frames);
        for (std::size_t i = 0; i < frames; ++i) s[i] = i % 2 ? -level : level;
        return clipOf(std::move(s));
    };
    Mixer m(kRate);
    VoiceDesc music = voice(constant(0.3f, kRate));
    music.bus = AudioBus::Music;
    music.loop = true;
    m.play(music);
    constexpr std::size_t kBlock = 80;  // 10 ms
    EXPECT_NEAR(meanLeft(m, kBlock), 0.3f, 1e-5f);

    // A quiet effect (footsteps, a far engine) leaves the music alone.
    m.play(voice(alternating(0.1f, kRate / 2), true));
    for (int i = 0; i < 50; ++i) EXPECT_NEAR(meanLeft(m, kBlock), 0.3f, 1e-5f);

    // A loud one ducks it within a few blocks, without a jump...
    m.play(voice(alternating(0.6f, kRate / 2), true));
    float last = 0.3f, biggestStep = 0;
    for (int i = 0; i < 50; ++i) {  // the effect's half second
        const float now = meanLeft(m, kBlock);
        biggestStep = std::max(biggestStep, std::abs(now - last));
        last = now;
    }
    EXPECT_NEAR(last, 0.3f * Ducking{}.depth, 0.01f);
    EXPECT_LT(biggestStep, 0.1f);
    EXPECT_LT(m.duckGain(), 0.4f);
    // ...and once it has ended the music climbs back, smoothly, to its own level.
    for (int i = 0; i < 40; ++i) {
        const float now = meanLeft(m, kBlock);
        EXPECT_LT(std::abs(now - last), 0.03f) << "block " << i;
        last = now;
    }
    EXPECT_GT(last, 0.3f * Ducking{}.depth + 0.05f);
    for (int i = 0; i < 400; ++i) last = meanLeft(m, kBlock);
    EXPECT_NEAR(last, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(m.duckGain(), 1.0f);
}

TEST(Mixer, MasterVolumeScalesEveryBusAlikeAndBusVolumesOnlyTheirOwn) {
    for (AudioBus bus : {AudioBus::Effects, AudioBus::Music, AudioBus::Ambience}) {
        SCOPED_TRACE(static_cast<int>(bus));
        Mixer m(kRate);
        VoiceDesc d = voice(constant(0.2f, 64));
        d.bus = bus;
        m.play(d);
        VoiceDesc other = voice(constant(0.1f, 64));
        other.bus = bus == AudioBus::Effects ? AudioBus::Music : AudioBus::Effects;
        m.play(other);
        m.setMasterVolume(0.5f);
        EXPECT_THAT(left(m, 1), approx({(0.2f + 0.1f) * 0.5f}));
        m.setBusVolume(bus, 0.25f);
        EXPECT_THAT(left(m, 1), approx({(0.2f * 0.25f + 0.1f) * 0.5f}));
        m.setMasterVolume(0);  // muted: nothing on any bus sounds
        EXPECT_THAT(left(m, 1), approx({0.0f}));
    }
}

TEST(Mixer, PanPlaceGainAndFades) {
    Mixer m(kRate);
    VoiceDesc d = voice(constant(0.5f, kRate), false, 3);
    d.pan = 1;  // hard right: the left side silent
    d.placeGain = 0.5f;
    const VoiceId v = m.play(d);
    std::vector<float> buf(2);
    m.render(buf.data(), 1);
    EXPECT_FLOAT_EQ(buf[0], 0.0f);
    EXPECT_FLOAT_EQ(buf[1], 0.25f);
    m.setVoicePlace(v, 1, 0);
    EXPECT_THAT(left(m, 1), approx({0.5f}));

    // A fade-out of 0.1 s goes down steadily and ends the voice; so in mixer time without output.
    m.fadeOutVoice(v, 0.1f);
    const std::vector<float> out = left(m, kRate / 10 + 1);
    EXPECT_NEAR(out[kRate / 20], 0.25f, 0.01f);
    EXPECT_FALSE(m.isVoiceActive(v));
    const VoiceId w = m.play(d);
    m.fadeOutVoice(w, 0.1f);
    m.advance(kRate / 10 + 1);
    EXPECT_FALSE(m.isVoiceActive(w));

    // A fade-in starts from silence and reaches full gain at its end.
    VoiceDesc in = voice(constant(0.5f, kRate));
    in.fadeIn = 0.1f;
    m.play(in);
    const std::vector<float> rise = left(m, kRate / 10 + 10);
    EXPECT_LT(rise[0], 0.01f);
    EXPECT_NEAR(rise[kRate / 20], 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(rise.back(), 0.5f);
}

TEST(NullAudioBackend, AdvancesByFrameTimeWithoutLosingFractions) {
    Mixer m(48000);
    const VoiceId v = m.play(voice(clipOf(std::vector<float>(48000, 0.0f), 1, 48000)));
    NullAudioBackend backend;
    for (int i = 0; i < 49; ++i) backend.update(m, 0.02f);  // 0.02f is a hair below 1/50 s
    EXPECT_TRUE(m.isVoiceActive(v));
    backend.update(m, 0.02f);
    EXPECT_FALSE(m.isVoiceActive(v));
    EXPECT_EQ(m.mixedFrames(), 48000u);
    backend.update(m, std::nanf(""));
    backend.update(m, -1.0f);
    EXPECT_EQ(m.mixedFrames(), 48000u);
}

TEST(Mixer, GameThreadChangesWhileTheAudioThreadPulls) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the web build has no threads (the browser pulls audio on the main thread)";
#endif
    // Every voice plays the same level, so any rendered sample must be a whole multiple of it
    // no larger than the voice limit allows; a torn voice would break that.
    constexpr float kLevel = 1.0f / 64;
    Mixer m(kRate, 8);
    AudioClipPtr shot = constant(kLevel, 37);
    std::atomic<bool> done{false};
    std::atomic<bool> bad{false};
    std::thread audio([&] {
        std::vector<float> buf(2 * 64);
        while (!done.load()) {
            m.render(buf.data(), 64);
            for (float s : buf) {
                const float n = s / kLevel;
                if (n < -0.001f || n > 8.001f || std::fabs(n - std::round(n)) > 0.001f) bad = true;
            }
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const VoiceId id = m.play(voice(shot, true, static_cast<SourceId>(1 + i % 5)));
        if (i % 3 == 0) m.stopVoice(id);
        if (i % 7 == 0) m.stopSource(static_cast<SourceId>(1 + i % 5), true);
        if (i % 11 == 0) m.setPaused(i % 2 == 0);
        (void)m.isVoiceActive(id);
    }
    done = true;
    audio.join();
    EXPECT_FALSE(bad.load());
    EXPECT_LE(m.activeVoiceCount(), 8);
}

}  // namespace
}  // namespace jb::test
