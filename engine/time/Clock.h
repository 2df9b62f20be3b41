#pragma once
// The game clock: scaled and unscaled frame time, the time scale and the fixed physics step.

#include <cstdint>

namespace jb {

/// Which clock a wait or a delayed call counts on.
enum class ClockKind { Scaled, Unscaled };

class Clock {
public:
    /// Length of one physics step in seconds (fixed).
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Starts a frame that lasted unscaledDt real seconds (clamped to 0..maxDeltaTime());
    /// returns how many physics steps the scaled clock owes this frame.
    int beginFrame(float unscaledDt);
    /// Marks the start and end of one physics step; during it deltaTime() is the fixed step.
    void beginPhysicsStep();
    void endPhysicsStep();

    /// Scaled duration of the current frame (the fixed step inside a physics step).
    float deltaTime() const { return inPhysicsStep_ ? kFixedDeltaTime : deltaTime_; }
    /// Real duration of the current frame.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Scaled seconds since the engine started (at the start of the current frame).
    double time() const { return time_; }
    /// Real seconds since the engine started.
    double unscaledTime() const { return unscaledTime_; }
    /// Scaled time of the current or last physics step.
    double fixedTime() const { return fixedTime_; }
    /// Frames started so far.
    std::int64_t frameCount() const { return frameCount_; }
    /// Physics steps run so far.
    std::int64_t physicsStepCount() const { return physicsSteps_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    /// Global time scale: 1 is real time, 0 stops scaled time. Negative and non-finite values
    /// are refused (the scale is left unchanged).
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);

    /// Upper bound of one frame's real duration; a longer frame (a stall) is cut to it.
    float maxDeltaTime() const { return maxDeltaTime_; }
    void setMaxDeltaTime(float seconds);

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    float timeScale_ = 1;
    float maxDeltaTime_ = 1.0f / 3.0f;
    std::int64_t frameCount_ = 0;
    std::int64_t physicsSteps_ = 0;
    bool inPhysicsStep_ = false;
};

}  // namespace jb
