#pragma once
// Script commands for objects by path and their components: bound operations, active flags,
// positions, fields and animator state.

namespace jb {
class Engine;
}

namespace jb::headless {

class ScriptRunner;

/// Adds call, set-active, print-active, expect-active, expect-exists, print-pos, expect-pos,
/// set-pos, print-field, expect-field, set-field, expect-anim and expect-anim-state to runner.
void addObjectCommands(ScriptRunner& runner, Engine& engine);

}  // namespace jb::headless
