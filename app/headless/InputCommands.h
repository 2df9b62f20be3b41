#pragma once
// Script commands for input, the UI and the device: keys, axes, touches, clicks, drop-downs,
// the screen size, the language, the quality level and network reachability.

namespace jb {
class Engine;
}

namespace jb::headless {

class ScriptRunner;

/// Adds key-down, key-up, key-tap, axis, clear-axis, touch-begin, touch-move, touch-end,
/// touch-cancel, click, click-at, select-option, screen, language, quality and network to runner.
void addInputCommands(ScriptRunner& runner, Engine& engine);

}  // namespace jb::headless
