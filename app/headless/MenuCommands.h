#pragma once
// Script commands for keyboard and pad navigation of the UI: the focus, its click, the back
// button and slider nudges, as the desktop app's keys drive them.

namespace jb {
class Engine;
}

namespace jb::headless {

class ScriptRunner;

/// Adds focus, focus-click, expect-focus, ui-back and nudge to runner.
void addMenuCommands(ScriptRunner& runner, Engine& engine);

}  // namespace jb::headless
