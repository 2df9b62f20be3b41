#pragma once
// Entry points of the headless runner.

#include <optional>
#include <ostream>
#include <string>

#include "game/core/GameApp.h"

namespace jb::headless {

struct HeadlessOptions {
    game::AppOptions app;
    /// Script file to run ("-" for standard input).
    std::optional<std::string> script;
    /// Play the scene chain from the first scene and print progress.
    bool demo = false;
    float demoSeconds = 30;
    /// Play `level` with the level bot and exit 0 when it was won, 1 otherwise.
    bool bot = false;
    int level = 0;
};

/// Runs headless; returns the process exit code.
int runHeadless(const HeadlessOptions& options);
/// Prints the script command reference.
void printScriptHelp(std::ostream& out);

}  // namespace jb::headless
