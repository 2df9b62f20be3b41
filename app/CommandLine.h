#pragma once
// The jawbreak command line: what each option means and which combinations make sense.
//
// Parsing is strict: a value that is not a number of the expected kind (a non-number, a negative
// count, NaN, infinity, a number out of range or with trailing text), an unknown option, a script
// that is a directory or cannot be opened, or options that belong to different kinds of run give
// a one-line error and exit code 2, before anything is loaded.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/desktop/RunDesktop.h"
#include "app/headless/Headless.h"

namespace jb::cli {

/// What the process does.
enum class RunKind {
    Desktop,           ///< the game in a window
    Script,            ///< headless: run a script
    Demo,              ///< headless: play the scene chain from the first scene
    Bot,               ///< headless: the level bot plays a level
    Level,             ///< headless: a level from its objective panel with no input
    Help,              ///< print the usage and the script commands
    HasWindowSupport,  ///< exit 0 when this build can open a window
    Version,           ///< print the version and the build's commit
};

struct CommandLine {
    RunKind kind = RunKind::Desktop;
    /// Options of the headless kinds (also carries the app options shared with the desktop).
    headless::HeadlessOptions headless;
    /// Options of the desktop kind; desktop.app is copied from headless.app.
    desktop::DesktopOptions desktop;
    /// True when the build has no window support and no headless kind was asked for, so the run
    /// falls back to headless (main says so).
    bool headlessFallback = false;
};

struct ParseResult {
    /// Exit code: 0 when line is usable, otherwise 2 (error holds the message, one line, no
    /// trailing newline).
    int exitCode = 0;
    std::string error;
    CommandLine line;
};

/// Parses the arguments after the program name. windowSupport tells whether this build can open
/// a window (it decides what a command line without a headless option means).
ParseResult parse(const std::vector<std::string>& args, bool windowSupport);

/// Prints the option reference from the table parse reads (the script commands are printed by
/// the headless runner).
void printUsage(std::ostream& out);

}  // namespace jb::cli
