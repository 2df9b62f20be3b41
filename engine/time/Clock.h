#pragma once
// The game clock: scaled and unscaled frame time, the time scale and the fixed physics step.
//
// A frame counts at most maxPhysicsStepsPerFrame() fixed steps of scaled time. When a time
// scale asks for more (a huge scale, or a long frame at a high scale) the frame's scaled
// duration is cut to that many steps: game time, physics and timers slow down together instead
// of one frame running for seconds, and a warning is logged on the first frame of each run of
// cut frames.

#include <cstdint>

namespace jb {

/// Which clock a wait or a delayed call counts on.
enum class ClockKind { Scaled, Unscaled };

class Clock {
public:
    /// Length of one physics step in seconds (fixed).
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Default of maxPhysicsStepsPerFrame(): one second of game time per frame.
    static constexpr int kDefaultMaxPhysicsSteps = 50;

    /// Starts a frame that lasted unscaledDt real seconds (clamped to 0..maxDeltaTime(); not
    /// finite counts as 0); returns how many physics steps the scaled clock owes this frame,
    /// at most maxPhysicsStepsPerFrame().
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

    /// Most physics steps one frame runs; scaled time beyond them is dropped (see above).
    int maxPhysicsStepsPerFrame() const { return maxSteps_; }
    /// Values below 1 are refused with a warning.
    void setMaxPhysicsStepsPerFrame(int steps);
    /// Frames whose scaled duration was cut so far.
    std::int64_t cutFrameCount() const { return cutFrames_; }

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
    std::int64_t cutFrames_ = 0;
    int maxSteps_ = kDefaultMaxPhysicsSteps;
    bool inPhysicsStep_ = false;
    bool lastFrameCut_ = false;
};

}  // namespace jb
