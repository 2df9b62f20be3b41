#pragma once
// Animation controllers: the data of an animation state machine (layers, states, transitions on
// boolean parameters and exit time, clip events), loaded from JSON files under content/anim.
//
// FILE FORMAT
//
//     {
//       "parameters": { "isRun": false, "isdeath": false },        // name -> default value
//       "layers": [
//         {
//           "name": "Base",                                          // optional, for messages
//           "defaultState": "idle",                                  // optional: first state
//           "states": [
//             { "name": "idle", "length": 1.0, "loop": true,
//               "speed": 1.0,                                        // optional, >= 0
//               "events": [ { "time": 0.5, "op": "Step", "arg": 1 } ],
//               "transitions": [
//                 { "to": "run", "when": { "isRun": true }, "duration": 0.1 },
//                 { "to": "idle2", "exitTime": 1.0 }
//               ] }
//           ],
//           "anyState": [ { "to": "death", "when": { "isdeath": true } } ]
//         }
//       ]
//     }
//
// - States: `length` is the clip length in seconds (> 0); `loop` (default false) makes the clip
//   wrap; `speed` multiplies the playback rate. State names are unique within a layer.
// - Transitions: `to` names a state of the same layer. `when` lists boolean conditions, all of
//   which must hold (parameter == value). `exitTime` (normalised state time, >= 0) adds the
//   condition "the state has played that far": for a looping state with exitTime < 1 it holds
//   in the part of every loop from that fraction to the loop's end; otherwise it holds once the
//   normalised time reaches exitTime. A transition needs at least one condition or an exit time.
//   `duration` (seconds, default 0) is the cross-fade: both states play during it and the
//   current state stays the source until it ends; a cross-fade is not interrupted.
// - `anyState` transitions are tested before the current state's own, in order, and never
//   re-enter the state that is already current. The first transition that holds wins.
// - Events: at clip `time` seconds (0..length) the animator calls
//   GameObject::sendMessage(op, arg) on its object. `arg` is optional: an integer literal gives an
//   int argument, a literal with a fraction or exponent (2.0) a float, a string a string, true or
//   false a bool. Events fire once per crossing of their time, every loop of a looping clip, and
//   once on entry for time 0; a non-looping clip fires each event once per entry.
// - Unknown keys, wrong types, unknown states or parameters and out-of-range numbers make the
//   whole file fail with a message naming the file and the offending layer, state, transition or
//   event.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/TypeInfo.h"

namespace jb {

/// One condition of a transition: parameter `parameter` must equal `value`.
struct AnimCondition {
    int parameter = -1;  ///< index into AnimController::parameters
    bool value = true;
};

struct AnimTransition {
    int target = -1;  ///< state index in the same layer
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;  ///< normalised state time
    float duration = 0;  ///< cross-fade length in seconds
};

/// A clip event: calls `op` with `arg` on the animator's object at clip time `time` seconds.
struct AnimEvent {
    float time = 0;
    std::string op;
    OpArg arg;
};

struct AnimState {
    std::string name;
    float length = 1;  ///< clip length in seconds, > 0
    bool loop = false;
    float speed = 1;
    std::vector<AnimEvent> events;  ///< sorted by time (stable for equal times)
    std::vector<AnimTransition> transitions;
};

struct AnimLayer {
    std::string name;
    std::vector<AnimState> states;  ///< never empty
    int defaultState = 0;
    std::vector<AnimTransition> anyState;
    /// Index of a state by name, or -1.
    int findState(std::string_view stateName) const;
};

struct AnimParameter {
    std::string name;
    bool defaultValue = false;
};

struct AnimController {
    /// Where the controller came from (file path or library name), for messages.
    std::string source;
    std::vector<AnimParameter> parameters;  ///< sorted by name
    std::vector<AnimLayer> layers;          ///< never empty
    /// Index of a parameter by name, or -1.
    int findParameter(std::string_view name) const;
};

/// Largest controller file read (bytes); larger files are refused.
constexpr std::size_t kMaxAnimControllerBytes = 1 << 20;

/// Parses controller JSON. On failure returns null and sets `error` to one line naming `source`
/// and the offending layer/state/transition/event.
std::shared_ptr<const AnimController> parseAnimController(std::string_view json,
                                                          const std::string& source,
                                                          std::string& error);

/// Reads and parses a controller file (at most kMaxAnimControllerBytes).
std::shared_ptr<const AnimController> loadAnimControllerFile(const std::string& path,
                                                             std::string& error);

}  // namespace jb
