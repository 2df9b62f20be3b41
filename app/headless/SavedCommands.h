#pragma once
// Script commands for saved values and the global state: set, print and assert them.

namespace jb::game {
class GameApp;
}

namespace jb::headless {

class ScriptRunner;

/// Adds set-int, set-float, set-string, print-saved, expect-saved, set-global, print-global and
/// expect-global to runner, working on app's saved-data store and app state.
void addSavedCommands(ScriptRunner& runner, game::GameApp& app);

}  // namespace jb::headless
