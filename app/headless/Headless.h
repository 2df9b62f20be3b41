#pragma once
// Entry points of the headless runner.

#include <optional>
#include <ostream>
#include <string>

#include "game/app/GameApp.h"

namespace jb::headless {

struct HeadlessOptions {
    game::AppOptions app;
    /// Script file to run ("-" for standard input).
    std::optional<std::string> script;
    /// Play the scene chain from the first scene and print progress.
    bool demo = false;
    /// Play `level` with the level bot and exit 0 when it was won, 1 otherwise.
    bool bot = false;
    /// The level of a bot run; without `bot` (and without `script` and `demo`) the level is
    /// played from its objective panel with no input.
    int level = 0;
    /// The creature of a bot or level run: its number or its object name in the gameplay
    /// scene's MainPlayers ("Crocodile"); empty: the saved choice (0 in a fresh state).
    std::string creature;
    /// Game seconds of a demo or level run (default 30), or the time limit of a bot run (default:
    /// the bot's own).
    std::optional<float> seconds;
    /// Copy informational log lines to the console too (otherwise warnings and errors only).
    bool verbose = false;
};

/// Game seconds of a demo or level run when none are given.
inline constexpr float kDefaultRunSeconds = 30;

/// Runs headless; returns the process exit code. With neither script nor bot it runs the demo
/// when `demo` is set, otherwise `level` from its objective panel.
int runHeadless(const HeadlessOptions& options);
/// Prints the script command reference.
void printScriptHelp(std::ostream& out);

}  // namespace jb::headless
