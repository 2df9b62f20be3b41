#pragma once
// White-screen fader: invisible when the scene starts; FadeIn and FadeOut cross-fade over 3 s of
// real time (the time scale does not slow them).

#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"

namespace jb::game {

class FadeInFadeOut : public Behaviour {
public:
    /// Full-screen white image.
    Ref<Image> whiteScreen;

    void onStart() override;
    /// Fades the alpha towards 3.0 (shows opaque from 1 on).
    void FadeIn();
    /// Fades the alpha towards 0.
    void FadeOut();

    static void describe(TypeBuilder<FadeInFadeOut>& t) {
        t.name("FadeInFadeOut")
            .field("whiteScreen", &FadeInFadeOut::whiteScreen)
            .op("FadeIn", &FadeInFadeOut::FadeIn)
            .op("FadeOut", &FadeInFadeOut::FadeOut);
    }
};

}  // namespace jb::game
