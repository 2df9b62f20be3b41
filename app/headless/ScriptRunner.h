#pragma once
// The headless script interpreter: one command per line, '#' starts a comment. Every command
// lives in one table (`jawbreak --help` prints it), filled by the runner's constructor from the
// command groups in ScriptRunner.cpp and the *Commands.cpp files beside it; modules that add
// commands call addCommand on the runner before it runs.

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace jb {
class Engine;
}

namespace jb::game {
class GameApp;
}

namespace jb::headless {

/// What a command handler gets: its arguments (the words after the command name; the last
/// argument of a command declared `restOfLine` holds the rest of the line verbatim).
struct CommandContext {
    std::vector<std::string> args;
    std::ostream& out;
    /// Reports a failed assertion or a bad command: the script stops with a non-zero exit.
    void fail(const std::string& message) { failure = message; }
    std::string failure;
};

struct Command {
    std::string usage;  // "expect-active PATH true|false"
    std::string help;   // one line
    int minArgs = 0;
    int maxArgs = 0;          // -1: any
    bool restOfLine = false;  // the last argument takes the rest of the line
    std::function<void(CommandContext&)> run;
};

class ScriptRunner {
public:
    ScriptRunner(game::GameApp& app, std::ostream& out);

    /// Adds (or replaces) a command.
    void addCommand(const std::string& name, Command command);
    /// Runs a whole script; returns the process exit code (0 when every line passed).
    int run(std::istream& script, const std::string& scriptName);
    /// Runs one line; false when it failed (message printed with the script name and line).
    bool runLine(const std::string& line, const std::string& where);
    /// The command reference, as `--help` prints it.
    void printHelp(std::ostream& out) const;

    /// Length of one frame for the advance commands (seconds; default 1/60).
    float frameLength() const { return frameLength_; }

private:
    // The runner's own commands (the other groups are in the *Commands.cpp files beside it):
    // scenes and time (load, frame-length, frames, seconds, timescale, expect-scene, print-time)
    // and the log and state checks (expect-log, expect-no-log, clear-log, echo, hash,
    // expect-hash, tree).
    void addTimeCommands();
    void addLogCommands();
    void advanceFrames(long frames);

    game::GameApp& app_;
    Engine& engine_;
    std::ostream& out_;
    std::map<std::string, Command> commands_;
    float frameLength_ = 1.0f / 60.0f;
    LogCapture logs_;
};

}  // namespace jb::headless
