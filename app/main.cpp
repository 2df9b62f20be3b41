// The jawbreak binary: the desktop game, or the headless runner with --headless.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/headless/Headless.h"
#if JB_HAS_DESKTOP
#include "app/desktop/RunDesktop.h"
#endif

namespace {

void usage(std::ostream& out) {
    out << "Usage: jawbreak [options]\n"
           "  --headless            run without a window (scripts, bots, benchmarks)\n"
           "  --script FILE         headless: run a script ('-' reads standard input)\n"
           "  --demo                headless: play the scene chain from the first scene for a "
           "while,\n"
           "                        printing progress\n"
           "  --seconds S           headless demo length in seconds of game time (default 30)\n"
           "  --bot                 headless: the level bot plays --level N (exit 0 won, 1 lost)\n"
           "  --level N             level for --bot, 0 to 20 (default 0)\n"
           "  --data-dir DIR        keep saved data and the log in DIR\n"
           "  --memory-store        keep saved data in memory only\n"
           "  --content DIR         read scenes and templates from DIR\n"
           "  --seed N              seed of the random source (default 1)\n"
           "  --has-window-support  exit 0 when this build can open a window\n"
           "Desktop (the default without --headless):\n"
           "  --level N             start in the gameplay scene at level N (0 to 20)\n"
           "  --scene NAME          start in the named scene\n"
           "  --screenshot PATH     write a PNG of frame --frames (default 30), then quit\n"
           "  --frames N            run N frames of 1/60 s, then quit\n"
           "  --size WxH            window size in points (default 1280x720)\n"
           "  --fullscreen          start in borderless fullscreen (F11 or Alt+Enter toggles)\n"
           "  --hidden              keep the window off screen (scripted screenshots)\n"
           "  --quality Q           graphics quality 0 (low) to 2 (high) for this run\n"
           "  --no-vsync            do not wait for the display\n"
           "  --mute                no sound\n"
           "  --inspector           open the F1 inspector at start\n"
           "  --help                this text and the script commands\n";
}

}  // namespace

int main(int argc, char** argv) {
    jb::headless::HeadlessOptions opts;
    bool headless = false;
#if JB_HAS_DESKTOP
    jb::desktop::DesktopOptions desk;
#endif
    bool desktopOnly = false;  // an option that only the window mode understands was given
    bool levelGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::cerr << name << " needs a value\n";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (a == "--headless") {
            headless = true;
        } else if (a == "--script") {
            auto v = value("--script");
            if (!v) return 2;
            opts.script = *v;
        } else if (a == "--demo") {
            opts.demo = true;
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            if (!v) return 2;
            opts.demoSeconds = std::strtof(v->c_str(), nullptr);
        } else if (a == "--bot") {
            opts.bot = true;
        } else if (a == "--level") {
            auto v = value("--level");
            if (!v) return 2;
            char* end = nullptr;
            const long n = std::strtol(v->c_str(), &end, 10);
            if (end == v->c_str() || *end != '\0' || n < 0 || n > 20) {
                std::cerr << "--level needs a level number 0 to 20\n";
                return 2;
            }
            opts.level = static_cast<int>(n);
            levelGiven = true;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return 2;
            opts.app.dataDir = *v;
        } else if (a == "--memory-store") {
            opts.app.memoryStore = true;
        } else if (a == "--content") {
            auto v = value("--content");
            if (!v) return 2;
            opts.app.contentDir = *v;
        } else if (a == "--seed") {
            auto v = value("--seed");
            if (!v) return 2;
            opts.app.seed = static_cast<std::uint32_t>(std::strtoul(v->c_str(), nullptr, 10));
        } else if (a == "--has-window-support") {
#if JB_HAS_DESKTOP
            return 0;
#else
            return 1;  // this build has no desktop backend
#endif
        } else if (a == "--scene" || a == "--screenshot" || a == "--frames" || a == "--size" ||
                   a == "--quality") {
            auto v = value(a.c_str());
            if (!v) return 2;
            desktopOnly = true;
#if JB_HAS_DESKTOP
            char* end = nullptr;
            if (a == "--scene") {
                desk.scene = *v;
            } else if (a == "--screenshot") {
                desk.screenshot = *v;
            } else if (a == "--frames") {
                const long n = std::strtol(v->c_str(), &end, 10);
                if (end == v->c_str() || *end != '\0' || n < 1 || n > 1000000) {
                    std::cerr << "--frames needs a frame count from 1\n";
                    return 2;
                }
                desk.frames = static_cast<int>(n);
            } else if (a == "--size") {
                int w = 0, h = 0;
                char x = 0;
                if (std::sscanf(v->c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 ||
                    h < 64 || w > 16384 || h > 16384) {
                    std::cerr << "--size needs WIDTHxHEIGHT, for example 1280x720\n";
                    return 2;
                }
                desk.width = w;
                desk.height = h;
            } else {
                const long q = std::strtol(v->c_str(), &end, 10);
                if (end == v->c_str() || *end != '\0' || q < 0 || q > 2) {
                    std::cerr << "--quality needs 0, 1 or 2\n";
                    return 2;
                }
                desk.quality = static_cast<int>(q);
            }
#endif
        } else if (a == "--fullscreen" || a == "--hidden" || a == "--no-vsync" || a == "--mute" ||
                   a == "--inspector") {
            desktopOnly = true;
#if JB_HAS_DESKTOP
            if (a == "--fullscreen") desk.fullscreen = true;
            if (a == "--hidden") desk.hidden = true;
            if (a == "--no-vsync") desk.vsync = false;
            if (a == "--mute") desk.mute = true;
            if (a == "--inspector") desk.inspector = true;
#endif
        } else if (a == "--help" || a == "-h") {
            usage(std::cout);
            jb::headless::printScriptHelp(std::cout);
            return 0;
        } else {
            std::cerr << "Unknown option " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    // A bot run starts from a fresh saved state unless a data directory is named.
    if (opts.bot && !opts.app.dataDir) opts.app.memoryStore = true;
#if JB_HAS_DESKTOP
    // Scripts, bots and demos are headless runs whether or not --headless was given.
    if (!headless && !opts.script && !opts.bot && !opts.demo) {
        desk.app = opts.app;
        if (levelGiven) desk.level = opts.level;
        return jb::desktop::runDesktop(desk);
    }
#endif
    if (desktopOnly) {
        std::cerr << (headless ? "Window options do not apply with --headless\n"
                               : "This build has no window support; window options do not apply\n");
        return 2;
    }
    if (!headless) {
        std::cerr << "This build has no window support; running headless.\n";
        if (!opts.script && !opts.bot) opts.demo = true;
    }
    return jb::headless::runHeadless(opts);
}
