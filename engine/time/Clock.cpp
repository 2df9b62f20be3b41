#include "engine/time/Clock.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace jb {

int Clock::beginFrame(float unscaledDt) {
    if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
    unscaledDt = std::min(unscaledDt, maxDeltaTime_);
    ++frameCount_;
    unscaledDeltaTime_ = unscaledDt;
    deltaTime_ = unscaledDt * timeScale_;
    unscaledTime_ += unscaledDt;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
    // A tiny tolerance keeps a run of 0.02 s frames from skipping a step to rounding.
    constexpr double kEps = 1e-9;
    int steps = 0;
    while (accumulator_ + kEps >= kFixedDeltaTime * (steps + 1)) ++steps;
    accumulator_ -= kFixedDeltaTime * steps;
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

void Clock::beginPhysicsStep() {
    inPhysicsStep_ = true;
    fixedTime_ += kFixedDeltaTime;
    ++physicsSteps_;
}

void Clock::endPhysicsStep() {
    inPhysicsStep_ = false;
}

void Clock::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        log::warning("Time scale refused: " + std::to_string(scale));
        return;
    }
    timeScale_ = scale;
}

void Clock::setMaxDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) maxDeltaTime_ = seconds;
}

}  // namespace jb
