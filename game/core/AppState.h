#pragma once
// The process-wide state of one run of the app: everything the game keeps in static fields lives
// here, so a fresh AppState is a fresh app start. It is an engine extension; behaviours reach it
// with appState(engine()).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Engine.h"
#include "engine/storage/PrefStore.h"
#include "game/core/Vexa_GameData.h"
#include "game/core/Vexa_GlobalConstant.h"

namespace jb::game {

class GameManager;

struct AppState {
    /// Saved data goes through store, which must outlive this state.
    explicit AppState(PrefStore& store) : gameData(store) {}

    /// Vexa_GlobalConstant's fields: carried across scene loads, never saved.
    Vexa_GlobalConstant globalConstant;
    /// Vexa_GameData.Instance: the stateless accessor over the preference store.
    Vexa_GameData gameData;

    /// GameManager.Instance: the level controller of the current gameplay scene, set when it is
    /// created. Reads null once that scene is unloaded.
    Ref<GameManager> GameManager_Instance;
    /// GameManager.CrocoHealthValue: the creature's health in the level run; 100 at set-up, no
    /// upper or lower bound. Creatures add to it, soldiers (through DamageHealthOnShoot) and the
    /// level controller's drain take from it.
    float CrocoHealthValue = 100;
    /// DinoSaurController.Instance: the most recently activated dinosaur controller, set by that
    /// controller on its first activation.
    Ref<Component> DinoSaurController_Instance;
    /// CrocodileController.Instance: the most recently activated crocodile controller.
    Ref<Component> CrocodileController_Instance;
    /// The most recently activated creature controller of any kind (a Creature, Creature.h):
    /// the one the level controller, the movers and the soldiers deal with.
    Ref<Component> currentCreature;

    /// TriggerSwitch's static fields, shared with PickButtonClicked: the rescue step. They
    /// outlive a scene load; the next TriggerSwitch to start sets runningTask back to 1.
    struct RescueStep {
        /// 1 = waiting for the pick, 2 = the pick has been handled.
        std::int32_t runningTask = 0;
        /// The step the pick button requested: twice the level index.
        std::int32_t caseNumber = 0;
        /// A requested step waits for the next frame step of a TriggerSwitch.
        bool haveToCheck = false;
    } TriggerSwitch;
};

/// The app state of the run an engine belongs to. The app creates it before any scene loads.
AppState& appState(Engine& engine);

/// Names of Vexa_GlobalConstant's fields, in declaration order.
std::vector<std::string> globalFieldNames();
/// Reads a global-state field as text ("true"/"false" for flags); nullopt for an unknown name.
std::optional<std::string> getGlobalField(const AppState& state, std::string_view name);
/// Sets a global-state field from text; false (with a logged error) for an unknown name or a
/// value of the wrong form.
bool setGlobalField(AppState& state, std::string_view name, std::string_view text);

/// Folds the app state into a state hash (for replay checks).
void hashAppState(const AppState& state, std::uint64_t& h);

}  // namespace jb::game
