/*
 * Turns the program's arguments into a ParseResult and prints the help, both from one table of
 * options. The parser walks the arguments from left to right, finds each in the table and runs its
 * handler, which may consume the next argument and writes straight into the result. Which kind of
 * run is meant is settled only after the last argument, so options may come in any order and
 * conflicts between them are checked in one place. The first error stops the walk; its message and
 * exit code 2 are then in the result.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/CharConv.h"
#include "engine/services/Settings.h"
#include "game/core/BuildIndex.h"

namespace jb::cli {

namespace {

constexpr int kLastLevel = game::kLevelCount - 1;
// Built during static initialisation and copied into the option table later. Calling parse or
// printUsage from another file's static initialiser could read it before it exists.
const std::string kLevelRange = "0 to " + std::to_string(kLastLevel);
// The --seconds error message spells this limit out as 1000000, so the two must change together.
constexpr float kMaxSeconds = 1e6f;

// Whole number in [lo, hi]: digits only (an optional '-' is read so that negatives get the range
// message), nothing before or after them.
std::optional<long long> parseInteger(const std::string& s, long long lo, long long hi) {
    long long v = 0;
    // from_chars skips no blanks and takes no '+', so " 5" and "+5" fail with an error code, as do
    // "" and a number too big for long long. For "12ab" it succeeds but stops at 'a', which only
    // the comparison with the end of the text catches.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// Finite decimal number above 0 and at most kMaxSeconds ("nan", "inf" and hex are refused).
std::optional<float> parseSeconds(const std::string& s) {
    float v = 0;
    const auto res = fromChars(s.data(), s.data() + s.size(), v);
    // The isfinite test is needed for NaN: both v <= 0 and v > kMaxSeconds are false for it, so
    // the range tests alone would let it pass.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v) || v <= 0 ||
        v > kMaxSeconds)
        return std::nullopt;
    return v;
}

std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

// The state of one parse. The handlers and decide share it and follow one convention: false means
// fail has already stored the message, and the caller only passes the false on. args is a
// reference, so the vector must outlive the parser, and parse fills the first three members by
// position, so their order matters.
struct Parser {
    const std::vector<std::string>& args;
    bool windowSupport;
    ParseResult result;
    // Both the loop counter of run and the cursor of value: a handler that takes a value leaves i
    // on that value, and the loop's increment then reaches the next option.
    std::size_t i = 0;

    // Options seen, for the checks across options.
    bool headlessFlag = false;
    // Kept apart from the number itself, because --level 0 has to be told from no --level at all.
    bool levelGiven = false;
    bool secondsGiven = false;
    bool verboseGiven = false;
    std::string windowOption;  // the first option that only the window mode understands

    // The handlers fill either group of options without knowing the kind of run, which is not
    // decided until the arguments are read.
    headless::HeadlessOptions& h() { return result.line.headless; }
    desktop::DesktopOptions& d() { return result.line.desktop; }

    // Returns false in every case, so that a caller can store the error and leave with one return
    // statement. What was parsed before the error stays in result.line; only exitCode tells that
    // it must not be used.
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
        // The next argument is taken whatever it looks like: "--script --demo" reads --demo as the
        // file name. That is also what lets "-" and negative numbers through to the checks of each
        // option.
        return args[++i];
    }

    // Takes the value after the option and checks it against lo and hi, both included. out is
    // written only on success. The cast does not check anything, so the bounds given must fit T;
    // what completes the sentence in the error message and should name the same bounds.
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

    // A value that must not be empty (--scene, --screenshot).
    bool text(const std::string& option, std::optional<std::string>& out) {
        auto v = value(option);
        if (!v) return false;
        if (v->empty()) return fail(option + " needs a value, not an empty text");
        out = *v;
        return true;
    }

    bool decide();
    void run();
};

// Where an option's help line is printed.
enum class Section { Headless, Both, Desktop };

struct Help {
    Section section;
    // The text right of the option; each '\n' starts a continuation line under it.
    std::string text;
};

// Reads the option args[p.i] (and its value, advancing p.i); false after p.fail.
using Handler = bool (*)(Parser& p, const std::string& option);

// One option: how it is written, what --help says of it and what it does to the parsed line.
struct Option {
    // Compared with the whole argument, so a value has to follow as a separate argument;
    // "--level=3" is an unknown option.
    std::string_view name;
    std::string_view alias{};        // a second spelling, not listed in the help
    std::string_view placeholder{};  // the value's name in the help; empty for a flag
    std::vector<Help> help;          // usually one line; --level has one per mode
    Handler parse = nullptr;
    bool windowOnly = false;  // only the window mode understands it
    // Set for the options that answer at once, whatever else is on the line (parse is unused).
    std::optional<RunKind> answers{};
};

// Built on the first call and kept until the program ends, so the pointers find returns stay
// valid. The order here is the order within each help section. Flag handlers mostly use the value
// of an assignment as their result: setting the flag to true also reports success. Handlers
// capture nothing, which is what lets them convert to the plain function pointer in Handler.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {.name = "--headless",
         .help = {{Section::Headless, "run without a window (scripts, bots, benchmarks)"}},
         .parse = [](Parser& p, const std::string&) { return p.headlessFlag = true; }},
        {.name = "--script",
         .placeholder = "FILE",
         .help = {{Section::Headless,
                   "run a script ('-' reads standard input); exit 0 when every\n"
                   "line passed, 1 at the first failed line"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 if (*v != "-") {
                     // With an error code is_directory does not throw; a path it cannot examine
                     // counts as no directory, and the open test below then reports it.
                     std::error_code ec;
                     // A separate test, because on some systems a directory can be opened for
                     // reading and would pass the next one.
                     if (std::filesystem::is_directory(*v, ec))
                         return p.fail("--script needs a script file, not the directory " +
                                       quote(*v));
                     if (!std::ifstream(*v)) return p.fail("--script: cannot open " + quote(*v));
                 }
                 p.h().script = *v;
                 return true;
             }},
        {.name = "--demo",
         .help = {{Section::Headless,
                   "play the scene chain from the first scene, printing progress\n"
                   "(also what --headless alone does)"}},
         .parse = [](Parser& p, const std::string&) { return p.h().demo = true; }},
        {.name = "--bot",
         .help = {{Section::Headless, "the level bot plays --level N (exit 0 won, 1 otherwise)"}},
         .parse = [](Parser& p, const std::string&) { return p.h().bot = true; }},
        {.name = "--level",
         .placeholder = "N",
         .help = {{Section::Headless,
                   "level " + kLevelRange +
                       " (default 0). --headless --level N without\n"
                       "--bot plays the level from its objective panel: the panel is\n"
                       "confirmed and the creature then gets no input for --seconds;\n"
                       "the outcome is printed (exit 0 when the level ran, 1 when it\n"
                       "could not be started, with the reason)"},
                  {Section::Desktop,
                   "start in the gameplay scene at level N (" + kLevelRange + ")"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 return p.levelGiven = p.integer(a, 0, kLastLevel,
                                                 "a level number from " + kLevelRange, p.h().level);
             }},
        {.name = "--creature",
         .placeholder = "C",
         .help = {{Section::Headless,
                   "the creature of a --bot or --level run (windowed too): its\n"
                   "number or its name in the gameplay scene (Dinosaur, ...)"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 // decide takes an empty creature as "not given", so an empty value must not get
                 // through. Whether the number or name exists is not checked here.
                 if (v->empty()) return p.fail("--creature needs a creature number or name");
                 p.h().creature = *v;
                 return true;
             }},
        {.name = "--seconds",
         .placeholder = "S",
         .help = {{Section::Headless,
                   "game seconds of a demo or level run (default 30), or the\n"
                   "time limit of a bot run (default 1800); above 0"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 auto s = parseSeconds(*v);
                 if (!s)
                     return p.fail(
                         "--seconds needs a number of seconds above 0 and at most 1000000, not " +
                         quote(*v));
                 p.h().seconds = *s;
                 return p.secondsGiven = true;
             }},
        {.name = "--verbose",
         .help = {{Section::Both,
                   "also copy informational log lines to the console (by default\n"
                   "only warnings and errors; every line goes to the log file)"}},
         .parse =
             [](Parser& p, const std::string&) {
                 p.h().verbose = true;
                 return p.verboseGiven = true;
             }},
        {.name = "--data-dir",
         .placeholder = "DIR",
         .help = {{Section::Both, "keep saved data and the log in DIR"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 // Naming a directory also keeps decide from switching a bot or level run to the
                 // memory store.
                 p.h().app.dataDir = *v;
                 return true;
             }},
        {.name = "--memory-store",
         .help = {{Section::Both,
                   "keep saved data in memory only (bot and level runs do this\n"
                   "unless --data-dir is given)"}},
         .parse = [](Parser& p, const std::string&) { return p.h().app.memoryStore = true; }},
        {.name = "--set",
         .placeholder = "KEY=VALUE",
         .help = {{Section::Both,
                   "a setting of this run (device.network, ads.mode,\n"
                   "remote_settings.url, probe.address...); repeatable"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 // Splits at the first '=', so a value may hold more of them: "ads.mode=a=b" is
                 // checked as the key ads.mode and the value a=b.
                 const std::size_t eq = v->find('=');
                 // The npos test has to come first: npos + 1 wraps round to 0, and the whole text
                 // would then be checked as the value. checkKey and checkValue return an empty
                 // result for an accepted text.
                 if (eq == std::string::npos || !Settings::checkKey(v->substr(0, eq)).empty() ||
                     !Settings::checkValue(v->substr(eq + 1)).empty())
                     return p.fail("--set needs KEY=VALUE (a settings key and its value), not " +
                                   quote(*v));
                 p.h().app.settings.set(v->substr(0, eq), v->substr(eq + 1));
                 return true;
             }},
        {.name = "--settings",
         .placeholder = "FILE",
         .help = {{Section::Both, "read settings from FILE first (one KEY = VALUE a line)"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 if (!std::ifstream(*v)) return p.fail("--settings: cannot open " + quote(*v));
                 p.h().app.settingsFile = *v;
                 return true;
             }},
        {.name = "--content",
         .placeholder = "DIR",
         .help = {{Section::Both, "read scenes and templates from DIR"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 std::error_code ec;
                 if (!std::filesystem::is_directory(*v, ec))
                     return p.fail("--content needs a directory, and " + quote(*v) + " is not one");
                 p.h().app.contentDir = *v;
                 return true;
             }},
        {.name = "--seed",
         .placeholder = "N",
         .help = {{Section::Both, "seed of the random source, 0 to 4294967295 (default 1)"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 return p.integer(a, 0, std::numeric_limits<std::uint32_t>::max(),
                                  "a whole number from 0 to 4294967295", p.h().app.seed);
             }},
        {.name = "--has-window-support",
         .help = {{Section::Both, "exit 0 when this build can open a window"}},
         .answers = RunKind::HasWindowSupport},
        {.name = "--version",
         .help = {{Section::Both, "print the version and the commit it was built from"}},
         .answers = RunKind::Version},
        {.name = "--scene",
         .placeholder = "NAME",
         .help = {{Section::Desktop, "start in the named scene"}},
         .parse = [](Parser& p, const std::string& a) { return p.text(a, p.d().scene); },
         .windowOnly = true},
        {.name = "--screenshot",
         .placeholder = "PATH",
         .help = {{Section::Desktop, "write a PNG of frame --frames (default 30), then quit"}},
         .parse = [](Parser& p, const std::string& a) { return p.text(a, p.d().screenshot); },
         .windowOnly = true},
        {.name = "--frames",
         .placeholder = "N",
         .help = {{Section::Desktop, "run N frames of 1/60 s, then quit"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 return p.integer(a, 1, 1000000, "a frame count from 1 to 1000000", p.d().frames);
             },
         .windowOnly = true},
        {.name = "--size",
         .placeholder = "WxH",
         .help = {{Section::Desktop, "window size in points (default 1280x720)"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 auto v = p.value(a);
                 if (!v) return false;
                 // "1280x720" splits at index 4 into 1280 and 720. The search is for a small 'x',
                 // so "1280X720" is refused, and in "1280x720x2" the second half "720x2" fails as
                 // a number.
                 const std::size_t x = v->find('x');
                 const auto w = x == std::string::npos ? std::nullopt
                                                       : parseInteger(v->substr(0, x), 64, 16384);
                 const auto ht = x == std::string::npos ? std::nullopt
                                                        : parseInteger(v->substr(x + 1), 64, 16384);
                 if (!w || !ht)
                     return p.fail(
                         "--size needs WIDTHxHEIGHT, each 64 to 16384 (for example 1280x720), "
                         "not " +
                         quote(*v));
                 p.d().width = static_cast<int>(*w);
                 p.d().height = static_cast<int>(*ht);
                 return true;
             },
         .windowOnly = true},
        {.name = "--fullscreen",
         .help = {{Section::Desktop, "start in borderless fullscreen (F11 or Alt+Enter toggles)"}},
         .parse = [](Parser& p, const std::string&) { return p.d().fullscreen = true; },
         .windowOnly = true},
        {.name = "--hidden",
         .help = {{Section::Desktop, "keep the window off screen (scripted screenshots)"}},
         .parse = [](Parser& p, const std::string&) { return p.d().hidden = true; },
         .windowOnly = true},
        {.name = "--offscreen",
         .help = {{Section::Desktop,
                   "render without a display (no window at all); without it the\n"
                   "game refuses to start when no display is found"}},
         .parse = [](Parser& p, const std::string&) { return p.d().offscreen = true; },
         .windowOnly = true},
        {.name = "--quality",
         .placeholder = "Q",
         .help = {{Section::Desktop, "graphics quality 0 (low) to 2 (high) for this run"}},
         .parse =
             [](Parser& p, const std::string& a) {
                 int v = 0;
                 if (!p.integer(a, 0, 2, "0, 1 or 2", v)) return false;
                 p.d().quality = v;
                 return true;
             },
         .windowOnly = true},
        {.name = "--no-vsync",
         .help = {{Section::Desktop, "do not wait for the display"}},
         .parse =
             [](Parser& p, const std::string&) {
                 // Needs two statements, unlike the flags that are set to true: returning the
                 // assignment would return false, and run would stop as if the handler had failed,
                 // with no message and exit code 0.
                 p.d().vsync = false;
                 return true;
             },
         .windowOnly = true},
        {.name = "--mute",
         .help = {{Section::Desktop, "no sound"}},
         .parse = [](Parser& p, const std::string&) { return p.d().mute = true; },
         .windowOnly = true},
        {.name = "--inspector",
         .help = {{Section::Desktop, "open the F1 inspector at start"}},
         .parse = [](Parser& p, const std::string&) { return p.d().inspector = true; },
         .windowOnly = true},
        {.name = "--help",
         .alias = "-h",
         .help = {{Section::Desktop, "this text and the script commands"}},
         .answers = RunKind::Help},
    };
    return table;
}

// A linear search through the table; null means no such option. The alias is tested for being
// empty because an empty argument would otherwise match the first option without an alias.
const Option* find(const std::string& a) {
    for (const Option& o : options())
        if (a == o.name || (!o.alias.empty() && a == o.alias)) return &o;
    return nullptr;
}

// Decides the kind of run and refuses options that do not apply to it.
bool Parser::decide() {
    CommandLine& line = result.line;
    headless::HeadlessOptions& h = line.headless;
    const int chosen = int(h.script.has_value()) + int(h.demo) + int(h.bot);
    if (chosen > 1) return fail("--script, --demo and --bot cannot be combined; choose one");
    // --level is not among these conditions: "--level 3" opens a window at level 3 where there is
    // window support, while "--headless --level 3" or a build without windows runs it headless.
    const bool headlessRun = headlessFlag || chosen > 0 || !windowSupport;
    if (!headlessRun) {
        line.kind = RunKind::Desktop;
        if (secondsGiven) return fail("--seconds applies only to headless runs");
        line.desktop.verbose = verboseGiven;
        if (levelGiven && line.desktop.scene)
            return fail("--scene and --level cannot be combined; choose one");
        // --bot cannot be set here, since it would have made the run headless, so testing
        // levelGiven is enough.
        if (!h.creature.empty() && !levelGiven)
            return fail("--creature applies to a --level or --bot run; add --level N");
        // The shared options were all parsed into the headless group; this copy is what brings
        // them to the desktop. Anything a handler wrote to desktop.app itself would be lost here.
        line.desktop.app = h.app;
        if (levelGiven) line.desktop.level = h.level;
        line.desktop.creature = h.creature;
        return true;
    }
    // Reached only by headless runs. With window support "--bot --mute" names --mute as a window
    // option; without it "--mute" alone is refused too, with the message about the build.
    if (!windowOption.empty()) {
        return fail(windowSupport
                        ? windowOption +
                              " is a window option; it does not apply to "
                              "headless runs"
                        : "This build has no window support; " + windowOption + " does not apply");
    }
    // Without the flag and without one of the three options, only missing window support can have
    // led here.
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
        // Only --demo can bring a given level here, so the message can name that option. Plain
        // --headless also ends up as a demo, without a level.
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

// Handles the arguments in order and stops at the first error or at the first option that answers
// at once. So "--version --nope" gives the version, while "--nope --version" reports the unknown
// option.
void Parser::run() {
    for (i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* o = find(a);
        if (o == nullptr) {
            fail((a.rfind('-', 0) == 0 ? "Unknown option " : "Unexpected argument ") + a +
                 " (jawbreak --help lists the options)");
            return;
        }
        if (o->answers) {
            result.line.kind = *o->answers;
            return;
        }
        if (!o->parse(*this, a)) return;
        if (o->windowOnly && windowOption.empty()) windowOption = a;
    }
    decide();
}

// The help's left column: options start after two spaces, their texts at this column.
constexpr std::size_t kHelpColumn = 24;

void printSection(std::ostream& out, Section section, std::string_view heading) {
    out << heading << "\n";
    for (const Option& o : options()) {
        for (const Help& help : o.help) {
            if (help.section != section) continue;
            std::string line = "  ";
            line += o.name;
            if (!o.placeholder.empty()) line.append(" ").append(o.placeholder);
            // Pads to the text column, with at least two spaces. "  --headless" is 12 characters
            // long and gets 12 spaces; a left part of 30 would be cut to 24 by min, giving 0, and
            // max makes that 2. Without min the unsigned subtraction would wrap to a huge number.
            line.append(std::max<std::size_t>(kHelpColumn - std::min(line.size(), kHelpColumn), 2),
                        ' ');
            for (const char c : help.text) {
                if (c == '\n')
                    line.append("\n").append(kHelpColumn, ' ');
                else
                    line += c;
            }
            out << line << "\n";
        }
    }
}

}  // namespace

// The parser lives only during this call, which is what its reference to args requires. The move
// is written out because result is a member, which a plain return would copy.
ParseResult parse(const std::vector<std::string>& args, bool windowSupport) {
    Parser p{args, windowSupport, {}};
    p.run();
    return std::move(p.result);
}

void printUsage(std::ostream& out) {
    out << "Usage: jawbreak [options]\n"
           "Numbers are plain decimal; a bad value, an unknown option or options that do not go\n"
           "together stop the program with a one-line message and exit code 2.\n";
    printSection(out, Section::Headless,
                 "Headless runs (no window; --script, --demo and --bot imply --headless):");
    printSection(out, Section::Both, "Both modes:");
    printSection(out, Section::Desktop, "Desktop (the default without a headless option):");
}

}  // namespace jb::cli
