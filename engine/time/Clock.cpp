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
    // The remainder kept from earlier frames is below one step, so a frame of at most maxSteps_
    // steps of scaled time owes at most maxSteps_ steps.
    const float maxScaled = kFixedDeltaTime * static_cast<float>(maxSteps_);
    const bool cut = deltaTime_ > maxScaled;
    if (cut) {
        ++cutFrames_;
        if (!lastFrameCut_)
            log::warning("Clock: frame of " + std::to_string(deltaTime_) +
                         " s of game time cut to " + std::to_string(maxScaled) + " s (time scale " +
                         std::to_string(timeScale_) + "); physics steps over " +
                         std::to_string(maxSteps_) + " per frame are dropped");
        deltaTime_ = maxScaled;
    }
    lastFrameCut_ = cut;
    unscaledTime_ += unscaledDt;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
    // A tiny tolerance keeps a run of 0.02 s frames from skipping a step to rounding.
    constexpr double kEps = 1e-9;
    int steps = 0;
    while (steps < maxSteps_ && accumulator_ + kEps >= kFixedDeltaTime * (steps + 1)) ++steps;
    accumulator_ -= kFixedDeltaTime * steps;
    if (accumulator_ < 0) accumulator_ = 0;
    if (accumulator_ >= kFixedDeltaTime) accumulator_ = 0;  // rounding at the cap: drop the rest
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

void Clock::setMaxPhysicsStepsPerFrame(int steps) {
    if (steps < 1) {
        log::warning("Physics step cap refused: " + std::to_string(steps));
        return;
    }
    maxSteps_ = steps;
}

void Clock::setMaxDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) maxDeltaTime_ = seconds;
}

}  // namespace jb
