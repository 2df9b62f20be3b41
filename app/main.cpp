// The jawbreak binary: the headless runner, and the desktop game in a window. jawbreak itself
// is built without the window (JB_DESKTOP_PROGRAM names the program beside it that has one, and
// a desktop run is handed to that program with the same arguments); jawbreak-desktop and the
// web page are built with it (JB_HAS_DESKTOP).

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/BuildCommit.h"
#include "app/CommandLine.h"
#include "app/headless/Headless.h"
#if JB_HAS_DESKTOP
#include "app/desktop/RunDesktop.h"
#elif defined(JB_DESKTOP_PROGRAM)
#include <unistd.h>

#include <filesystem>
#endif

namespace {

#if !JB_HAS_DESKTOP && defined(JB_DESKTOP_PROGRAM)
// The desktop program beside this one, when it is there and may be run.
std::string desktopProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::string path = (self.parent_path() / JB_DESKTOP_PROGRAM).string();
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Runs the desktop program in this process's place; returns only when it could not be started.
int runDesktopProgram(const std::string& path, char** argv) {
    std::vector<char*> args(argv, argv + 1);
    while (*++argv != nullptr) args.push_back(*argv);
    args[0] = const_cast<char*>(path.c_str());
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    std::cerr << "Cannot start the desktop program " << path << ": " << std::strerror(errno)
              << "\n";
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if JB_HAS_DESKTOP
    constexpr bool kWindowSupport = true;
#elif defined(JB_DESKTOP_PROGRAM)
    const std::string desktop = desktopProgram();
    const bool kWindowSupport = !desktop.empty();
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
        case jb::cli::RunKind::Version:
            std::cout << "jawbreak " << JB_VERSION << " (commit " << JB_BUILD_COMMIT << ")\n";
            return 0;
        case jb::cli::RunKind::HasWindowSupport:
            return kWindowSupport ? 0 : 1;
        case jb::cli::RunKind::Desktop:
#if JB_HAS_DESKTOP
            return jb::desktop::runDesktop(line.desktop);
#elif defined(JB_DESKTOP_PROGRAM)
            return runDesktopProgram(desktop, argv);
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
    if (line.headlessFallback) std::cerr << "This build has no window support; running headless.\n";
    return jb::headless::runHeadless(line.headless);
}
