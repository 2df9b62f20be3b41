/*
 * Runs a test script against the game, one command per line. The constructor fills commands_ with
 * the time and log commands defined here and those of the other add functions; run then reads
 * size-limited lines and hands each to runLine, which strips comments, finds the command, splits
 * its arguments, checks their number and calls it. Commands answer through a CommandContext, whose
 * failure text ends the script at that line. The frame length is shared state: frame-length sets
 * it, and frames, seconds and promo-wait advance by it.
 */
#include "app/headless/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <iomanip>

#include "app/headless/AdCommands.h"
#include "app/headless/InputCommands.h"
#include "app/headless/MenuCommands.h"
#include "app/headless/MonkeyCommands.h"
#include "app/headless/ObjectCommands.h"
#include "app/headless/PromoCommands.h"
#include "app/headless/SavedCommands.h"
#include "app/headless/ScriptArgs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldText.h"
#include "engine/scene/GameObject.h"
#include "game/app/GameApp.h"

namespace jb::headless {

namespace {

// Puts the first word in name and returns the others. maxWords counts arguments without the name
// and matters only with restOfLine; otherwise surplus words are returned too, so that the caller
// can reject them.
std::vector<std::string> splitWords(const std::string& line, bool restOfLine, int maxWords,
                                    std::string& name) {
    std::vector<std::string> words;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    auto word = [&] {
        std::size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        return line.substr(b, i - b);
    };
    skip();
    name = word();
    for (;;) {
        skip();
        // Tested after skipping blanks, so blanks at the end of a line do not produce an empty
        // word.
        if (i >= line.size()) break;
        // The last permitted argument takes all remaining text with its inner spacing. For
        // "set-string k a  b" and maxWords 2, words holds just "k" here, its size equals 2 - 1,
        // and "a  b" becomes the second argument.
        if (restOfLine && maxWords > 0 && static_cast<int>(words.size()) == maxWords - 1) {
            std::string rest = line.substr(i);
            while (!rest.empty() &&
                   (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.pop_back();
            words.push_back(rest);
            break;
        }
        words.push_back(word());
    }
    return words;
}

// Longest advance of one `seconds` line: a day of game time (5.2 million frames at 1/60 s).
constexpr float kMaxSeconds = 86400;
// Most frames one `frames` or `seconds` line advances: a day of game time at 60 frames a second.
// Beyond that a run is a mistake (a typo, an overflowing count), not a test.
constexpr long long kMaxFrames = 86400LL * 60;
// Longest script line read; a longer one means the input is not a script (a binary file,
// /dev/zero), and reading on would only fill memory.
constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024;

// TooLong and NulByte make run give up on the whole input, while Line also covers an empty line.
enum class LineRead { Line, End, TooLong, NulByte };

// Reads one line (without its '\n') of at most kMaxLineBytes; End when nothing is left.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    // Tells a last line without '\n' from the end of input: "a" without a newline still comes back
    // as Line, and only the next call gives End.
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return LineRead::Line;
        if (c == '\0') return LineRead::NulByte;
        // Tested after the newline and before appending, so a line of exactly 65536 bytes still
        // passes and the next byte makes it too long.
        if (line.size() == kMaxLineBytes) return LineRead::TooLong;
        line.push_back(c);
    }
    return any ? LineRead::Line : LineRead::End;
}

// Always gives 16 lower-case digits, so 255 becomes "00000000000000ff". The buffer has one more
// byte for the terminating NUL.
std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

// Only references to app, its engine and out are passed on to the commands, so these must outlive
// the runner.
ScriptRunner::ScriptRunner(game::GameApp& app, std::ostream& out)
    : app_(app), engine_(app.engine()), out_(out) {
    addTimeCommands();
    addSavedCommands(*this, app_);
    addObjectCommands(*this, engine_);
    addInputCommands(*this, engine_);
    addLogCommands();
    addPromoCommands(*this, app);
    addAdCommands(*this, engine_);
    addMenuCommands(*this, engine_);
    addReliabilityCommands(*this, app_);
}

void ScriptRunner::addCommand(const std::string& name, Command command) {
    // A second registration under the same name replaces the first.
    commands_[name] = std::move(command);
}

void ScriptRunner::printHelp(std::ostream& out) const {
    out << "Script commands (one per line; '#' starts a comment):\n";
    for (const auto& [name, c] : commands_) {
        // setw pads the usage to 44 columns but does not cut a longer one. It applies to that one
        // item, whereas std::left stays set on the stream after the call.
        out << "  " << std::left << std::setw(44) << c.usage << c.help << "\n";
    }
}

// Returns 0 when the script ran to its end, 1 when a line failed, and 2 when the input could not
// be read or is not a script. Nothing after the first failing line is run.
int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
    std::string line;
    int number = 0;
    for (;;) {
        const LineRead read = readLine(script, line);
        if (read == LineRead::End) break;
        // Counted before the result is judged, so messages about an overlong line or a NUL byte
        // carry that line's own number, starting at 1.
        ++number;
        const std::string where = scriptName + ":" + std::to_string(number);
        if (read == LineRead::TooLong) {
            out_ << where << ": line longer than " << kMaxLineBytes
                 << " bytes; this is not a script\n";
            return 2;
        }
        if (read == LineRead::NulByte) {
            out_ << where << ": NUL byte in the line; this is not a script\n";
            return 2;
        }
        if (!runLine(line, where)) return 1;
    }
    // readLine reports a read error as End just like a normal end of file; the stream's bad bit is
    // what separates them. Without this test a script cut off by a read error would pass.
    if (script.bad()) {
        out_ << scriptName << ": reading the script failed after line " << number << "\n";
        return 2;
    }
    return 0;
}

// Prints its own message, prefixed with where, before returning false. Lines that are blank or
// hold only a comment succeed without doing anything.
bool ScriptRunner::runLine(const std::string& rawLine, const std::string& where) {
    std::string line = rawLine;
    // Scripts saved with Windows line endings read as written; a carriage return anywhere
    // else is a fault of the script, reported as such.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Runs after the one trailing carriage return has been removed. find counts from 0, so the
    // column shown is one higher.
    if (auto cr = line.find('\r'); cr != std::string::npos) {
        out_ << where << ": carriage return inside the line (column " << cr + 1 << ")\n";
        return false;
    }
    if (auto hash = line.find('#'); hash != std::string::npos) {
        // '#' inside the rest-of-line argument of a command is kept only when escaped as "\#".
        std::string kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // "echo a\#b # note" becomes "echo a#b ": the escaped sign is kept without its
            // backslash and the next bare one ends the line. A backslash before another character
            // stays in the text.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '#') {
                kept += '#';
                ++i;
            } else if (line[i] == '#') {
                break;
            } else {
                kept += line[i];
            }
        }
        line = kept;
    }
    std::string name;
    // This first split only serves to get the name. How the arguments divide depends on the
    // command found, so the line is split again below with that command's own settings.
    splitWords(line, false, 0, name);
    if (name.empty()) return true;
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        out_ << where << ": unknown command \"" << name << "\" (see --help)\n";
        return false;
    }
    const Command& cmd = it->second;
    CommandContext ctx{splitWords(line, cmd.restOfLine, cmd.maxArgs, name), out_, {}};
    const int n = static_cast<int>(ctx.args.size());
    // A negative maxArgs means no upper limit. For a rest-of-line command with a positive maxArgs
    // the upper test can't fail, since splitWords folds the surplus words into the last argument.
    if (n < cmd.minArgs || (cmd.maxArgs >= 0 && n > cmd.maxArgs)) {
        out_ << where << ": usage: " << cmd.usage << "\n";
        return false;
    }
    cmd.run(ctx);
    // An empty failure text is the sign of success, so a command must give ctx.fail a non-empty
    // message. Anything it has already written to out stays there.
    if (!ctx.failure.empty()) {
        out_ << where << ": " << ctx.failure << "\n";
        return false;
    }
    return true;
}

// Each tick advances the engine by the same frame length. The commands below cap the count at
// kMaxFrames, 5184000, which fits even a 32-bit long; zero runs no frame.
void ScriptRunner::advanceFrames(long frames) {
    for (long i = 0; i < frames; ++i) engine_.tick(frameLength_);
}

void ScriptRunner::addTimeCommands() {
    addCommand("load",
               {"load SCENE|INDEX", "load a scene by name, alias or build index, now", 1, 1, false,
                [this](CommandContext& ctx) {
                    long long wide = 0;
                    int index = 0;
                    // An argument that parses as a number is taken as a build index, never as a
                    // name. One too wide for int, such as 3000000000, is therefore refused here
                    // instead of being looked up as a scene name.
                    const bool numeric = parseLong(ctx.args[0], wide);
                    if (numeric && !parseInt(ctx.args[0], index))
                        return ctx.fail("scene index " + ctx.args[0] + " is not a 32-bit integer");
                    bool ok = numeric ? engine_.loadScene(index) : engine_.loadScene(ctx.args[0]);
                    int wanted = numeric ? index : engine_.sceneIndex(ctx.args[0]);
                    // A successful return alone is not enough: the scene active afterwards must
                    // also be the one asked for.
                    if (!ok || engine_.activeSceneIndex() != wanted)
                        ctx.fail("scene \"" + ctx.args[0] + "\" could not be loaded");
                }});
    addCommand("frame-length",
               {"frame-length SECONDS", "length of one frame for frames/seconds (default 1/60)", 1,
                1, false, [this](CommandContext& ctx) {
                    float v = 0;
                    // Zero has to be refused because seconds divides by the frame length. The new
                    // length holds for later lines until it is set again.
                    if (!parseFloat(ctx.args[0], v) || v <= 0 || v > 1)
                        return ctx.fail("frame length must be in (0, 1]");
                    frameLength_ = v;
                }});
    addCommand("frames", {"frames N", "advance N frames", 1, 1, false, [this](CommandContext& ctx) {
                              long long n = 0;
                              if (!parseLong(ctx.args[0], n) || n < 0 || n > kMaxFrames)
                                  return ctx.fail("N must be a count of frames in 0.." +
                                                  std::to_string(kMaxFrames));
                              advanceFrames(n);
                          }});
    // The time is rounded to the nearest whole frame. At 1/60 s, 2.5 s gives 150 frames, 0.01 s
    // (0.6 of a frame) gives one, and 0.005 s (0.3) gives none.
    addCommand("seconds", {"seconds S", "advance S seconds of real (unscaled) time in whole frames",
                           1, 1, false, [this](CommandContext& ctx) {
                               float s = 0;
                               if (!parseFloat(ctx.args[0], s) || s < 0 || s > kMaxSeconds)
                                   return ctx.fail("S must be a number of seconds in 0.." +
                                                   std::to_string(static_cast<int>(kMaxSeconds)));
                               // In double: a tiny frame length must not overflow the count.
                               const double frames =
                                   std::round(static_cast<double>(s) / frameLength_);
                               // Seconds and frame length can each be in range and still ask for
                               // too much: 86400 s at 0.001 s a frame would be 86.4 million
                               // frames. Checking before the cast also keeps the conversion to
                               // long within range.
                               if (frames > static_cast<double>(kMaxFrames))
                                   return ctx.fail(ctx.args[0] + " s at a frame length of " +
                                                   floatToText(frameLength_) + " s is more than " +
                                                   std::to_string(kMaxFrames) + " frames");
                               advanceFrames(static_cast<long>(frames));
                           }});
    addCommand("timescale", {"timescale X", "set the global time scale", 1, 1, false,
                             [this](CommandContext& ctx) {
                                 float v = 0;
                                 // Zero is allowed. The scale does not change how many frames a
                                 // later seconds line runs, as that count comes from the frame
                                 // length alone.
                                 if (!parseFloat(ctx.args[0], v) || v < 0)
                                     return ctx.fail("X must be >= 0");
                                 engine_.clock().setTimeScale(v);
                             }});
    addCommand(
        "expect-scene",
        {"expect-scene NAME|INDEX", "assert the active scene", 1, 1, false,
         [this](CommandContext& ctx) {
             int index = 0;
             // Unlike load, a number that does not fit an int falls through to the name lookup and
             // then has to pass the range test below.
             int wanted = parseInt(ctx.args[0], index) ? index : engine_.sceneIndex(ctx.args[0]);
             // Checked before the active scene, so a mistyped name is reported as unknown and not
             // as a mismatch.
             if (wanted < 0 || wanted >= static_cast<int>(engine_.buildList().size()))
                 return ctx.fail("no scene \"" + ctx.args[0] + "\" in the build list");
             // A negative active index means that no scene is loaded, so this case is reported
             // without asking for a scene name.
             if (engine_.activeSceneIndex() < 0)
                 return ctx.fail("no scene is loaded, not " + ctx.args[0]);
             if (engine_.activeSceneIndex() != wanted)
                 ctx.fail("active scene is " + engine_.activeSceneName() + " (" +
                          std::to_string(engine_.activeSceneIndex()) + "), not " + ctx.args[0]);
         }});
    addCommand("print-time", {"print-time", "print scaled and unscaled time and the frame count", 0,
                              0, false, [this](CommandContext& ctx) {
                                  ctx.out << "time " << engine_.clock().time() << " unscaled "
                                          << engine_.clock().unscaledTime() << " frame "
                                          << engine_.clock().frameCount() << "\n";
                              }});
}

// With one argument and the rest-of-line flag, the text after the command name arrives as a single
// string with its inner spaces. Blanks at its end are trimmed, and the match is on the complete
// log line, not on a part of it.
void ScriptRunner::addLogCommands() {
    addCommand("expect-log",
               {"expect-log TEXT", "assert a log line with exactly this text appeared", 1, 1, true,
                [this](CommandContext& ctx) {
                    if (!logs_.contains(ctx.args[0]))
                        ctx.fail("no log line \"" + ctx.args[0] + "\"");
                }});
    addCommand("expect-no-log",
               {"expect-no-log TEXT", "assert no log line with exactly this text appeared", 1, 1,
                true, [this](CommandContext& ctx) {
                    if (logs_.contains(ctx.args[0]))
                        ctx.fail("log line \"" + ctx.args[0] + "\" appeared");
                }});
    // Lets a script limit later expect-log and expect-no-log checks to what is logged from here
    // on.
    addCommand("clear-log", {"clear-log", "forget the log lines seen so far", 0, 0, false,
                             [this](CommandContext&) { logs_.clear(); }});
    addCommand("echo", {"echo TEXT", "print a line", 0, 1, true, [](CommandContext& ctx) {
                            // The argument is optional, so a bare echo prints an empty line.
                            ctx.out << (ctx.args.empty() ? "" : ctx.args[0]) << "\n";
                        }});
    addCommand("hash", {"hash", "print the state hash", 0, 0, false, [this](CommandContext& ctx) {
                            ctx.out << "state hash " << hex(engine_.stateHash()) << "\n";
                        }});
    addCommand("expect-hash", {"expect-hash HEX", "assert the state hash", 1, 1, false,
                               [this](CommandContext& ctx) {
                                   std::string got = hex(engine_.stateHash());
                                   // Compared as text, so the script must give all 16 digits in
                                   // lower case. The failure message shows the actual hash in that
                                   // same form, ready to be put in a script.
                                   if (got != ctx.args[0]) ctx.fail("state hash is " + got);
                               }});
    addCommand("tree", {"tree [PATH]", "print the object tree (all objects, '-' marks inactive)", 0,
                        1, false, [this](CommandContext& ctx) {
                            // A std::function, because the lambda calls itself through the
                            // captured name, which plain auto would not allow. It captures by
                            // reference and is used only while this command runs.
                            std::function<void(GameObject&, int)> walk = [&](GameObject& o,
                                                                             int depth) {
                                // Two spaces per level, so an object at depth 3 is indented by
                                // six. The object at a given PATH starts at depth 0, however deep
                                // it lies in the scene.
                                ctx.out << std::string(static_cast<std::size_t>(depth) * 2, ' ')
                                        << (o.activeInHierarchy() ? "+ " : "- ") << o.name();
                                for (const auto& c : o.components())
                                    ctx.out << " [" << c->type().name << "]";
                                ctx.out << "\n";
                                // Children follow their parent directly, depth first, and inactive
                                // ones are visited as well.
                                for (const auto& ch : o.children()) walk(*ch, depth + 1);
                            };
                            if (!ctx.args.empty()) {
                                if (GameObject* o = engine_.findPath(ctx.args[0]))
                                    walk(*o, 0);
                                else
                                    ctx.fail("no object at " + ctx.args[0]);
                                // Ends the command after the subtree or the failure; otherwise the
                                // full tree would be printed too.
                                return;
                            }
                            for (GameObject* r : engine_.roots()) walk(*r, 0);
                        }});
}

}  // namespace jb::headless
