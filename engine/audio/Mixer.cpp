/*
 * Mixes a fixed set of voice slots into stereo output, or moves them on without producing samples.
 * Game calls start and change voices under one mutex; render then adds each running voice to its
 * bus buffer, lowers the music while effects are loud, and sums the buses with their volumes and
 * the master volume. Advance applies the same position, loop and fade rules without touching
 * samples. A slot with id 0 is free, and a voice that ends, fades out or is stopped is reset to
 * that state. Methods ending in Locked expect the caller to hold the mutex.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace jb {
namespace {

// Clip positions are fixed-point: whole frames in the upper 32 bits, the fraction of a frame in
// the lower 32. Adding steps is therefore exact and gathers no rounding error over a long loop.
constexpr int kFracBits = 32;
constexpr double kFracScale = 1.0 / 4294967296.0;  // 2^-32
// advance() works in slices so that step * frames cannot overflow 64 bits (step is below
// 2^37 for any accepted pair of rates).
constexpr std::size_t kAdvanceSlice = std::size_t{1} << 20;

float unitVolume(float v) {
    // Clamping would let NaN through, and one NaN gain would spoil the whole mix, so non-finite
    // volumes become silence.
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

float unitPan(float p) {
    if (!std::isfinite(p)) return 0;
    return std::clamp(p, -1.0f, 1.0f);
}

std::size_t busIndex(AudioBus bus) {
    const auto i = static_cast<std::size_t>(bus);
    return i < static_cast<std::size_t>(kAudioBusCount) ? i : 0;
}

/// Per-frame step of a fade over seconds at rate (a whole fade in one frame for 0 or less).
float fadeStepFor(float seconds, int rate) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    // For example, 0.5 s at 48000 Hz gives 1/24000 per frame, so a full fade takes 24000 frames.
    return 1.0f / (seconds * static_cast<float>(rate));
}

/// Per-sample coefficient of a one-pole move with time constant seconds.
float smoothing(float seconds, int rate) {
    if (seconds <= 0) return 1;
    // After the given time the value has covered about 63% of the way to its target. For 0.01 s at
    // 48000 Hz the coefficient is 1 - exp(-1/480), about 0.0021.
    return 1.0f - std::exp(-1.0f / (seconds * static_cast<float>(rate)));
}

}  // namespace

Mixer::Mixer(int sampleRate, int maxVoices)
    : sampleRate_(std::clamp(sampleRate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate)),
      voices_(static_cast<std::size_t>(std::clamp(maxVoices, 1, 256))) {}

Mixer::Voice* Mixer::findLocked(VoiceId id) {
    // Free slots carry id 0, so without this check a lookup of 0 would return a free slot as if it
    // were a voice.
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::findLocked(VoiceId id) const {
    return const_cast<Mixer*>(this)->findLocked(id);
}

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
        // With every slot taken, the oldest one-shot gives way, whichever source it belongs to;
        // other voices are never replaced. If the slots hold a loop with id 7 and one-shots 9 and
        // 12, voice 9 is replaced.
        if (slot == nullptr) {
            // Ids grow with start order, so the smallest one-shot id is the oldest one-shot.
            for (Voice& v : voices_)
                if (v.oneShot && (slot == nullptr || v.id < slot->id)) slot = &v;
        }
        if (slot == nullptr) {
            refused = !warnedFull_;
            warnedFull_ = true;
        } else {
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
            v.bus = static_cast<std::size_t>(desc.bus) < static_cast<std::size_t>(kAudioBusCount)
                        ? desc.bus
                        : AudioBus::Effects;
            v.placeGain = unitVolume(desc.placeGain);
            v.pan = unitPan(desc.pan);
            if (std::isfinite(desc.fadeIn) && desc.fadeIn > 0) {
                v.fade = 0;
                v.fadeStep = fadeStepFor(desc.fadeIn, sampleRate_);
            }
            // Clip frames to move per output frame. A 22050 Hz clip in a 44100 Hz mixer gets half
            // of 2^32, so each clip frame lasts two output frames.
            v.step = (static_cast<std::uint64_t>(desc.clip->sampleRate()) << kFracBits) /
                     static_cast<std::uint64_t>(sampleRate_);
            *slot = std::move(v);  // the replaced voice's clip is released here
        }
    }
    // Logged after the lock is released, so the audio thread does not wait for the log.
    if (refused)
        log::warning("Mixer: all " + std::to_string(voices_.size()) +
                     " voices hold non-one-shot sounds; '" + desc.clip->name() +
                     "' not played (further refusals are not logged)");
    return id;
}

void Mixer::stopVoice(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(id)) *v = Voice{};
}

void Mixer::stopSource(SourceId source, bool oneShotsToo) {
    // Source ids start at 1. Returning early for 0 keeps voices that have no owner from being
    // treated as one source.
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

// Switching the loop off does not cut the voice: it plays on to the end of the current pass and is
// freed there.
void Mixer::setVoiceLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(id)) v->loop = loop;
}

void Mixer::setVoicePlace(VoiceId id, float placeGain, float pan) {
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(id)) {
        v->placeGain = unitVolume(placeGain);
        v->pan = unitPan(pan);
    }
}

void Mixer::fadeOutVoice(VoiceId id, float seconds) {
    std::lock_guard lock(mutex_);
    Voice* v = findLocked(id);
    if (v == nullptr) return;
    if (!std::isfinite(seconds) || seconds <= 0) {
        *v = Voice{};
        return;
    }
    // The fade starts from the current level, not from full. A voice still fading in at 0.5 and
    // given 2 seconds is silent after 1. The slot is freed by the render or advance call that
    // reaches zero.
    v->fadeStep = -fadeStepFor(seconds, sampleRate_);
}

void Mixer::setBusVolume(AudioBus bus, float volume) {
    if (!std::isfinite(volume)) {
        log::error("Mixer: bus volume " + std::to_string(volume) + " refused");
        return;
    }
    std::lock_guard lock(mutex_);
    busVolume_[busIndex(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::busVolume(AudioBus bus) const {
    std::lock_guard lock(mutex_);
    return busVolume_[busIndex(bus)];
}

void Mixer::setDucking(const Ducking& d) {
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    Ducking c;
    // Each non-finite setting falls back to the default held by the fresh object, not to the value
    // in use before the call.
    c.threshold = std::max(0.0f, finite(d.threshold, c.threshold));
    c.depth = std::clamp(finite(d.depth, c.depth), 0.0f, 1.0f);
    c.attack = std::clamp(finite(d.attack, c.attack), 0.0f, 10.0f);
    c.release = std::clamp(finite(d.release, c.release), 0.0f, 10.0f);
    c.hold = std::clamp(finite(d.hold, c.hold), 0.0f, 10.0f);
    std::lock_guard lock(mutex_);
    ducking_ = c;
}

float Mixer::duckGain() const {
    std::lock_guard lock(mutex_);
    return duck_;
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

std::vector<VoiceInfo> Mixer::voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    for (const Voice& v : voices_) {
        if (v.id == 0) continue;
        VoiceInfo i;
        i.id = v.id;
        i.clip = v.clip->name();
        i.source = v.source;
        i.bus = v.bus;
        i.loop = v.loop;
        i.oneShot = v.oneShot;
        // The start gain only: a running fade, the bus volume and the master volume are not
        // included.
        i.gain = v.sourceVolume * v.volumeScale * v.placeGain;
        i.pan = v.pan;
        out.push_back(std::move(i));
    }
    return out;
}

void Mixer::mixVoiceLocked(Voice& v, float* out, std::size_t frames) {
    const float* s = v.clip->samples().data();
    const std::size_t channels = static_cast<std::size_t>(v.clip->channels());
    const std::size_t count = v.clip->frameCount();
    const std::uint64_t end = static_cast<std::uint64_t>(count) << kFracBits;
    const float gain = v.sourceVolume * v.volumeScale * v.placeGain;
    // Panning lowers the far side and never raises the near one. Pan 0.5 gives left 0.5 and right
    // 1; the centre leaves both at full gain.
    const float leftGain = gain * std::min(1.0f, 1.0f - v.pan);
    const float rightGain = gain * std::min(1.0f, 1.0f + v.pan);
    bool faded = false;
    for (std::size_t f = 0; f < frames; ++f) {
        if (v.position >= end) {
            if (!v.loop) break;
            // The remainder keeps the overshoot, fraction included, so the loop stays in time. The
            // division needs a clip with at least one frame, which clip creation ensures.
            v.position %= end;
        }
        if (v.fadeStep != 0) {
            v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
            if (v.fade >= 1 && v.fadeStep > 0) v.fadeStep = 0;
            if (v.fade <= 0 && v.fadeStep < 0) {
                faded = true;
                break;
            }
        }
        const float fade = v.fade;
        const std::size_t i = static_cast<std::size_t>(v.position >> kFracBits);
        const float frac =
            static_cast<float>(static_cast<double>(v.position & 0xffffffffu) * kFracScale);
        // Interpolation needs the next frame. At the last one a loop blends towards its first
        // frame, for a smooth seam, while a single pass repeats the last frame instead of reading
        // past the samples.
        const std::size_t j = i + 1 < count ? i + 1 : (v.loop ? 0 : i);
        const float* a = s + i * channels;
        const float* b = s + j * channels;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
        out[2 * f] += left * leftGain * fade;
        out[2 * f + 1] += right * rightGain * fade;
        v.position += v.step;
    }
    // The slot is reset only after the loop, because the sample pointer reads from the clip that
    // the voice keeps alive. A voice that has just reached its end is freed here too, so it stops
    // counting as active at once.
    if (faded) {
        v = Voice{};
    } else if (v.position >= end) {
        if (v.loop)
            v.position %= end;
        else
            v = Voice{};
    }
}

void Mixer::advanceVoiceLocked(Voice& v, std::size_t frames) {
    if (v.fadeStep != 0) {
        // Takes all the frames in one step; the clamp absorbs any overshoot, so a fade shorter
        // than the call simply completes.
        v.fade = std::clamp(v.fade + v.fadeStep * static_cast<float>(frames), 0.0f, 1.0f);
        if (v.fade >= 1 && v.fadeStep > 0) v.fadeStep = 0;
        if (v.fade <= 0 && v.fadeStep < 0) {
            v = Voice{};
            return;
        }
    }
    const std::uint64_t end = static_cast<std::uint64_t>(v.clip->frameCount()) << kFracBits;
    while (frames > 0 && v.id != 0) {
        const std::size_t slice = std::min(frames, kAdvanceSlice);
        frames -= slice;
        // Each pass starts below the clip's end, at most 2^56 for the longest clip, and adds less
        // than 2^57, so the sum fits in 64 bits.
        v.position += v.step * slice;
        if (v.position >= end) {
            if (v.loop)
                v.position %= end;
            else
                v = Voice{};
        }
    }
}

// Needs all voices already mixed into the bus buffers, since it measures the finished effects bus.
// The peak is taken over the whole block, so the music starts to drop at the block's first frame,
// even if the loud sample comes later.
void Mixer::duckMusicLocked(std::size_t frames) {
    const float* fx = busBuffer_[busIndex(AudioBus::Effects)].data();
    float* music = busBuffer_[busIndex(AudioBus::Music)].data();
    const float fxVolume = busVolume_[busIndex(AudioBus::Effects)];
    float peak = 0;
    for (std::size_t i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(fx[i]));
    // The effects volume counts, so effects turned down to nothing do not lower the music.
    peak *= fxVolume;
    if (peak > ducking_.threshold)
        duckHoldFrames_ = static_cast<std::uint64_t>(ducking_.hold * sampleRate_) + frames;
    const bool loud = duckHoldFrames_ > 0;
    duckHoldFrames_ -= std::min<std::uint64_t>(duckHoldFrames_, frames);
    const float target = loud ? ducking_.depth : 1.0f;
    // The attack time applies while the gain falls and the release time while it rises.
    const float coef = smoothing(target < duck_ ? ducking_.attack : ducking_.release, sampleRate_);
    for (std::size_t f = 0; f < frames; ++f) {
        duck_ += (target - duck_) * coef;
        music[2 * f] *= duck_;
        music[2 * f + 1] *= duck_;
    }
    // The exponential approach only creeps towards 1, so the last stretch is closed in one step
    // and the music returns to exactly full level.
    if (!loud && duck_ > 0.9999f) duck_ = 1;
}

void Mixer::render(float* out, std::size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    for (std::vector<float>& b : busBuffer_) {
        // The buffers grow to the largest block requested and are then reused, so steady block
        // sizes allocate nothing after the first call.
        if (b.size() < 2 * frames) b.resize(2 * frames);
        std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(2 * frames), 0.0f);
    }
    for (Voice& v : voices_) {
        // Held voices are skipped entirely, which freezes their fade along with their position.
        if (v.id == 0 || holdsLocked(v)) continue;
        mixVoiceLocked(v, busBuffer_[busIndex(v.bus)].data(), frames);
    }
    duckMusicLocked(frames);
    for (std::size_t b = 0; b < static_cast<std::size_t>(kAudioBusCount); ++b) {
        const float g = busVolume_[b] * master_;
        const float* in = busBuffer_[b].data();
        for (std::size_t i = 0; i < 2 * frames; ++i) out[i] += in[i] * g;
    }
    // Several voices can add up to more than full scale; the limit applies to the final sum, after
    // the bus and master volumes.
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    mixedFrames_ += frames;
}

// Bus buffers and the ducking gain are left alone, since no effects level is measured here. The
// frame counter moves on even when every voice is held.
void Mixer::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == 0 || holdsLocked(v)) continue;
        advanceVoiceLocked(v, frames);
    }
    mixedFrames_ += frames;
}

}  // namespace jb
