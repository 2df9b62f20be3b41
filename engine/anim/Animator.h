#pragma once
// The Animator component: runs an animation controller (AnimController.h) on its object.
//
// Contracts:
// - Timing. The animation system advances every running animator once per frame at the end of
//   the frame (System::endFrame, after onLateFrame) by the scaled frame time times `speed`
//   (the unscaled time when `unscaledTime` is set). Parameters set during frame N (in onFrame,
//   routines, delayed calls, onLateFrame) are seen by the update of frame N; state queries in
//   frame N + 1 see its result.
// - Transitions are tested at the start of each update and again whenever an exit-time point
//   is reached inside the frame's time, so a long frame may pass through several states. At
//   most one transition starts per instant: after a switch, time must advance before the next.
// - The current state is the source of a running cross-fade until it ends (isInTransition,
//   nextStateName report the destination).
// - Events fire in time order, once per crossing of their clip time, through every loop a
//   frame passes. An event whose call deactivates, disables or removes the animator's object,
//   or restarts the animator (play, setController), ends that frame's update of it.
// - Unknown parameter names log a warning once per animator and name and change nothing.
// - Re-enabling an animator resets its parameters and states to the controller's defaults
//   unless keepStateOnDisable is set (the first enable keeps parameters set before it).

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

/// What a layer shows in the current frame; the renderer drives procedural limb, jaw and tail
/// motion from it.
struct AnimPose {
    std::string state;  ///< current state ("" without a controller)
    float normalizedTime =
        0;               ///< clip seconds played / clip length; counts loops (2.5 = mid third loop)
    float clipTime = 0;  ///< seconds into the clip: wrapped for loops, held at the end otherwise
    float speed = 0;     ///< clip seconds per game second (state speed x animator speed)
    std::string nextState;  ///< destination of a running cross-fade, or ""
    float nextNormalizedTime = 0;
    float nextClipTime = 0;
    float blend = 0;  ///< cross-fade progress 0..1 (0 when none)
};

class Animator : public Component {
public:
    // --- Scene fields ---------------------------------------------------------------------

    /// Controller name or path (see AnimControllerLibrary::resolvePath); empty: inert.
    std::string controller;
    /// Playback-rate multiplier for every layer (>= 0).
    float speed = 1;
    /// Advance on the unscaled clock (animations that keep playing while the game is paused).
    bool unscaledTime = false;
    /// Keep parameters and states when the object is deactivated and activated again.
    bool keepStateOnDisable = false;

    Animator() = default;
    /// Copies the scene fields only; the copy binds its controller afresh.
    Animator(const Animator& other);

    // --- Parameters -----------------------------------------------------------------------

    /// Sets a boolean parameter; an unknown name warns once and does nothing.
    void setBool(std::string_view name, bool value);
    /// Reads a boolean parameter; an unknown name warns once and reads false.
    bool getBool(std::string_view name);
    bool hasParameter(std::string_view name);

    // --- States ---------------------------------------------------------------------------

    int layerCount() const;
    /// Name of the current state of a layer ("" without a controller or for a bad layer).
    const std::string& currentStateName(int layer = 0) const;
    /// True when the layer's current state has this name.
    bool isInState(int layer, std::string_view name) const;
    /// True while the layer cross-fades to another state.
    bool isInTransition(int layer = 0) const;
    /// Destination of the layer's running cross-fade, or "".
    const std::string& nextStateName(int layer = 0) const;
    /// Current state's clip seconds played / clip length (counts loops).
    float normalizedTime(int layer = 0) const;
    /// The layer's pose record for this frame.
    AnimPose pose(int layer = 0) const;
    /// Updates run so far (the renderer can tell a fresh pose from a stale one).
    std::uint64_t updateCount() const { return updates_; }

    /// Jumps a layer to a state at time 0, ending any cross-fade; unknown names warn.
    void play(std::string_view state, int layer = 0);
    /// Bindable form of play on layer 0.
    void Play(const std::string& state) { play(state, 0); }
    /// Switches to another controller (name or path) and restarts from its defaults.
    void setController(std::string nameOrPath);
    /// The bound controller, or null (none set, or it failed to load).
    const AnimController* controllerData() const { return ctrl_.get(); }

    /// Advances by dt seconds (the animation system calls this once per frame).
    void update(float dt);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    struct LayerRun {
        int state = 0;
        double time = 0;    // clip seconds played in the current state
        bool fresh = true;  // entered and not advanced: events at time 0 are still due
        int next = -1;      // cross-fade destination
        double nextTime = 0;
        bool nextFresh = true;
        double fadeElapsed = 0;
        double fadeDuration = 0;
    };

    void bind();
    void resetToDefaults();
    const LayerRun* run(int layer) const;
    bool conditionsHold(const AnimTransition& t) const;
    bool exitReached(const AnimTransition& t, const AnimState& st, double time) const;
    const AnimTransition* pickTransition(const AnimLayer& layer, const LayerRun& r,
                                         bool exitTimeOnly) const;
    void begin(LayerRun& r, const AnimTransition& t);
    /// Seconds of update time until the next exit point of an enabled exit-time transition;
    /// sets clipTimeAt to the state time there. Negative when there is none.
    double secondsToExitPoint(const AnimLayer& layer, const LayerRun& r, double& clipTimeAt) const;
    bool advanceLayer(int layerIndex, double dt);
    bool advanceState(const AnimState& st, double& time, bool& fresh, double newTime);
    bool fire(const AnimState& st, const AnimEvent& e);
    bool stillRunning() const;
    void warnOnce(const std::string& key, const std::string& text);

    std::shared_ptr<const AnimController> ctrl_;
    std::string boundName_;
    bool bound_ = false;
    bool everEnabled_ = false;
    std::vector<char> params_;
    std::vector<LayerRun> runs_;
    std::uint64_t generation_ = 0;  // bumped by restarts, so events can tell
    std::uint64_t updates_ = 0;
    int eventBudget_ = 0;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace jb
