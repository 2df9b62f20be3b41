/*
 * Turns the user's JSON text into a table of bindings, falling back to the built-in one whenever
 * the text is refused. The loader checks the file's size, reads it and hands the text to the
 * parser, which lays the listed actions over a fresh copy of the defaults and looks for conflicts
 * once both devices are merged. A refusal travels up as an error text with an empty result, and
 * the loader is the one that logs it. Because parsing works on a local copy, a half-applied file
 * never reaches the caller.
 */
#include "engine/input/Controls.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/base/Log.h"

namespace jb {

namespace {

using A = ControlAction;

void bind(ControlBindings& b, A a, std::vector<Key> keys, std::vector<PadButton> pad) {
    b.keys[static_cast<std::size_t>(a)] = std::move(keys);
    b.pad[static_cast<std::size_t>(a)] = std::move(pad);
}

/// Parses text as JSON, refusing what the library would otherwise take without a word: a member
/// named twice in one object (it would keep the last) and a NUL byte (it would stop reading
/// there and ignore the rest). A refusal is a discarded value with error set.
nlohmann::json parseStrict(std::string_view text, std::string& error) {
    using json = nlohmann::json;
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = "NUL byte at offset " + std::to_string(nul);
        return json(json::value_t::discarded);
    }
    std::vector<std::set<std::string, std::less<>>> objects;  // member names of each open object
    std::string duplicate;
    // Each open object has its own set of names, pushed at its start and popped at its end, so
    // only repeats within one object count: "fire" under "keys" and again under "gamepad" lands in
    // two different sets.
    const json::parser_callback_t noteKeys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            objects.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!objects.empty()) objects.pop_back();
        } else if (event == json::parse_event_t::key && !objects.empty() && duplicate.empty() &&
                   parsed.is_string()) {
            if (!objects.back().insert(parsed.get<std::string>()).second)
                duplicate = parsed.get<std::string>();
        }
        // Returning false here would make the parser drop the value just read; the callback only
        // watches, so it keeps everything.
        return true;
    };
    // The last argument turns exceptions off: bad syntax comes back as a discarded value instead
    // of being thrown.
    json doc = json::parse(text, noteKeys, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
    } else if (!duplicate.empty()) {
        error = "member \"" + duplicate + "\" appears twice in one object";
        doc = json(json::value_t::discarded);
    }
    return doc;
}

/// Reads one device's member ("keys" or "gamepad"): action name -> list of names.
template <class T, class FromName>
bool readDevice(const nlohmann::json& member, const char* device, const char* what,
                std::array<std::vector<T>, kControlActionCount>& out, FromName fromName,
                std::string& error) {
    if (!member.is_object()) {
        error = std::string("\"") + device + "\" must be an object of action lists";
        return false;
    }
    for (auto it = member.begin(); it != member.end(); ++it) {
        const ControlAction a = controlActionFromName(it.key());
        // Action names must match in case ("Fire" is refused), whereas key and button names are
        // compared without regard to case.
        if (a == ControlAction::Count) {
            error = std::string("unknown action \"") + it.key() + "\" in \"" + device + "\"";
            return false;
        }
        if (!it->is_array()) {
            error = std::string("\"") + device + "." + it.key() + "\" must be a list of names";
            return false;
        }
        std::vector<T> list;
        for (const auto& v : *it) {
            if (!v.is_string()) {
                error = std::string("\"") + device + "." + it.key() + "\" holds a non-string";
                return false;
            }
            const std::string name = v.get<std::string>();
            const T value = fromName(name);
            // Both T types use None for a name that was not recognised, which lets one template
            // serve keys and buttons.
            if (value == T::None) {
                error =
                    std::string("unknown ") + what + " \"" + name + "\" for \"" + it.key() + "\"";
                return false;
            }
            list.push_back(value);
        }
        // Replaces the default list instead of adding to it: after "run": ["R"], LeftShift no
        // longer runs.
        out[static_cast<std::size_t>(a)] = std::move(list);
    }
    return true;
}

/// The first key or button bound to two actions, as an error text; empty when none is.
template <class T, class NameOf>
std::string firstConflict(const std::array<std::vector<T>, kControlActionCount>& table,
                          const char* what, NameOf nameOf) {
    // Maps each key to the first action that lists it. emplace() leaves an existing entry alone,
    // so on a repeat the iterator points at that first owner; a key listed twice for the same
    // action is no conflict.
    std::map<T, int> owner;
    for (int a = 0; a < kControlActionCount; ++a)
        for (T v : table[static_cast<std::size_t>(a)]) {
            auto [it, fresh] = owner.emplace(v, a);
            if (!fresh && it->second != a)
                return std::string(what) + " \"" + nameOf(v) + "\" is bound to both \"" +
                       controlActionName(static_cast<ControlAction>(it->second)) + "\" and \"" +
                       controlActionName(static_cast<ControlAction>(a)) + "\"";
        }
    return {};
}

}  // namespace

ControlBindings defaultControlBindings() {
    ControlBindings b;
    bind(b, A::SteerUp, {Key::W, Key::UpArrow}, {PadButton::DPadUp});
    bind(b, A::SteerDown, {Key::S, Key::DownArrow}, {PadButton::DPadDown});
    bind(b, A::SteerLeft, {Key::A, Key::LeftArrow}, {PadButton::DPadLeft});
    bind(b, A::SteerRight, {Key::D, Key::RightArrow}, {PadButton::DPadRight});
    bind(b, A::Fire, {Key::H, Key::Space}, {PadButton::A});
    bind(b, A::Run, {Key::R, Key::LeftShift}, {PadButton::X});
    bind(b, A::Roar, {Key::F}, {PadButton::Y});
    bind(b, A::Pause, {Key::Escape, Key::P}, {PadButton::Start});
    bind(b, A::Bite, {Key::C}, {PadButton::B});
    bind(b, A::HealthKit, {Key::Digit1}, {PadButton::LeftStick});
    bind(b, A::Grenade, {Key::Digit2}, {PadButton::RightStick});
    return b;
}

std::optional<ControlBindings> parseControlBindings(std::string_view text, std::string& error) {
    if (text.size() > kMaxControlsFileBytes) {
        error = "larger than " + std::to_string(kMaxControlsFileBytes) + " bytes";
        return std::nullopt;
    }
    const nlohmann::json doc = parseStrict(text, error);
    if (doc.is_discarded()) return std::nullopt;
    if (!doc.is_object()) {
        error = "must be a JSON object with \"keys\" and/or \"gamepad\"";
        return std::nullopt;
    }
    ControlBindings b = defaultControlBindings();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool ok = false;
        if (it.key() == "keys")
            ok = readDevice(*it, "keys", "key", b.keys, keyFromName, error);
        else if (it.key() == "gamepad")
            ok = readDevice(*it, "gamepad", "gamepad button", b.pad, padButtonFromName, error);
        else
            error = "unknown member \"" + it.key() + "\" (expected \"keys\" or \"gamepad\")";
        if (!ok) return std::nullopt;
    }
    // Checked on the merged table, so a listed key can also clash with a default the file never
    // mentions: a file that only sets "fire" to ["R"] is refused because "run" still holds R, and
    // must move "run" as well. Waiting until both members are read also lets two actions swap
    // keys.
    error = firstConflict(b.keys, "key", keyName);
    if (error.empty()) error = firstConflict(b.pad, "gamepad button", padButtonName);
    if (!error.empty()) return std::nullopt;
    return b;
}

ControlBindings loadControlBindings(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overloads keep filesystem failures from throwing out of the loader.
    if (file.empty() || !std::filesystem::exists(file, ec)) return defaultControlBindings();
    auto refuse = [&](const std::string& why) {
        log::error("Controls file " + file.string() + ": " + why + "; using the default controls");
        return defaultControlBindings();
    };
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return refuse("cannot be read (" + ec.message() + ")");
    if (size > kMaxControlsFileBytes)
        return refuse("larger than " + std::to_string(kMaxControlsFileBytes) + " bytes");
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("cannot be opened");
    // Read at most one byte past the cap, in case the file grew since it was measured.
    std::string text;
    text.resize(kMaxControlsFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount() is what really arrived: a 200-byte file ends the read early and leaves 200
    // characters. A file that grew past the cap fills all 65537, and the parser's own size check
    // then refuses it.
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::string error;
    std::optional<ControlBindings> b = parseControlBindings(text, error);
    if (!b) return refuse(error);
    log::info("Controls read from " + file.string());
    return *b;
}

std::filesystem::path controlsFilePath(const char* xdgConfigHome, const char* home) {
    namespace fs = std::filesystem;
    // A relative or empty value is not absolute and falls through to the next choice, so the path
    // never depends on the working directory.
    if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute())
        return fs::path(xdgConfigHome) / "jawbreak" / "controls.json";
    if (home != nullptr && fs::path(home).is_absolute())
        return fs::path(home) / ".config" / "jawbreak" / "controls.json";
    // The loader takes an empty path as "no file" and returns the defaults without logging.
    return {};
}

}  // namespace jb
