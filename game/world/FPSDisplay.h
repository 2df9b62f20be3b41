#pragma once
// FPSDisplay: an on-screen frame-time read-out. It keeps an exponential average of the real
// frame time (ignoring the time scale) and draws "{ms} ms ({fps} fps)" at the top left, in dark
// blue, 2% of the screen height high.

#include <string>

#include "engine/scene/Engine.h"

namespace jb::game {

class FPSDisplay : public Behaviour {
public:
    /// Smoothed real frame time in seconds.
    float deltaTime = 0;

    void onFrame() override;
    void onGui() override;

    /// The read-out for a smoothed frame time: milliseconds with one decimal, whole fps.
    static std::string readout(float deltaTime);
    /// Label height (and font size) in pixels for a screen height: (2 x height) / 100.
    static int labelHeight(int screenHeight) { return (2 * screenHeight) / 100; }

    static void describe(TypeBuilder<FPSDisplay>& t) {
        t.name("FPSDisplay").field("deltaTime", &FPSDisplay::deltaTime);
    }
};

}  // namespace jb::game
