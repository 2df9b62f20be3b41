/*
 * Keeps a fixed table of voices behind one mutex and turns it into stereo samples or plain clock
 * movement. play() fills a slot, the control calls find slots by voice or source id, and render()
 * and advance() move the voices by the same fixed-point step, so both agree on when a clip ends. A
 * slot with id 0 is free, and a sound ends when its slot is overwritten with a default Voice.
 * Methods ending in Locked take no lock themselves; the caller must hold the mutex.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace jb {
namespace {

// Positions keep whole clip frames in the upper 32 bits and the fraction in the lower 32, so frame
// 1.5 is stored as 0x180000000.
constexpr int kFracBits = 32;
constexpr double kFracScale = 1.0 / 4294967296.0;  // 2^-32
// advance() works in slices so that step * frames cannot overflow 64 bits (step is below
// 2^37 for any accepted pair of rates).
constexpr std::size_t kAdvanceSlice = std::size_t{1} << 20;

float unitVolume(float v) {
    // Tested before the clamp because std::clamp would let a NaN through, and it would then spread
    // into the mixed output.
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Mixer::Mixer(int sampleRate, int maxVoices)
    : sampleRate_(std::clamp(sampleRate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate)),
      voices_(static_cast<std::size_t>(std::clamp(maxVoices, 1, 256))) {}

Mixer::Voice* Mixer::findLocked(VoiceId id) {
    // Free slots carry id 0, so without this test a search for "no voice" would return one of
    // them.
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::findLocked(VoiceId id) const {
    return const_cast<Mixer*>(this)->findLocked(id);
}

// Takes the first free slot, otherwise the oldest one-shot. The volumes are cleaned here, once, so
// the mixing loop can multiply them unchecked.
VoiceId Mixer::play(const VoiceDesc& desc) {
    if (!desc.clip) return 0;
    bool refused = false;
    VoiceId id = 0;
    {
        std::lock_guard lock(mutex_);
        Voice* slot = nullptr;
        for (Voice& v : voices_)
            if (v.id == 0) {
                slot = &v;
                break;
            }
        if (slot == nullptr) {
            // Ids grow with start order, so the smallest one-shot id is the oldest one-shot.
            for (Voice& v : voices_)
                if (v.oneShot && (slot == nullptr || v.id < slot->id)) slot = &v;
        }
        if (slot == nullptr) {
            refused = !warnedFull_;
            warnedFull_ = true;
        } else {
            // A fresh Voice is filled and moved in whole, so nothing of a replaced sound, such as
            // its position or pause flag, carries over.
            Voice v;
            v.id = id = nextId_++;
            v.clip = desc.clip;
            v.source = desc.source;
            v.sourceVolume = unitVolume(desc.sourceVolume);
            v.volumeScale = unitVolume(desc.volumeScale);
            v.loop = desc.loop;
            v.oneShot = desc.oneShot;
            v.ignorePause = desc.ignorePause;
            v.sourcePaused = desc.sourcePaused;
            // Clip frames per output frame: a 24000 Hz clip in a 48000 Hz mixer gets 0.5, stored
            // as 2^31. The shift comes before the division to keep the fraction.
            v.step = (static_cast<std::uint64_t>(desc.clip->sampleRate()) << kFracBits) /
                     static_cast<std::uint64_t>(sampleRate_);
            *slot = std::move(v);  // the replaced voice's clip is released here
        }
    }
    // Logged after the lock is released, so that a render() on the audio thread does not wait for
    // string building and log output.
    if (refused)
        log::warning("Mixer: all " + std::to_string(voices_.size()) +
                     " voices hold non-one-shot sounds; '" + desc.clip->name() +
                     "' not played (further refusals are not logged)");
    return id;
}

void Mixer::stopVoice(VoiceId id) {
    std::lock_guard lock(mutex_);
    // Overwriting the slot frees it and drops its reference to the clip. An id that has ended is
    // no longer found, so nothing happens.
    if (Voice* v = findLocked(id)) *v = Voice{};
}

void Mixer::stopSource(SourceId source, bool oneShotsToo) {
    // Voices without an owner carry source 0; without this test the call would end all of them
    // together.
    if (source == 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source && (oneShotsToo || !v.oneShot)) v = Voice{};
}

void Mixer::stopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) v = Voice{};
}

void Mixer::setSourcePaused(SourceId source, bool paused) {
    if (source == 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source) v.sourcePaused = paused;
}

void Mixer::setSourceVolume(SourceId source, float volume) {
    if (source == 0) return;
    const float vol = unitVolume(volume);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source) v.sourceVolume = vol;
}

void Mixer::setVoiceLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(id)) v->loop = loop;
}

void Mixer::setMasterVolume(float volume) {
    if (!std::isfinite(volume)) {
        log::error("Mixer: master volume " + std::to_string(volume) + " refused");
        return;
    }
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

bool Mixer::isVoiceActive(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return findLocked(id) != nullptr;
}

std::optional<double> Mixer::voiceTime(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = findLocked(id);
    if (v == nullptr) return std::nullopt;
    // Position counts clip frames, so it is divided by the clip's rate and not the mixer's: frame
    // 36000 of a 24000 Hz clip is at 1.5 seconds.
    const double frames = static_cast<double>(v->position >> kFracBits) +
                          static_cast<double>(v->position & 0xffffffffu) * kFracScale;
    return frames / v->clip->sampleRate();
}

int Mixer::oneShotCount(SourceId source) const {
    if (source == 0) return 0;
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_)
        if (v.id != 0 && v.oneShot && v.source == source) ++n;
    return n;
}

int Mixer::activeVoiceCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_)
        if (v.id != 0) ++n;
    return n;
}

std::uint64_t Mixer::mixedFrames() const {
    std::lock_guard lock(mutex_);
    return mixedFrames_;
}

// Adds one voice into out, which must already hold zeros or earlier voices, reading between clip
// frames by linear interpolation. The voice may be ended on return, so callers must not use its
// clip afterwards.
void Mixer::mixVoiceLocked(Voice& v, float* out, std::size_t frames, float gain) {
    const float* s = v.clip->samples().data();
    const std::size_t channels = static_cast<std::size_t>(v.clip->channels());
    const std::size_t count = v.clip->frameCount();
    const std::uint64_t end = static_cast<std::uint64_t>(count) << kFracBits;
    for (std::size_t f = 0; f < frames; ++f) {
        if (v.position >= end) {
            if (!v.loop) break;
            // The remainder keeps the fraction by which the step passed the end, so loops do not
            // drift. With 4 clip frames and a step of 1.5, the positions run 0, 1.5, 3, then 4.5
            // becomes 0.5.
            v.position %= end;
        }
        const std::size_t i = static_cast<std::size_t>(v.position >> kFracBits);
        const float frac =
            static_cast<float>(static_cast<double>(v.position & 0xffffffffu) * kFracScale);
        // The last frame blends towards the first when looping, for a joined seam. Otherwise it
        // blends with itself, which avoids reading past the samples.
        const std::size_t j = i + 1 < count ? i + 1 : (v.loop ? 0 : i);
        const float* a = s + i * channels;
        const float* b = s + j * channels;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
        out[2 * f] += left * gain;
        out[2 * f + 1] += right * gain;
        v.position += v.step;
    }
    // The last step of the block can land on the end. Settling that here, not in the next block,
    // makes a finished voice inactive at once, as in advanceVoiceLocked().
    if (v.position >= end) {
        if (v.loop)
            v.position %= end;
        else
            v = Voice{};
    }
}

void Mixer::advanceVoiceLocked(Voice& v, std::size_t frames) {
    // Computed once before the loop, because ending the voice resets its clip pointer. The id test
    // in the loop condition stops further slices for the same reason.
    const std::uint64_t end = static_cast<std::uint64_t>(v.clip->frameCount()) << kFracBits;
    while (frames > 0 && v.id != 0) {
        const std::size_t slice = std::min(frames, kAdvanceSlice);
        frames -= slice;
        v.position += v.step * slice;
        if (v.position >= end) {
            if (v.loop)
                v.position %= end;
            else
                v = Voice{};
        }
    }
}

void Mixer::render(float* out, std::size_t frames) {
    // Cleared before locking, since the buffer belongs to the caller and needs no protection. Held
    // or missing voices thus leave silence.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == 0 || holdsLocked(v)) continue;
        mixVoiceLocked(v, out, frames, v.sourceVolume * v.volumeScale * master_);
    }
    // Clamped only after all voices are summed: 0.8 and 0.7 give 1.5 and come out as 1, while 0.8,
    // 0.7 and -0.6 give 0.9 and stay intact.
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    mixedFrames_ += frames;
}

void Mixer::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == 0 || holdsLocked(v)) continue;
        advanceVoiceLocked(v, frames);
    }
    // Counts even when no voice plays or all are held, so this clock goes on through a pause while
    // voice positions stand still.
    mixedFrames_ += frames;
}

}  // namespace jb
