#pragma once
// The headless runner's `ad` command: drives the simulated ad networks from a script.

namespace jb {
class Engine;
}

namespace jb::headless {

class ScriptRunner;

/// Adds the `ad` command to runner, working on engine's ad networks.
void addAdCommands(ScriptRunner& runner, Engine& engine);

}  // namespace jb::headless
