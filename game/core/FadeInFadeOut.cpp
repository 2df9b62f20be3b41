/*
 * Hides the white image at start with a zero-length cross-fade, then fades it on request; an unset
 * whiteScreen makes each call do nothing.
 */
#include "game/core/FadeInFadeOut.h"

namespace jb::game {

namespace {
constexpr float kFadeSeconds = 3.0f;
}

void FadeInFadeOut::onStart() {
    if (Image* img = whiteScreen.get()) img->crossFadeAlpha(0.0f, 0.0f, true);
}

void FadeInFadeOut::FadeIn() {
    if (Image* img = whiteScreen.get()) img->crossFadeAlpha(3.0f, kFadeSeconds, true);
}

void FadeInFadeOut::FadeOut() {
    if (Image* img = whiteScreen.get()) img->crossFadeAlpha(0.0f, kFadeSeconds, true);
}

}  // namespace jb::game
