/*
 * Turns the JSON text of an animation controller into an AnimController that callers receive as
 * read-only, and finds its states and parameters by name. Text comes from the caller or from a
 * size-limited file read, and both ways end in one Parser. Parameters are read and sorted before
 * the layers, because transition conditions store indices into that sorted list. Within a layer,
 * state names come first, then state fields and events, then transitions, whose targets are stored
 * as state indices. The first problem found stops the parse, fills the error text and yields a
 * null pointer.
 */
#include "engine/anim/AnimController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

namespace jb {

using Json = nlohmann::json;

// Linear search by exact name that returns an index into states, or -1 when there is no match. It
// would return the first of two equal names, which is why parseLayer refuses duplicates.
int AnimLayer::findState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Binary search, so parameters must be sorted by name. Returns an index, or -1 when the name is
// unknown.
int AnimController::findParameter(std::string_view name) const {
    auto it =
        std::lower_bound(parameters.begin(), parameters.end(), name,
                         [](const AnimParameter& p, std::string_view n) { return p.name < n; });
    // lower_bound gives the first name not less than the one sought, so a match still has to be
    // confirmed. With "Open" and "Run", a search for "Play" lands on "Run" and gives -1.
    return it != parameters.end() && it->name == name ? static_cast<int>(it - parameters.begin())
                                                      : -1;
}

namespace {

/// Collects the first error with the path to the place it was found.
class Parser {
public:
    // Keeps references to both strings, so they must outlive the parser.
    Parser(const std::string& source, std::string& error) : source_(source), error_(error) {}

    // Always returns false, so a bool method can report and leave in one statement. An empty where
    // is left out of the message; with "layer 0" it reads "Animation controller a.json: layer 0:
    // must be an object".
    bool fail(const std::string& where, const std::string& what) {
        error_ =
            "Animation controller " + source_ + ": " + (where.empty() ? "" : where + ": ") + what;
        return false;
    }

    // Makes a misspelled key an error instead of a silently ignored setting. obj must already be
    // known to be an object, since iterators over other JSON types have no key().
    bool onlyKeys(const Json& obj, std::initializer_list<const char*> allowed,
                  const std::string& where) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) return fail(where, "unknown key \"" + it.key() + "\"");
        }
        return true;
    }

    /// Reads an optional finite number >= minimum into out.
    bool number(const Json& obj, const char* key, float& out, const std::string& where,
                bool required, float minimum, bool strictlyAbove = false) {
        // A missing optional key leaves out as it was, so the default of the target struct stands.
        auto it = obj.find(key);
        if (it == obj.end())
            return required ? fail(where, std::string("missing \"") + key + "\"") : true;
        if (!it->is_number()) return fail(where, std::string("\"") + key + "\" must be a number");
        const double v = it->get<double>();
        // The range is checked while the value is still a double. 1e39 is finite there but beyond
        // the largest float, about 3.4e38, so it is refused before the cast.
        if (!std::isfinite(v) || v > std::numeric_limits<float>::max() ||
            (strictlyAbove ? v <= minimum : v < minimum))
            return fail(where, std::string("\"") + key + "\" must be a finite number " +
                                   (strictlyAbove ? "above " : "at least ") + trim(minimum));
        out = static_cast<float>(v);
        return true;
    }

    // Shortens a number for messages. to_string gives six decimals, so 1.5 goes from "1.500000" to
    // "1.5".
    static std::string trim(float v) {
        std::string s = std::to_string(v);
        while (!s.empty() && s.back() == '0') s.pop_back();
        // The decimal point stops the stripping of zeros, so 100 becomes "100." and then "100",
        // never "1".
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    // Resolves names to indices, so the layer must already hold all its state names and c its
    // sorted parameters. On failure out may be partly filled, and the callers drop it.
    bool parseTransition(const Json& j, const AnimLayer& layer, const AnimController& c,
                         const std::string& where, AnimTransition& out) {
        if (!j.is_object()) return fail(where, "must be an object");
        if (!onlyKeys(j, {"to", "when", "exitTime", "duration"}, where)) return false;
        auto to = j.find("to");
        if (to == j.end() || !to->is_string()) return fail(where, "\"to\" must name a state");
        const std::string target = to->get<std::string>();
        out.target = layer.findState(target);
        if (out.target < 0) return fail(where, "unknown state \"" + target + "\"");
        if (auto w = j.find("when"); w != j.end()) {
            if (!w->is_object())
                return fail(where, "\"when\" must map parameter names to true/false");
            // Each entry becomes a parameter index and the value wanted for it. An empty object
            // passes but adds no condition, so the check at the end still asks for an exit time.
            for (auto it = w->begin(); it != w->end(); ++it) {
                const int p = c.findParameter(it.key());
                if (p < 0) return fail(where, "unknown parameter \"" + it.key() + "\"");
                if (!it->is_boolean())
                    return fail(where, "condition on \"" + it.key() + "\" must be true or false");
                out.conditions.push_back({p, it->get<bool>()});
            }
        }
        if (j.contains("exitTime")) {
            // The flag records that the key is present, which keeps an explicit exit time of 0
            // apart from none at all.
            out.hasExitTime = true;
            if (!number(j, "exitTime", out.exitTime, where, true, 0)) return false;
        }
        if (!number(j, "duration", out.duration, where, false, 0)) return false;
        // A transition with neither has nothing to say when it should be taken, so it is refused.
        if (out.conditions.empty() && !out.hasExitTime)
            return fail(where, "needs a \"when\" condition or an \"exitTime\"");
        return true;
    }

    // Reads one event of st, whose length must already be parsed because the event time is checked
    // against it.
    bool parseEvent(const Json& j, const AnimState& st, const std::string& where, AnimEvent& out) {
        if (!j.is_object()) return fail(where, "must be an object");
        if (!onlyKeys(j, {"time", "op", "arg"}, where)) return false;
        if (!number(j, "time", out.time, where, true, 0)) return false;
        // An event exactly at the end is allowed: with a length of 0.5, a time of 0.5 passes and
        // 0.6 is refused.
        if (out.time > st.length)
            return fail(where, "\"time\" " + trim(out.time) + " lies past the clip length " +
                                   trim(st.length));
        auto op = j.find("op");
        if (op == j.end() || !op->is_string() || op->get<std::string>().empty())
            return fail(where, "\"op\" must name an operation");
        out.op = op->get<std::string>();
        // The JSON type decides the type stored: 3 is kept as an int and 3.0 as a float. A null
        // counts as no argument and leaves out.arg untouched.
        if (auto a = j.find("arg"); a != j.end()) {
            if (a->is_boolean()) {
                out.arg = a->get<bool>();
            } else if (a->is_number_integer()) {
                const auto v = a->get<long long>();
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                    return fail(where, "\"arg\" does not fit a 32-bit integer");
                out.arg = static_cast<int>(v);
            } else if (a->is_number_float()) {
                const double v = a->get<double>();
                if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max())
                    return fail(where, "\"arg\" must be a finite number");
                out.arg = static_cast<float>(v);
            } else if (a->is_string()) {
                out.arg = a->get<std::string>();
            } else if (!a->is_null()) {
                return fail(where, "\"arg\" must be a number, string or boolean");
            }
        }
        return true;
    }

    // Fills in everything but the name, which parseLayer has already set, and the transitions.
    // That key is accepted here but left for parseLayer, which reads it in a later pass.
    bool parseState(const Json& j, const std::string& where, AnimState& out) {
        if (!j.is_object()) return fail(where, "must be an object");
        if (!onlyKeys(j, {"name", "length", "loop", "speed", "events", "transitions"}, where))
            return false;
        // Read before the events, which are checked against it. The last argument makes the bound
        // exclusive, so a length of 0 is refused.
        if (!number(j, "length", out.length, where, true, 0, true)) return false;
        if (!number(j, "speed", out.speed, where, false, 0)) return false;
        if (auto l = j.find("loop"); l != j.end()) {
            if (!l->is_boolean()) return fail(where, "\"loop\" must be true or false");
            out.loop = l->get<bool>();
        }
        if (auto ev = j.find("events"); ev != j.end()) {
            if (!ev->is_array()) return fail(where, "\"events\" must be an array");
            for (std::size_t i = 0; i < ev->size(); ++i) {
                AnimEvent e;
                if (!parseEvent((*ev)[i], out, where + " event " + std::to_string(i), e))
                    return false;
                out.events.push_back(std::move(e));
            }
            // Events end up in time order whatever their order in the file. The stable sort keeps
            // events with equal times as listed: times 0.5, 0.1, 0.5 become 0.1, then the first
            // 0.5, then the second.
            std::stable_sort(
                out.events.begin(), out.events.end(),
                [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
        return true;
    }

    // Builds a layer in three passes over the same states array: names, then fields and events,
    // then transitions. Parameters in c must be complete before the call.
    bool parseLayer(const Json& j, std::size_t index, AnimController& c, AnimLayer& out) {
        // Errors name the layer by its position until its name has been read.
        std::string where = "layer " + std::to_string(index);
        if (!j.is_object()) return fail(where, "must be an object");
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string()) return fail(where, "\"name\" must be a string");
            out.name = n->get<std::string>();
            where = "layer \"" + out.name + "\"";
        }
        if (!onlyKeys(j, {"name", "defaultState", "states", "anyState"}, where)) return false;
        auto states = j.find("states");
        if (states == j.end() || !states->is_array() || states->empty())
            return fail(where, "\"states\" must be a non-empty array");
        // Names first, so transitions may point at states listed later.
        for (std::size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            const std::string sw = where + " state " + std::to_string(i);
            if (!s.is_object()) return fail(sw, "must be an object");
            auto n = s.find("name");
            if (n == s.end() || !n->is_string() || n->get<std::string>().empty())
                return fail(sw, "\"name\" must be a non-empty string");
            AnimState st;
            st.name = n->get<std::string>();
            // Transitions and the default state refer to states by name, so a duplicate would make
            // those references ambiguous.
            if (out.findState(st.name) >= 0)
                return fail(where, "two states are named \"" + st.name + "\"");
            out.states.push_back(std::move(st));
        }
        // The first pass added one state for each array entry, so index i means the same state in
        // both lists.
        for (std::size_t i = 0; i < states->size(); ++i) {
            AnimState& st = out.states[i];
            const std::string sw = where + " state \"" + st.name + "\"";
            if (!parseState((*states)[i], sw, st)) return false;
        }
        for (std::size_t i = 0; i < states->size(); ++i) {
            // No state is added after the first pass, so this reference and the target indices
            // stay valid.
            AnimState& st = out.states[i];
            auto tr = (*states)[i].find("transitions");
            if (tr == (*states)[i].end()) continue;
            const std::string sw = where + " state \"" + st.name + "\"";
            if (!tr->is_array()) return fail(sw, "\"transitions\" must be an array");
            for (std::size_t k = 0; k < tr->size(); ++k) {
                AnimTransition t;
                if (!parseTransition((*tr)[k], out, c, transitionWhere(sw, k, (*tr)[k]), t))
                    return false;
                st.transitions.push_back(std::move(t));
            }
        }
        // These transitions belong to the layer and not to one state, but follow the same rules
        // and resolve against the same state names.
        if (auto any = j.find("anyState"); any != j.end()) {
            if (!any->is_array()) return fail(where, "\"anyState\" must be an array");
            for (std::size_t k = 0; k < any->size(); ++k) {
                AnimTransition t;
                if (!parseTransition((*any)[k], out, c,
                                     transitionWhere(where + " anyState", k, (*any)[k]), t))
                    return false;
                out.anyState.push_back(std::move(t));
            }
        }
        // Looked up once the states exist. Without this key, defaultState keeps the value that
        // AnimLayer starts with.
        if (auto d = j.find("defaultState"); d != j.end()) {
            if (!d->is_string()) return fail(where, "\"defaultState\" must name a state");
            out.defaultState = out.findState(d->get<std::string>());
            if (out.defaultState < 0)
                return fail(where, "unknown default state \"" + d->get<std::string>() + "\"");
        }
        return true;
    }

    // Builds the place text for a transition, such as: layer "Base" state "Idle" transition 0 (to
    // "Run"). It runs before parseTransition has checked t, so it tests the types itself and
    // leaves out a target it cannot read.
    static std::string transitionWhere(const std::string& owner, std::size_t k, const Json& t) {
        std::string w = owner + " transition " + std::to_string(k);
        if (t.is_object())
            if (auto to = t.find("to"); to != t.end() && to->is_string())
                w += " (to \"" + to->get<std::string>() + "\")";
        return w;
    }

    std::shared_ptr<const AnimController> parse(std::string_view text) {
        // The false turns exceptions off, so malformed text comes back as a discarded value and is
        // reported like other errors.
        Json root = Json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded()) {
            fail("", "not valid JSON");
            return nullptr;
        }
        auto c = std::make_shared<AnimController>();
        c->source = source_;
        if (!root.is_object()) {
            fail("", "the top level must be an object");
            return nullptr;
        }
        if (!onlyKeys(root, {"parameters", "layers"}, "")) return nullptr;
        // Must come before the layers: conditions hold parameter indices, and sorting afterwards
        // would make them point at other parameters.
        if (auto params = root.find("parameters"); params != root.end()) {
            if (!params->is_object()) {
                fail("", "\"parameters\" must map names to default true/false");
                return nullptr;
            }
            for (auto it = params->begin(); it != params->end(); ++it) {
                if (!it->is_boolean() || it.key().empty()) {
                    fail("parameter \"" + it.key() + "\"", "must be a named true or false");
                    return nullptr;
                }
                c->parameters.push_back({it.key(), it->get<bool>()});
            }
            // nlohmann's object iterates in key order already; keep the invariant explicit.
            std::sort(
                c->parameters.begin(), c->parameters.end(),
                [](const AnimParameter& a, const AnimParameter& b) { return a.name < b.name; });
        }
        auto layers = root.find("layers");
        if (layers == root.end() || !layers->is_array() || layers->empty()) {
            fail("", "\"layers\" must be a non-empty array");
            return nullptr;
        }
        // The controller is handed out only when all layers have parsed. An early return releases
        // the partly built one, so callers never see it.
        for (std::size_t i = 0; i < layers->size(); ++i) {
            AnimLayer l;
            if (!parseLayer((*layers)[i], i, *c, l)) return nullptr;
            c->layers.push_back(std::move(l));
        }
        return c;
    }

private:
    const std::string& source_;
    std::string& error_;
};

}  // namespace

// Returns null on failure with the reason in error. On success error is not touched, so the
// pointer is what tells the two apart.
std::shared_ptr<const AnimController> parseAnimController(std::string_view json,
                                                          const std::string& source,
                                                          std::string& error) {
    Parser p(source, error);
    return p.parse(json);
}

// The path also serves as the source name, so errors in opening, size and content all point at the
// same file.
std::shared_ptr<const AnimController> loadAnimControllerFile(const std::string& path,
                                                             std::string& error) {
    // Binary mode avoids newline translation, so the size limit counts the bytes as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Animation controller " + path + ": cannot open the file";
        return nullptr;
    }
    std::string text;
    char buf[8192];
    // The last short read sets the fail state but still delivers bytes, hence the gcount test. A
    // file of 10000 bytes gives 8192, then 1808 with the stream failed, then 0, which ends the
    // loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Checked after each chunk, so an oversized file is dropped at most one buffer past the
        // limit and never read whole. A file of exactly the limit passes.
        if (text.size() > kMaxAnimControllerBytes) {
            error = "Animation controller " + path + ": larger than " +
                    std::to_string(kMaxAnimControllerBytes) + " bytes";
            return nullptr;
        }
    }
    // An empty file arrives here as empty text and is reported as not valid JSON.
    return parseAnimController(text, path, error);
}

}  // namespace jb
