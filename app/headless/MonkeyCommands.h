#pragma once
// Runner commands for long randomized runs and typed reads of the game's state:
//   monkey SEED N [frames|events]   seeded random input with per-frame rule checks
//   expect-data KEY VALUE   a saved value read through the game's typed accessors
//   expect-owned LIST       the owned-creature list ("0,2")
//   expect-claimed true|false NAME   an achievement's claim flag
//   expect-audio-volume V / expect-audio-paused true|false   the mixer's master state
//   soak ROUNDS SECONDS     the level bot over every level with every creature, ROUNDS times

#include <cstdint>
#include <functional>
#include <string>

namespace jb::game {
class GameApp;
}

namespace jb::headless {

class ScriptRunner;

/// What one monkey run did, as its summary line reports it.
struct MonkeyReport {
    long frames = 0;
    long events = 0;
    int sceneChanges = 0;
    int clicks = 0;
    /// Running digest of every frame's state hash: equal for equal seeds and starting states.
    std::uint64_t digest = 0;
    /// The first broken rule ("frame 12: gold is -5"), or empty.
    std::string broken;
};

/// Drives app with seeded random input for frames frames (any number when negative) from its
/// current state, checking the rules after every frame; stops at the first broken rule, or after
/// the frame that reaches events events when events is not negative. afterFrame (when set) runs
/// after each frame's tick, before the check, with the frame's number from 1.
MonkeyReport runMonkey(game::GameApp& app, std::uint32_t seed, long frames, float frameLength,
                       const std::function<void(long)>& afterFrame = {}, long events = -1);

/// Adds the soak command (SoakCommand.cpp).
void addSoakCommand(ScriptRunner& runner, game::GameApp& app);

/// Adds the commands above and the soak command to runner.
void addReliabilityCommands(ScriptRunner& runner, game::GameApp& app);

}  // namespace jb::headless
