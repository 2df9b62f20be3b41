/*
 * Gives access to the state held as an engine extension, lets its global fields be listed, read
 * and written by name as text, and folds the state into a hash. One table of names and member
 * pointers drives the listing, the getter and the setter, so a row added there reaches all three.
 * The hash does not use the table: it names its fields one by one, so a new field has to be added
 * there separately.
 */
#include "game/core/AppState.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/StateHash.h"

namespace jb::game {

AppState& appState(Engine& engine) {
    AppState* s = engine.extension<AppState>();
    if (s == nullptr) {
        // A programming error: every app entry point creates the state before loading scenes.
        log::error("App state used before the app created it");
        std::abort();
    }
    return *s;
}

namespace {

// Exactly one of the two member pointers is set in each row, and that choice gives the field its
// type. The getter tests intField and the setter tests boolField, each taking the other pointer as
// set when its own is null, so a row with neither would dereference a null member pointer.
struct GlobalField {
    const char* name;
    std::int32_t Vexa_GlobalConstant::*intField;
    bool Vexa_GlobalConstant::*boolField;
};

constexpr GlobalField kGlobalFields[] = {
    {"selectedlevel", &Vexa_GlobalConstant::selectedlevel, nullptr},
    {"watchVideo", &Vexa_GlobalConstant::watchVideo, nullptr},
    {"isGunStor", nullptr, &Vexa_GlobalConstant::isGunStor},
    {"isNextLevelCome", nullptr, &Vexa_GlobalConstant::isNextLevelCome},
    {"notificationCount", &Vexa_GlobalConstant::notificationCount, nullptr},
    {"isGameOver", nullptr, &Vexa_GlobalConstant::isGameOver},
    {"ammoCount", &Vexa_GlobalConstant::ammoCount, nullptr},
};

const GlobalField* findGlobal(std::string_view name) {
    for (const auto& f : kGlobalFields)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

std::vector<std::string> globalFieldNames() {
    std::vector<std::string> out;
    for (const auto& f : kGlobalFields) out.emplace_back(f.name);
    return out;
}

std::optional<std::string> getGlobalField(const AppState& state, std::string_view name) {
    const GlobalField* f = findGlobal(name);
    if (f == nullptr) return std::nullopt;
    const Vexa_GlobalConstant& g = state.globalConstant;
    if (f->intField != nullptr) return std::to_string(g.*(f->intField));
    return std::string(g.*(f->boolField) ? "true" : "false");
}

bool setGlobalField(AppState& state, std::string_view name, std::string_view text) {
    const GlobalField* f = findGlobal(name);
    if (f == nullptr) {
        log::error("No global state field " + std::string(name));
        return false;
    }
    Vexa_GlobalConstant& g = state.globalConstant;
    if (f->boolField != nullptr) {
        // Only the exact lower-case words pass; "True" or "1" is refused and the field keeps its
        // value.
        if (text != "true" && text != "false") {
            log::error("Global state field " + std::string(name) + " takes true or false");
            return false;
        }
        g.*(f->boolField) = text == "true";
        return true;
    }
    // strtol needs a terminated string, which a string_view does not promise, hence the copy.
    std::string t(text);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would make a good number
    // fail.
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    // Empty text needs its own test, because strtol then stops at the terminator and returns 0, as
    // if "0" had been given. "12x" fails because end stops at the x. Where long has 64 bits,
    // 2147483648 parses without error and only the range test refuses it.
    if (t.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
        log::error("Global state field " + std::string(name) + " takes a 32-bit integer");
        return false;
    }
    g.*(f->intField) = static_cast<std::int32_t>(v);
    return true;
}

using hash::mix;

void hashAppState(const AppState& s, std::uint64_t& h) {
    const Vexa_GlobalConstant& g = s.globalConstant;
    mix(h, g.selectedlevel);
    mix(h, g.watchVideo);
    mix(h, g.isGunStor);
    mix(h, g.isNextLevelCome);
    mix(h, g.notificationCount);
    mix(h, g.isGameOver);
    mix(h, g.ammoCount);
    mix(h, s.gameData.GetGold());
    mix(h, s.gameData.GetCoins());
    mix(h, s.gameData.GetCurrentChaselevel());
    mix(h, s.CrocoHealthValue);
    mix(h, s.TriggerSwitch.runningTask);
    mix(h, s.TriggerSwitch.caseNumber);
    mix(h, s.TriggerSwitch.haveToCheck);
    // Whether the references are set, not their slot numbers: slots depend on what else the
    // process allocated before, which two runs of one script need not share.
    mix(h, !s.GameManager_Instance.isNull());
    mix(h, !s.DinoSaurController_Instance.isNull());
    // A third reference flag, always false: kept so that hashes recorded before the field was
    // dropped still match.
    mix(h, false);
}

}  // namespace jb::game
