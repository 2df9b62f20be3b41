#include "app/headless/ScriptRunner.h"

#include "app/headless/PromoCommands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "app/headless/AdCommands.h"
#include "app/headless/MenuCommands.h"
#include "app/headless/MonkeyCommands.h"
#include "engine/anim/Animator.h"
#include "engine/base/CharConv.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldText.h"
#include "engine/services/Device.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"

namespace jb::headless {

namespace {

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
        if (i >= line.size()) break;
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

// 64 bits on every platform (long is 32 bits in WebAssembly).
bool parseLong(const std::string& s, long long& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// A whole number that fits the game's 32-bit integers; anything wider is refused, not cut.
bool parseInt(const std::string& s, int& out) {
    long long v = 0;
    if (!parseLong(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    auto res = fromChars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// Longest advance of one `seconds` line: a day of game time (5.2 million frames at 1/60 s).
constexpr float kMaxSeconds = 86400;
// Most frames one `frames` or `seconds` line advances: a day of game time at 60 frames a second.
// Beyond that a run is a mistake (a typo, an overflowing count), not a test.
constexpr long long kMaxFrames = 86400LL * 60;
// Longest script line read; a longer one means the input is not a script (a binary file,
// /dev/zero), and reading on would only fill memory.
constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024;

enum class LineRead { Line, End, TooLong, NulByte };

// Reads one line (without its '\n') of at most kMaxLineBytes; End when nothing is left.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return LineRead::Line;
        if (c == '\0') return LineRead::NulByte;
        if (line.size() == kMaxLineBytes) return LineRead::TooLong;
        line.push_back(c);
    }
    return any ? LineRead::Line : LineRead::End;
}

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string vecText(const Vec3& v) {
    return floatToText(v.x) + " " + floatToText(v.y) + " " + floatToText(v.z);
}

/// "Type.field" split in two.
bool splitMember(const std::string& s, std::string& type, std::string& member) {
    std::size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    member = s.substr(dot + 1);
    return true;
}

}  // namespace

ScriptRunner::ScriptRunner(game::GameApp& app, std::ostream& out)
    : app_(app), engine_(app.engine()), out_(out) {
    addBuiltins();
    addPromoCommands(*this, app);
    addAdCommands(*this, engine_);
    addMenuCommands(*this, engine_);
    addReliabilityCommands(*this, app_);
}

void ScriptRunner::addCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

void ScriptRunner::printHelp(std::ostream& out) const {
    out << "Script commands (one per line; '#' starts a comment):\n";
    for (const auto& [name, c] : commands_) {
        out << "  " << std::left << std::setw(44) << c.usage << c.help << "\n";
    }
}

int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
    std::string line;
    int number = 0;
    for (;;) {
        const LineRead read = readLine(script, line);
        if (read == LineRead::End) break;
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
    if (script.bad()) {
        out_ << scriptName << ": reading the script failed after line " << number << "\n";
        return 2;
    }
    return 0;
}

bool ScriptRunner::runLine(const std::string& rawLine, const std::string& where) {
    std::string line = rawLine;
    // Scripts saved with Windows line endings read as written; a carriage return anywhere
    // else is a fault of the script, reported as such.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto cr = line.find('\r'); cr != std::string::npos) {
        out_ << where << ": carriage return inside the line (column " << cr + 1 << ")\n";
        return false;
    }
    if (auto hash = line.find('#'); hash != std::string::npos) {
        // '#' inside the rest-of-line argument of a command is kept only when escaped as "\#".
        std::string kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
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
    if (n < cmd.minArgs || (cmd.maxArgs >= 0 && n > cmd.maxArgs)) {
        out_ << where << ": usage: " << cmd.usage << "\n";
        return false;
    }
    cmd.run(ctx);
    if (!ctx.failure.empty()) {
        out_ << where << ": " << ctx.failure << "\n";
        return false;
    }
    return true;
}

void ScriptRunner::advanceFrames(long frames) {
    for (long i = 0; i < frames; ++i) engine_.tick(frameLength_);
}

void ScriptRunner::addBuiltins() {
    auto objectAt = [this](CommandContext& ctx, const std::string& path) -> GameObject* {
        GameObject* o = engine_.findPath(path);
        if (o == nullptr) ctx.fail("no object at path \"" + path + "\"");
        return o;
    };
    auto componentAt = [objectAt](CommandContext& ctx, const std::string& path,
                                  const std::string& type) -> Component* {
        GameObject* o = objectAt(ctx, path);
        if (o == nullptr) return nullptr;
        Component* c = o->getComponentByTypeName(type);
        if (c == nullptr) ctx.fail(path + " has no " + type);
        return c;
    };
    auto fieldText = [componentAt](CommandContext& ctx, const std::string& path,
                                   const std::string& member, std::string& out) {
        std::string type, field;
        if (!splitMember(member, type, field)) {
            ctx.fail("expected Type.field, got \"" + member + "\"");
            return false;
        }
        Component* c = componentAt(ctx, path, type);
        if (c == nullptr) return false;
        const FieldInfo* f = c->type().findField(field);
        if (f == nullptr) {
            ctx.fail(type + " has no field " + field);
            return false;
        }
        out = fieldToText(*c, *f);
        return true;
    };
    auto savedText = [this](const std::string& key) -> std::optional<std::string> {
        auto t = app_.store().typeOf(key);
        if (!t) return std::nullopt;
        switch (*t) {
            case PrefType::Int:
                return std::to_string(app_.store().getInt(key, 0));
            case PrefType::Float:
                return floatToText(app_.store().getFloat(key, 0));
            case PrefType::String:
                return app_.store().getString(key, "");
        }
        return std::nullopt;
    };

    // --- Scenes and time -------------------------------------------------------------------
    addCommand("load",
               {"load SCENE|INDEX", "load a scene by name, alias or build index, now", 1, 1, false,
                [this](CommandContext& ctx) {
                    long long wide = 0;
                    int index = 0;
                    const bool numeric = parseLong(ctx.args[0], wide);
                    if (numeric && !parseInt(ctx.args[0], index))
                        return ctx.fail("scene index " + ctx.args[0] + " is not a 32-bit integer");
                    bool ok = numeric ? engine_.loadScene(index) : engine_.loadScene(ctx.args[0]);
                    int wanted = numeric ? index : engine_.sceneIndex(ctx.args[0]);
                    if (!ok || engine_.activeSceneIndex() != wanted)
                        ctx.fail("scene \"" + ctx.args[0] + "\" could not be loaded");
                }});
    addCommand("frame-length",
               {"frame-length SECONDS", "length of one frame for frames/seconds (default 1/60)", 1,
                1, false, [this](CommandContext& ctx) {
                    float v = 0;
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
    addCommand("seconds", {"seconds S", "advance S seconds of real (unscaled) time in whole frames",
                           1, 1, false, [this](CommandContext& ctx) {
                               float s = 0;
                               if (!parseFloat(ctx.args[0], s) || s < 0 || s > kMaxSeconds)
                                   return ctx.fail("S must be a number of seconds in 0.." +
                                                   std::to_string(static_cast<int>(kMaxSeconds)));
                               // In double: a tiny frame length must not overflow the count.
                               const double frames =
                                   std::round(static_cast<double>(s) / frameLength_);
                               if (frames > static_cast<double>(kMaxFrames))
                                   return ctx.fail(ctx.args[0] + " s at a frame length of " +
                                                   floatToText(frameLength_) + " s is more than " +
                                                   std::to_string(kMaxFrames) + " frames");
                               advanceFrames(static_cast<long>(frames));
                           }});
    addCommand("timescale", {"timescale X", "set the global time scale", 1, 1, false,
                             [this](CommandContext& ctx) {
                                 float v = 0;
                                 if (!parseFloat(ctx.args[0], v) || v < 0)
                                     return ctx.fail("X must be >= 0");
                                 engine_.clock().setTimeScale(v);
                             }});
    addCommand(
        "expect-scene",
        {"expect-scene NAME|INDEX", "assert the active scene", 1, 1, false,
         [this](CommandContext& ctx) {
             int index = 0;
             int wanted = parseInt(ctx.args[0], index) ? index : engine_.sceneIndex(ctx.args[0]);
             if (wanted < 0 || wanted >= static_cast<int>(engine_.buildList().size()))
                 return ctx.fail("no scene \"" + ctx.args[0] + "\" in the build list");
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

    // --- Saved values and global state ------------------------------------------------------
    auto setter = [this](PrefType type) {
        return [this, type](CommandContext& ctx) {
            const std::string& key = ctx.args[0];
            const std::string& v = ctx.args[1];
            long long i = 0;
            float f = 0;
            switch (type) {
                case PrefType::Int:
                    if (!parseLong(v, i) || i < INT32_MIN || i > INT32_MAX)
                        return ctx.fail("not a 32-bit integer: " + v);
                    app_.store().setInt(key, static_cast<int>(i));
                    break;
                case PrefType::Float:
                    if (!parseFloat(v, f)) return ctx.fail("not a number: " + v);
                    app_.store().setFloat(key, f);
                    break;
                case PrefType::String:
                    app_.store().setString(key, v);
                    break;
            }
        };
    };
    addCommand("set-int",
               {"set-int KEY VALUE", "store a saved integer", 2, 2, false, setter(PrefType::Int)});
    addCommand("set-float", {"set-float KEY VALUE", "store a saved float", 2, 2, false,
                             setter(PrefType::Float)});
    addCommand("set-string", {"set-string KEY TEXT", "store a saved string (rest of the line)", 2,
                              2, true, setter(PrefType::String)});
    addCommand("print-saved", {"print-saved KEY", "print a saved value (or <absent>)", 1, 1, false,
                               [savedText](CommandContext& ctx) {
                                   auto v = savedText(ctx.args[0]);
                                   ctx.out << ctx.args[0] << " = " << (v ? *v : "<absent>") << "\n";
                               }});
    addCommand("expect-saved", {"expect-saved KEY VALUE|<absent>", "assert a saved value", 2, 2,
                                true, [savedText](CommandContext& ctx) {
                                    auto v = savedText(ctx.args[0]);
                                    std::string got = v ? *v : "<absent>";
                                    if (got != ctx.args[1])
                                        ctx.fail("saved " + ctx.args[0] + " is " + got +
                                                 ", expected " + ctx.args[1]);
                                }});
    addCommand("set-global",
               {"set-global FIELD VALUE", "set a global state field", 2, 2, false,
                [this](CommandContext& ctx) {
                    if (!game::setGlobalField(app_.state(), ctx.args[0], ctx.args[1]))
                        ctx.fail("cannot set global " + ctx.args[0] + " to " + ctx.args[1]);
                }});
    addCommand("print-global", {"print-global FIELD", "print a global state field", 1, 1, false,
                                [this](CommandContext& ctx) {
                                    auto v = game::getGlobalField(app_.state(), ctx.args[0]);
                                    if (!v) return ctx.fail("no global state field " + ctx.args[0]);
                                    ctx.out << ctx.args[0] << " = " << *v << "\n";
                                }});
    addCommand("expect-global", {"expect-global FIELD VALUE", "assert a global state field", 2, 2,
                                 false, [this](CommandContext& ctx) {
                                     auto v = game::getGlobalField(app_.state(), ctx.args[0]);
                                     if (!v)
                                         return ctx.fail("no global state field " + ctx.args[0]);
                                     if (*v != ctx.args[1])
                                         ctx.fail("global " + ctx.args[0] + " is " + *v +
                                                  ", expected " + ctx.args[1]);
                                 }});

    // --- Objects ----------------------------------------------------------------------------
    addCommand("call", {"call PATH [Type.]OP [ARG]",
                        "call a bound operation on the object's components (ARG: int, float, "
                        "true/false, @path, text)",
                        2, 3, true, [objectAt, this](CommandContext& ctx) {
                            GameObject* o = objectAt(ctx, ctx.args[0]);
                            if (o == nullptr) return;
                            // "Type.Op" names one component type; a bare "Op" goes to every
                            // component of the object that has it.
                            std::string type, op;
                            if (!splitMember(ctx.args[1], type, op)) op = ctx.args[1];
                            OpArg arg;
                            if (ctx.args.size() == 3) {
                                const std::string& a = ctx.args[2];
                                int i = 0;
                                float f = 0;
                                // The operation's declared argument kind decides how to read ARG.
                                OpArgKind kind = OpArgKind::String;
                                for (const auto& c : o->components()) {
                                    if (!type.empty() && c->type().name != type) continue;
                                    if (const OpInfo* info = c->type().findOp(op)) {
                                        kind = info->arg;
                                        break;
                                    }
                                }
                                switch (kind) {
                                    case OpArgKind::Int:
                                        if (!parseInt(a, i))
                                            return ctx.fail("argument must be a 32-bit integer");
                                        arg = i;
                                        break;
                                    case OpArgKind::Float:
                                        if (!parseFloat(a, f))
                                            return ctx.fail("argument must be a number");
                                        arg = f;
                                        break;
                                    case OpArgKind::Bool:
                                        if (a != "true" && a != "false")
                                            return ctx.fail("argument must be true or false");
                                        arg = a == "true";
                                        break;
                                    case OpArgKind::Object: {
                                        GameObject* target = engine_.findPath(
                                            a.size() > 1 && a[0] == '@' ? a.substr(1) : a);
                                        if (target == nullptr) return ctx.fail("no object at " + a);
                                        arg = Ref<GameObject>(target);
                                        break;
                                    }
                                    default:
                                        arg = a;
                                }
                            }
                            int called = 0;
                            if (type.empty()) {
                                called = o->sendMessage(op, arg);
                            } else if (Component* c = o->getComponentByTypeName(type)) {
                                called = c->type().invoke(*c, op, arg) ? 1 : 0;
                            }
                            if (called == 0)
                                ctx.fail("no component of " + ctx.args[0] + " took " + ctx.args[1]);
                        }});
    addCommand("set-active", {"set-active PATH true|false", "set an object's own active flag", 2, 2,
                              false, [objectAt](CommandContext& ctx) {
                                  GameObject* o = objectAt(ctx, ctx.args[0]);
                                  if (o == nullptr) return;
                                  if (ctx.args[1] != "true" && ctx.args[1] != "false")
                                      return ctx.fail("expected true or false");
                                  o->setActive(ctx.args[1] == "true");
                              }});
    addCommand("print-active",
               {"print-active PATH", "print whether an object is active in the hierarchy", 1, 1,
                false, [objectAt](CommandContext& ctx) {
                    if (GameObject* o = objectAt(ctx, ctx.args[0]))
                        ctx.out << ctx.args[0] << " active "
                                << (o->activeInHierarchy() ? "true" : "false") << "\n";
                }});
    addCommand("expect-active",
               {"expect-active PATH true|false", "assert active in the hierarchy", 2, 2, false,
                [objectAt](CommandContext& ctx) {
                    GameObject* o = objectAt(ctx, ctx.args[0]);
                    if (o == nullptr) return;
                    std::string got = o->activeInHierarchy() ? "true" : "false";
                    if (got != ctx.args[1])
                        ctx.fail(ctx.args[0] + " active is " + got + ", expected " + ctx.args[1]);
                }});
    addCommand("expect-exists",
               {"expect-exists PATH true|false", "assert an object exists (active or not)", 2, 2,
                false, [this](CommandContext& ctx) {
                    std::string got = engine_.findPath(ctx.args[0]) ? "true" : "false";
                    if (got != ctx.args[1])
                        ctx.fail(ctx.args[0] + " exists is " + got + ", expected " + ctx.args[1]);
                }});
    addCommand("print-pos", {"print-pos PATH", "print an object's world position", 1, 1, false,
                             [objectAt](CommandContext& ctx) {
                                 if (GameObject* o = objectAt(ctx, ctx.args[0]))
                                     ctx.out << ctx.args[0] << " position "
                                             << vecText(o->position()) << "\n";
                             }});
    addCommand("expect-pos", {"expect-pos PATH X Y Z [TOLERANCE]",
                              "assert a world position (default tolerance 0.01)", 4, 5, false,
                              [objectAt](CommandContext& ctx) {
                                  GameObject* o = objectAt(ctx, ctx.args[0]);
                                  if (o == nullptr) return;
                                  float v[4] = {0, 0, 0, 0.01f};
                                  for (std::size_t i = 1; i < ctx.args.size(); ++i)
                                      if (!parseFloat(ctx.args[i], v[i - 1]))
                                          return ctx.fail("bad number " + ctx.args[i]);
                                  Vec3 p = o->position();
                                  if (glm::length(p - Vec3(v[0], v[1], v[2])) > v[3])
                                      ctx.fail(ctx.args[0] + " is at " + vecText(p));
                              }});
    addCommand("set-pos", {"set-pos PATH X Y Z", "move an object to a world position", 4, 4, false,
                           [objectAt](CommandContext& ctx) {
                               GameObject* o = objectAt(ctx, ctx.args[0]);
                               if (o == nullptr) return;
                               float v[3];
                               for (int i = 0; i < 3; ++i)
                                   if (!parseFloat(ctx.args[static_cast<std::size_t>(i) + 1], v[i]))
                                       return ctx.fail("bad number");
                               o->setPosition({v[0], v[1], v[2]});
                           }});
    addCommand("print-field", {"print-field PATH Type.field", "print a component field", 2, 2,
                               false, [fieldText](CommandContext& ctx) {
                                   std::string v;
                                   if (fieldText(ctx, ctx.args[0], ctx.args[1], v))
                                       ctx.out << ctx.args[0] << " " << ctx.args[1] << " = " << v
                                               << "\n";
                               }});
    addCommand("expect-field",
               {"expect-field PATH Type.field VALUE", "assert a component field's text", 3, 3, true,
                [fieldText](CommandContext& ctx) {
                    std::string v;
                    if (!fieldText(ctx, ctx.args[0], ctx.args[1], v)) return;
                    if (v != ctx.args[2])
                        ctx.fail(ctx.args[0] + " " + ctx.args[1] + " is \"" + v +
                                 "\", expected \"" + ctx.args[2] + "\"");
                }});
    addCommand("set-field", {"set-field PATH Type.field VALUE", "set a scalar component field", 3,
                             3, true, [componentAt](CommandContext& ctx) {
                                 std::string type, field;
                                 if (!splitMember(ctx.args[1], type, field))
                                     return ctx.fail("expected Type.field");
                                 Component* c = componentAt(ctx, ctx.args[0], type);
                                 if (c == nullptr) return;
                                 const FieldInfo* f = c->type().findField(field);
                                 if (f == nullptr) return ctx.fail(type + " has no field " + field);
                                 std::string err;
                                 if (!fieldFromText(*c, *f, ctx.args[2], err)) ctx.fail(err);
                             }});

    // --- Input, UI and device -------------------------------------------------------------
    // Touch positions are input pixels (origin bottom-left, y up); click-at uses UI pixels
    // (origin top-left, y down), as each layer defines them.
    auto input = [this]() -> Input& { return *engine_.extension<Input>(); };
    auto ui = [this]() -> UiSystem& { return *engine_.extension<UiSystem>(); };
    auto keyArg = [](CommandContext& ctx, Key& key) {
        key = keyFromName(ctx.args[0]);
        if (key == Key::None) ctx.fail("unknown key " + ctx.args[0]);
        return key != Key::None;
    };
    addCommand("key-down", {"key-down KEY", "press a key (applied at the next frame)", 1, 1, false,
                            [input, keyArg](CommandContext& ctx) {
                                Key k;
                                if (keyArg(ctx, k)) input().pressKey(k);
                            }});
    addCommand("key-up", {"key-up KEY", "release a key (applied at the next frame)", 1, 1, false,
                          [input, keyArg](CommandContext& ctx) {
                              Key k;
                              if (keyArg(ctx, k)) input().releaseKey(k);
                          }});
    addCommand("key-tap", {"key-tap KEY", "press a key for one frame", 1, 1, false,
                           [input, keyArg](CommandContext& ctx) {
                               Key k;
                               if (keyArg(ctx, k)) input().tapKey(k);
                           }});
    addCommand("axis", {"axis NAME VALUE", "hold a named axis at VALUE (-1..1) until cleared", 2, 2,
                        false, [input](CommandContext& ctx) {
                            float v = 0;
                            if (!parseFloat(ctx.args[1], v) || v < -1 || v > 1)
                                return ctx.fail("VALUE must be in -1..1");
                            input().setAxis(ctx.args[0], v);
                        }});
    addCommand("clear-axis", {"clear-axis NAME", "stop holding a named axis", 1, 1, false,
                              [input](CommandContext& ctx) { input().clearAxis(ctx.args[0]); }});
    auto touchCmd = [input](int kind) {
        return [input, kind](CommandContext& ctx) {
            int id = 0;
            float x = 0, y = 0;
            if (!parseInt(ctx.args[0], id)) return ctx.fail("ID must be a 32-bit integer");
            if (kind != 3 &&
                (ctx.args.size() < 3 || !parseFloat(ctx.args[1], x) || !parseFloat(ctx.args[2], y)))
                return ctx.fail("X and Y must be numbers");
            const int i = id;
            if (kind == 0) input().touchBegin(i, {x, y});
            if (kind == 1) input().touchMove(i, {x, y});
            if (kind == 2) input().touchEnd(i, {x, y});
            if (kind == 3) input().touchCancel(i);
        };
    };
    addCommand("touch-begin", {"touch-begin ID X Y", "a finger touches down (input pixels, y up)",
                               3, 3, false, touchCmd(0)});
    addCommand("touch-move", {"touch-move ID X Y", "a finger moves", 3, 3, false, touchCmd(1)});
    addCommand("touch-end", {"touch-end ID X Y", "a finger lifts", 3, 3, false, touchCmd(2)});
    addCommand("touch-cancel",
               {"touch-cancel ID", "a touch is cancelled", 1, 1, false, touchCmd(3)});
    addCommand("click", {"click PATH", "click a UI widget by object path (through hit-testing)", 1,
                         1, false, [ui](CommandContext& ctx) {
                             if (!ui().clickObject(ctx.args[0]))
                                 ctx.fail("could not click " + ctx.args[0]);
                         }});
    addCommand("click-at",
               {"click-at X Y", "press and release at a screen point (UI pixels, y down)", 2, 2,
                false, [ui](CommandContext& ctx) {
                    float x = 0, y = 0;
                    if (!parseFloat(ctx.args[0], x) || !parseFloat(ctx.args[1], y))
                        return ctx.fail("X and Y must be numbers");
                    ui().click({x, y});
                }});
    addCommand("select-option",
               {"select-option PATH INDEX", "pick an option of a drop-down by clicking it", 2, 2,
                false, [ui](CommandContext& ctx) {
                    int i = 0;
                    if (!parseInt(ctx.args[1], i))
                        return ctx.fail("INDEX must be a 32-bit integer");
                    if (!ui().clickDropdownOption(ctx.args[0], i))
                        ctx.fail("could not pick option " + ctx.args[1] + " of " + ctx.args[0]);
                }});
    addCommand("expect-anim",
               {"expect-anim PATH PARAM true|false", "assert an animator's boolean parameter", 3, 3,
                false, [objectAt](CommandContext& ctx) {
                    GameObject* o = objectAt(ctx, ctx.args[0]);
                    if (o == nullptr) return;
                    Animator* a = o->getComponent<Animator>();
                    if (a == nullptr) return ctx.fail(ctx.args[0] + " has no Animator");
                    std::string got = a->getBool(ctx.args[1]) ? "true" : "false";
                    if (got != ctx.args[2])
                        ctx.fail(ctx.args[0] + " " + ctx.args[1] + " is " + got);
                }});
    addCommand("expect-anim-state",
               {"expect-anim-state PATH LAYER STATE", "assert an animator layer's current state", 3,
                3, true, [objectAt](CommandContext& ctx) {
                    GameObject* o = objectAt(ctx, ctx.args[0]);
                    if (o == nullptr) return;
                    Animator* a = o->getComponent<Animator>();
                    int layer = 0;
                    if (a == nullptr) return ctx.fail(ctx.args[0] + " has no Animator");
                    if (!parseInt(ctx.args[1], layer))
                        return ctx.fail("LAYER must be a 32-bit integer");
                    std::string got = a->currentStateName(layer);
                    if (got != ctx.args[2]) ctx.fail(ctx.args[0] + " is in state \"" + got + "\"");
                }});
    addCommand("screen",
               {"screen WIDTH HEIGHT", "set the screen size in pixels (input, UI and device)", 2, 2,
                false, [this, input, ui](CommandContext& ctx) {
                    long long w = 0, h = 0;
                    if (!parseLong(ctx.args[0], w) || !parseLong(ctx.args[1], h) || w < 1 ||
                        h < 1 || w > 16384 || h > 16384)
                        return ctx.fail("WIDTH and HEIGHT must be 1..16384");
                    input().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
                    ui().setScreenSize(static_cast<int>(w), static_cast<int>(h));
                    engine_.extension<Device>()->setScreenSize(static_cast<int>(w),
                                                               static_cast<int>(h));
                }});
    addCommand("language", {"language NAME", "switch the interface language", 1, 1, false,
                            [this](CommandContext& ctx) {
                                if (!engine_.extension<Localization>()->setLanguage(ctx.args[0]))
                                    ctx.fail("unknown language " + ctx.args[0]);
                            }});
    addCommand("quality", {"quality LEVEL", "set the graphics quality level (0..2)", 1, 1, false,
                           [this](CommandContext& ctx) {
                               int q = 0;
                               if (!parseInt(ctx.args[0], q))
                                   return ctx.fail("LEVEL must be a 32-bit integer");
                               engine_.extension<Device>()->setQualityLevel(q);
                           }});
    addCommand("network", {"network online|offline|auto", "set network reachability", 1, 1, false,
                           [this](CommandContext& ctx) {
                               Device& d = *engine_.extension<Device>();
                               const std::string& m = ctx.args[0];
                               if (m == "online")
                                   d.setReachabilityMode(ReachabilityMode::Online);
                               else if (m == "offline")
                                   d.setReachabilityMode(ReachabilityMode::Offline);
                               else if (m == "auto")
                                   d.setReachabilityMode(ReachabilityMode::Auto);
                               else
                                   ctx.fail("expected online, offline or auto");
                           }});

    // --- Log, output, state ------------------------------------------------------------------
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
    addCommand("clear-log", {"clear-log", "forget the log lines seen so far", 0, 0, false,
                             [this](CommandContext&) { logs_.clear(); }});
    addCommand("echo", {"echo TEXT", "print a line", 0, 1, true, [](CommandContext& ctx) {
                            ctx.out << (ctx.args.empty() ? "" : ctx.args[0]) << "\n";
                        }});
    addCommand("hash", {"hash", "print the state hash", 0, 0, false, [this](CommandContext& ctx) {
                            ctx.out << "state hash " << hex(engine_.stateHash()) << "\n";
                        }});
    addCommand("expect-hash", {"expect-hash HEX", "assert the state hash", 1, 1, false,
                               [this](CommandContext& ctx) {
                                   std::string got = hex(engine_.stateHash());
                                   if (got != ctx.args[0]) ctx.fail("state hash is " + got);
                               }});
    addCommand("tree", {"tree [PATH]", "print the object tree (all objects, '-' marks inactive)", 0,
                        1, false, [this](CommandContext& ctx) {
                            std::function<void(GameObject&, int)> walk = [&](GameObject& o,
                                                                             int depth) {
                                ctx.out << std::string(static_cast<std::size_t>(depth) * 2, ' ')
                                        << (o.activeInHierarchy() ? "+ " : "- ") << o.name();
                                for (const auto& c : o.components())
                                    ctx.out << " [" << c->type().name << "]";
                                ctx.out << "\n";
                                for (const auto& ch : o.children()) walk(*ch, depth + 1);
                            };
                            if (!ctx.args.empty()) {
                                if (GameObject* o = engine_.findPath(ctx.args[0]))
                                    walk(*o, 0);
                                else
                                    ctx.fail("no object at " + ctx.args[0]);
                                return;
                            }
                            for (GameObject* r : engine_.roots()) walk(*r, 0);
                        }});
}

}  // namespace jb::headless
