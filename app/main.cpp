// The jawbreak binary: the desktop game, or the headless runner with --headless.

#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/headless/Headless.h"
#if JB_HAS_DESKTOP
#include "app/desktop/RunDesktop.h"
#endif

// Turns the command line into one run and hands its result back as the process exit code. Help and
// the window support query answer at once, and a desktop run returns from its own case; demo,
// script, bot and level runs leave the switch and share the headless call at the end.
int main(int argc, char** argv) {
#if JB_HAS_DESKTOP
    constexpr bool kWindowSupport = true;
#else
    constexpr bool kWindowSupport = false;
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    jb::cli::ParseResult parsed = jb::cli::parse(args, kWindowSupport);
    if (parsed.exitCode != 0) {
        std::cerr << parsed.error << "\n";
        return parsed.exitCode;
    }
    jb::cli::CommandLine& line = parsed.line;
    switch (line.kind) {
        case jb::cli::RunKind::Help:
            jb::cli::printUsage(std::cout);
            jb::headless::printScriptHelp(std::cout);
            return 0;
        case jb::cli::RunKind::HasWindowSupport:
            // The answer is the exit status alone, 0 for yes, so a shell can test it without
            // reading output.
            return kWindowSupport ? 0 : 1;
        case jb::cli::RunKind::Desktop:
#if JB_HAS_DESKTOP
            return jb::desktop::runDesktop(line.desktop);
#else
            return 1;  // the parser never chooses the desktop without window support
#endif
        case jb::cli::RunKind::Demo:
            line.headless.demo = true;
            break;
        case jb::cli::RunKind::Script:
        case jb::cli::RunKind::Bot:
        case jb::cli::RunKind::Level:
            break;
    }
    // Written to stderr so that stdout stays free of the notice.
    if (line.headlessFallback) std::cerr << "This build has no window support; running headless.\n";
    return jb::headless::runHeadless(line.headless);
}
