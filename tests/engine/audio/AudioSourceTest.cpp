// AudioSource inside a running engine: what "is playing" means, one-shots, pause, the source's
// lifetime, and the scene-facing type table.

#include <gtest/gtest.h>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb::test {
namespace {

constexpr int kRate = 8000;

void addClip(AudioClipLibrary& lib, const std::string& name, float seconds, float level) {
    auto clip = AudioClip::fromFloat(
        name, 1, kRate, std::vector<float>(static_cast<std::size_t>(seconds * kRate), level));
    ASSERT_TRUE(clip);
    lib.add(std::move(*clip));
}

// Frames here stay at or below 0.25 s: the engine clock cuts longer frames to 1/3 s (a stall),
// and audio follows the frame time the clock reports.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : audio(AudioSystem::install(engine, {kRate, 32})) {
        addClip(audio.clips(), "beep", 1.0f, 0.5f);
        addClip(audio.clips(), "click", 0.25f, 0.4f);
    }

    /// A source on a fresh active object, its fields set before it first runs.
    AudioSource& source(const std::string& clip = "beep", bool playOnStart = false,
                        const std::string& name = "speaker") {
        GameObject& o = engine.createObject(name);
        o.setActive(false);
        AudioSource& s = o.addComponent<AudioSource>();
        s.clip = clip;
        s.playOnStart = playOnStart;
        o.setActive(true);
        return s;
    }
    /// One rendered frame's left channel (with the backend removed, nothing else moves time).
    float renderOne() {
        float buf[2];
        audio.mixer().render(buf, 1);
        return buf[0];
    }

    Engine engine;
    AudioSystem& audio;
};

TEST_F(AudioSourceTest, IsPlayingLastsTheClipLengthInRealFrameTime) {
    AudioSource& s = source();
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(s.isClipPlaying());
    engine.clock().setTimeScale(0);  // audio follows real time, not the scaled clock
    for (int i = 0; i < 3; ++i) engine.tick(0.25f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.75);
    engine.tick(0.25f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isClipPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.0);
}

TEST_F(AudioSourceTest, OneShotsCountAsPlayingButLeaveTheMainClipAlone) {
    AudioSource& s = source();
    s.playOneShot("click", 0.7f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(s.isClipPlaying());
    engine.tick(0.25f);
    EXPECT_FALSE(s.isPlaying());

    s.play();
    engine.tick(0.25f);
    engine.tick(0.25f);
    s.playOneShot("click", 0.7f);
    EXPECT_TRUE(s.isClipPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.5);  // the one-shot did not restart the main clip
    engine.tick(0.25f);               // the click ends, the main clip goes on
    EXPECT_TRUE(s.isClipPlaying());
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 1);
    engine.tick(0.25f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, AGuardedSoundNeverStacks) {
    // The game's pattern: every frame, "if the source is not playing, play the sound once".
    AudioSource& s = source();
    int starts = 0;
    for (int frame = 0; frame < 60; ++frame) {
        if (!s.isPlaying()) {
            s.playOneShot("beep", 0.6f);
            ++starts;
        }
        EXPECT_EQ(audio.mixer().activeVoiceCount(), 1) << "frame " << frame;
        engine.tick(0.02f);
    }
    EXPECT_EQ(starts, 2);  // a 1 s clip over 1.2 s of 0.02 s frames
}

TEST_F(AudioSourceTest, ClicksOverlapAndScaleBySourceAndMasterVolume) {
    audio.setBackend(nullptr);
    AudioSource& s = source();
    s.volume = 0.5f;
    audio.setMasterVolume(0.8f);
    s.playOneShot("click", 0.7f);
    s.playOneShot("click", 0.7f);  // a click during a click plays both
    EXPECT_FLOAT_EQ(renderOne(), 2 * 0.4f * 0.7f * 0.5f * 0.8f);

    s.volume = 1.0f;  // reaches the playing clicks at the end of the frame
    engine.tick(0.0f);
    EXPECT_FLOAT_EQ(renderOne(), 2 * 0.4f * 0.7f * 0.8f);
}

TEST_F(AudioSourceTest, LoopChangesReachThePlayingClip) {
    AudioSource& s = source();
    s.play();
    s.loop = true;
    for (int i = 0; i < 5; ++i) engine.tick(0.25f);
    EXPECT_TRUE(s.isClipPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.25);
}

TEST_F(AudioSourceTest, SourcePauseAndGlobalPauseHoldAndResume) {
    AudioSource& s = source();
    s.play();
    s.playOneShot("click");
    engine.tick(0.1f);

    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    engine.tick(0.5f);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.1, 1e-9);

    audio.setPaused(true);
    engine.tick(0.5f);
    EXPECT_TRUE(s.isPlaying());  // held, not ended
    EXPECT_NEAR(s.time(), 0.1, 1e-9);
    audio.setPaused(false);
    engine.tick(0.2f);
    EXPECT_NEAR(s.time(), 0.3, 1e-9);
    EXPECT_EQ(audio.mixer().oneShotCount(1), 0);  // the click (0.25 s) ended at 0.35 s

    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, IgnoreListenerPauseKeepsPauseScreenSoundsGoing) {
    AudioSource& world = source("beep", false, "world");
    AudioSource& ui = source("beep", false, "ui");
    ui.ignoreListenerPause = true;
    audio.setPaused(true);
    world.play();
    ui.play();
    engine.tick(0.25f);
    engine.tick(0.25f);
    EXPECT_DOUBLE_EQ(world.time(), 0.0);
    EXPECT_DOUBLE_EQ(ui.time(), 0.5);
}

TEST_F(AudioSourceTest, DeactivationEndsSoundsAndReactivationPlaysOnStartAgain) {
    AudioSource& s = source("beep", true);
    EXPECT_TRUE(s.isClipPlaying());
    s.playOneShot("click");
    engine.tick(0.5f);

    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
    s.gameObject().setActive(true);
    EXPECT_TRUE(s.isClipPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.0);

    s.setEnabled(false);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
    s.setEnabled(true);
    s.playOneShot("click");
    engine.remove(s.gameObject());
    engine.flushRemovals();
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, BadRequestsWarnOnceAndPlayNothing) {
    LogCapture logs;
    AudioSource& missing = source("nope");
    missing.play();
    missing.play();
    missing.playOneShot("nope");
    EXPECT_FALSE(missing.isPlaying());
    EXPECT_EQ(logs.count("AudioClipLibrary: no clip named 'nope'; it plays nothing"), 1);

    AudioSource& empty = source("", true, "empty");  // play on start with no clip: silent
    EXPECT_EQ(logs.lines().size(), 1u);
    empty.play();
    empty.play();
    EXPECT_EQ(logs.count("AudioSource on 'empty': play() with no clip set"), 1);

    AudioSource& off = source("beep", false, "off");
    off.setEnabled(false);
    off.play();
    off.playOneShot("click");
    EXPECT_FALSE(off.isPlaying());
    EXPECT_EQ(
        logs.count("AudioSource on 'off': cannot play while the source is inactive or disabled"),
        1);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);

    Engine silent;
    GameObject& o = silent.createObject("lonely");
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip = "beep";
    s.play();
    s.playOneShot("beep");
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(logs.count("AudioSource on 'lonely': the engine has no audio system; nothing plays"),
              1);
}

TEST_F(AudioSourceTest, ACopyTakesTheFieldsButNotTheSounds) {
    AudioSource& original = source();
    original.volume = 0.3f;
    original.loop = true;
    original.playOneShot("click");
    GameObject& copy = engine.instantiate(original.gameObject(), Vec3(0), Quat(1, 0, 0, 0));
    AudioSource* c = copy.getComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, "beep");
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_TRUE(c->loop);
    EXPECT_FALSE(c->isPlaying());
    c->play();
    original.stop();
    EXPECT_TRUE(c->isClipPlaying());
}

TEST_F(AudioSourceTest, SceneFilesSeeTheFieldsAndOperations) {
    registerAudioComponents();
    const TypeInfo* type = findComponentType("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"clip", "volume", "loop", "playOnStart", "spatialBlend", "ignoreListenerPause"})
        EXPECT_NE(type->findField(field), nullptr) << field;
    AudioSource& s = source();
    EXPECT_TRUE(type->invoke(s, "PlayOneShot", std::string("click")));
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(type->invoke(s, "Stop"));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(type->invoke(s, "Play"));
    EXPECT_TRUE(s.isClipPlaying());
}

}  // namespace
}  // namespace jb::test
