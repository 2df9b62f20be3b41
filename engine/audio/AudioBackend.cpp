#include "engine/audio/AudioBackend.h"

#include <cmath>

#include "engine/audio/Mixer.h"

namespace jb {

void NullAudioBackend::update(Mixer& mixer, float unscaledDt) {
    if (!std::isfinite(unscaledDt) || unscaledDt <= 0) return;
    owed_ += static_cast<double>(unscaledDt) * mixer.sampleRate();
    // Rounding (not truncating) keeps a float frame duration such as 0.02f, slightly below
    // 1/50 s, from losing a frame every step.
    const double whole = std::round(owed_);
    if (whole <= 0) return;
    owed_ -= whole;
    mixer.advance(static_cast<std::size_t>(whole));
}

}  // namespace jb
