#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "engine/base/CharConv.h"
#include "engine/services/Settings.h"
#include "game/core/BuildIndex.h"

namespace jb::cli {

namespace {

constexpr int kLastLevel = game::kLevelCount - 1;
const std::string kLevelRange = "0 to " + std::to_string(kLastLevel);
constexpr float kMaxSeconds = 1e6f;

// Whole number in [lo, hi]: digits only (an optional '-' is read so that negatives get the range
// message), nothing before or after them.
std::optional<long long> parseInteger(const std::string& s, long long lo, long long hi) {
    long long v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// Finite decimal number above 0 and at most kMaxSeconds ("nan", "inf" and hex are refused).
std::optional<float> parseSeconds(const std::string& s) {
    float v = 0;
    const auto res = fromChars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v) || v <= 0 ||
        v > kMaxSeconds)
        return std::nullopt;
    return v;
}

std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

struct Parser {
    const std::vector<std::string>& args;
    bool windowSupport;
    ParseResult result;
    std::size_t i = 0;

    // Options seen, for the checks across options.
    bool headlessFlag = false;
    bool levelGiven = false;
    bool secondsGiven = false;
    bool verboseGiven = false;
    std::string windowOption;  // the first option that only the window mode understands

    bool fail(std::string message) {
        result.exitCode = 2;
        result.error = std::move(message);
        return false;
    }

    // The value after option args[i]; advances i.
    std::optional<std::string> value(const std::string& option) {
        if (i + 1 >= args.size()) {
            fail(option + " needs a value");
            return std::nullopt;
        }
        return args[++i];
    }

    template <typename T>
    bool integer(const std::string& option, long long lo, long long hi, const std::string& what,
                 T& out) {
        auto v = value(option);
        if (!v) return false;
        auto n = parseInteger(*v, lo, hi);
        if (!n) return fail(option + " needs " + what + ", not " + quote(*v));
        out = static_cast<T>(*n);
        return true;
    }

    bool option(const std::string& a) {
        CommandLine& line = result.line;
        headless::HeadlessOptions& h = line.headless;
        desktop::DesktopOptions& d = line.desktop;
        if (a == "--headless") {
            headlessFlag = true;
        } else if (a == "--script") {
            auto v = value(a);
            if (!v) return false;
            if (*v != "-") {
                std::error_code ec;
                if (std::filesystem::is_directory(*v, ec))
                    return fail("--script needs a script file, not the directory " + quote(*v));
                if (!std::ifstream(*v)) return fail("--script: cannot open " + quote(*v));
            }
            h.script = *v;
        } else if (a == "--demo") {
            h.demo = true;
        } else if (a == "--bot") {
            h.bot = true;
        } else if (a == "--creature") {
            auto v = value(a);
            if (!v) return false;
            if (v->empty()) return fail("--creature needs a creature number or name");
            h.creature = *v;
        } else if (a == "--seconds") {
            auto v = value(a);
            if (!v) return false;
            auto s = parseSeconds(*v);
            if (!s)
                return fail(
                    "--seconds needs a number of seconds above 0 and at most 1000000, not " +
                    quote(*v));
            h.seconds = *s;
            secondsGiven = true;
        } else if (a == "--level") {
            if (!integer(a, 0, kLastLevel, "a level number from " + kLevelRange, h.level))
                return false;
            levelGiven = true;
        } else if (a == "--seed") {
            if (!integer(a, 0, std::numeric_limits<std::uint32_t>::max(),
                         "a whole number from 0 to 4294967295", h.app.seed))
                return false;
        } else if (a == "--data-dir") {
            auto v = value(a);
            if (!v) return false;
            h.app.dataDir = *v;
        } else if (a == "--memory-store") {
            h.app.memoryStore = true;
        } else if (a == "--set") {
            auto v = value(a);
            if (!v) return false;
            const std::size_t eq = v->find('=');
            if (eq == std::string::npos || !Settings::checkKey(v->substr(0, eq)).empty() ||
                !Settings::checkValue(v->substr(eq + 1)).empty())
                return fail("--set needs KEY=VALUE (a settings key and its value), not " +
                            quote(*v));
            h.app.settings.set(v->substr(0, eq), v->substr(eq + 1));
        } else if (a == "--settings") {
            auto v = value(a);
            if (!v) return false;
            if (!std::ifstream(*v)) return fail("--settings: cannot open " + quote(*v));
            h.app.settingsFile = *v;
        } else if (a == "--content") {
            auto v = value(a);
            if (!v) return false;
            std::error_code ec;
            if (!std::filesystem::is_directory(*v, ec))
                return fail("--content needs a directory, and " + quote(*v) + " is not one");
            h.app.contentDir = *v;
        } else if (a == "--verbose") {
            h.verbose = true;
            verboseGiven = true;
        } else if (a == "--scene" || a == "--screenshot") {
            auto v = value(a);
            if (!v) return false;
            if (v->empty()) return fail(a + " needs a value, not an empty text");
            (a == "--scene" ? d.scene : d.screenshot) = *v;
            windowOption = windowOption.empty() ? a : windowOption;
        } else if (a == "--frames") {
            if (!integer(a, 1, 1000000, "a frame count from 1 to 1000000", d.frames)) return false;
            windowOption = windowOption.empty() ? a : windowOption;
        } else if (a == "--quality") {
            int v = 0;
            if (!integer(a, 0, 2, "0, 1 or 2", v)) return false;
            d.quality = v;
            windowOption = windowOption.empty() ? a : windowOption;
        } else if (a == "--size") {
            auto v = value(a);
            if (!v) return false;
            const std::size_t x = v->find('x');
            const auto w =
                x == std::string::npos ? std::nullopt : parseInteger(v->substr(0, x), 64, 16384);
            const auto ht =
                x == std::string::npos ? std::nullopt : parseInteger(v->substr(x + 1), 64, 16384);
            if (!w || !ht)
                return fail(
                    "--size needs WIDTHxHEIGHT, each 64 to 16384 (for example 1280x720), "
                    "not " +
                    quote(*v));
            d.width = static_cast<int>(*w);
            d.height = static_cast<int>(*ht);
            windowOption = windowOption.empty() ? a : windowOption;
        } else if (a == "--fullscreen" || a == "--hidden" || a == "--offscreen" ||
                   a == "--no-vsync" || a == "--mute" || a == "--inspector") {
            if (a == "--fullscreen") d.fullscreen = true;
            if (a == "--hidden") d.hidden = true;
            if (a == "--offscreen") d.offscreen = true;
            if (a == "--no-vsync") d.vsync = false;
            if (a == "--mute") d.mute = true;
            if (a == "--inspector") d.inspector = true;
            windowOption = windowOption.empty() ? a : windowOption;
        } else {
            return fail((a.rfind('-', 0) == 0 ? "Unknown option " : "Unexpected argument ") + a +
                        " (jawbreak --help lists the options)");
        }
        return true;
    }

    // Decides the kind of run and refuses options that do not apply to it.
    bool decide() {
        CommandLine& line = result.line;
        headless::HeadlessOptions& h = line.headless;
        const int chosen = int(h.script.has_value()) + int(h.demo) + int(h.bot);
        if (chosen > 1) return fail("--script, --demo and --bot cannot be combined; choose one");
        const bool headlessRun = headlessFlag || chosen > 0 || !windowSupport;
        if (!headlessRun) {
            line.kind = RunKind::Desktop;
            if (secondsGiven) return fail("--seconds applies only to headless runs");
            line.desktop.verbose = verboseGiven;
            if (levelGiven && line.desktop.scene)
                return fail("--scene and --level cannot be combined; choose one");
            if (!h.creature.empty() && !levelGiven)
                return fail("--creature applies to a --level or --bot run; add --level N");
            line.desktop.app = h.app;
            if (levelGiven) line.desktop.level = h.level;
            line.desktop.creature = h.creature;
            return true;
        }
        if (!windowOption.empty()) {
            return fail(windowSupport ? windowOption +
                                            " is a window option; it does not apply to "
                                            "headless runs"
                                      : "This build has no window support; " + windowOption +
                                            " does not apply");
        }
        line.headlessFallback = !headlessFlag && chosen == 0;
        if (h.script) {
            line.kind = RunKind::Script;
            if (levelGiven)
                return fail(
                    "--level does not apply to --script; a script picks its level with "
                    "set-global selectedlevel");
            if (secondsGiven)
                return fail("--seconds does not apply to --script; a script advances time itself");
        } else if (h.bot) {
            line.kind = RunKind::Bot;
        } else if (h.demo || !levelGiven) {
            line.kind = RunKind::Demo;
            if (levelGiven)
                return fail("--level does not apply to --demo, which starts from the first scene");
        } else {
            line.kind = RunKind::Level;
        }
        // A bot or level run starts from a fresh saved state unless a data directory is named.
        if ((line.kind == RunKind::Bot || line.kind == RunKind::Level) && !h.app.dataDir)
            h.app.memoryStore = true;
        return true;
    }

    void run() {
        for (i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // These answer at once, whatever else is on the line.
            if (a == "--help" || a == "-h") {
                result.line.kind = RunKind::Help;
                return;
            }
            if (a == "--has-window-support") {
                result.line.kind = RunKind::HasWindowSupport;
                return;
            }
            if (a == "--version") {
                result.line.kind = RunKind::Version;
                return;
            }
            if (!option(a)) return;
        }
        decide();
    }
};

}  // namespace

ParseResult parse(const std::vector<std::string>& args, bool windowSupport) {
    Parser p{args, windowSupport, {}};
    p.run();
    return std::move(p.result);
}

void printUsage(std::ostream& out) {
    out << "Usage: jawbreak [options]\n"
           "Numbers are plain decimal; a bad value, an unknown option or options that do not go\n"
           "together stop the program with a one-line message and exit code 2.\n"
           "Headless runs (no window; --script, --demo and --bot imply --headless):\n"
           "  --headless            run without a window (scripts, bots, benchmarks)\n"
           "  --script FILE         run a script ('-' reads standard input); exit 0 when every\n"
           "                        line passed, 1 at the first failed line\n"
           "  --demo                play the scene chain from the first scene, printing progress\n"
           "                        (also what --headless alone does)\n"
           "  --bot                 the level bot plays --level N (exit 0 won, 1 otherwise)\n"
           "  --level N             level "
        << kLevelRange
        << " (default 0). --headless --level N without\n"
           "                        --bot plays the level from its objective panel: the panel is\n"
           "                        confirmed and the creature then gets no input for --seconds;\n"
           "                        the outcome is printed (exit 0 when the level ran, 1 when it\n"
           "                        could not be started, with the reason)\n"
           "  --creature C          the creature of a --bot or --level run (windowed too): its\n"
           "                        number or its name in the gameplay scene (Dinosaur, ...)\n"
           "  --seconds S           game seconds of a demo or level run (default 30), or the\n"
           "                        time limit of a bot run (default 1800); above 0\n"
           "Both modes:\n"
           "  --verbose             also copy informational log lines to the console (by default\n"
           "                        only warnings and errors; every line goes to the log file)\n"
           "  --data-dir DIR        keep saved data and the log in DIR\n"
           "  --memory-store        keep saved data in memory only (bot and level runs do this\n"
           "                        unless --data-dir is given)\n"
           "  --set KEY=VALUE       a setting of this run (device.network, ads.mode,\n"
           "                        remote_settings.url, probe.address...); repeatable\n"
           "  --settings FILE       read settings from FILE first (one KEY = VALUE a line)\n"
           "  --content DIR         read scenes and templates from DIR\n"
           "  --seed N              seed of the random source, 0 to 4294967295 (default 1)\n"
           "  --has-window-support  exit 0 when this build can open a window\n"
           "  --version             print the version and the commit it was built from\n"
           "Desktop (the default without a headless option):\n"
           "  --level N             start in the gameplay scene at level N ("
        << kLevelRange
        << ")\n"
           "  --scene NAME          start in the named scene\n"
           "  --screenshot PATH     write a PNG of frame --frames (default 30), then quit\n"
           "  --frames N            run N frames of 1/60 s, then quit\n"
           "  --size WxH            window size in points (default 1280x720)\n"
           "  --fullscreen          start in borderless fullscreen (F11 or Alt+Enter toggles)\n"
           "  --hidden              keep the window off screen (scripted screenshots)\n"
           "  --offscreen           render without a display (no window at all); without it the\n"
           "                        game refuses to start when no display is found\n"
           "  --quality Q           graphics quality 0 (low) to 2 (high) for this run\n"
           "  --no-vsync            do not wait for the display\n"
           "  --mute                no sound\n"
           "  --inspector           open the F1 inspector at start\n"
           "  --help                this text and the script commands\n";
}

}  // namespace jb::cli
