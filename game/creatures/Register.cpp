/*
 * Passes each creature behaviour to registerComponent by its type, so a new behaviour needs both
 * its include and its own line here.
 */
#include "game/creatures/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/creatures/ActiveRagdoll.h"
#include "game/creatures/AnimalDeath.h"
#include "game/creatures/CrocodileController.h"
#include "game/creatures/DinoControllerScript.h"
#include "game/creatures/DinoSaurController.h"
#include "game/creatures/ExploreBody.h"
#include "game/creatures/MMGorilaEffect.h"
#include "game/creatures/OnAttactEffect.h"
#include "game/creatures/SnakeController.h"
#include "game/creatures/StrikeableProps.h"

namespace jb::game {

void registerCreatureComponents() {
    registerComponent<DinoSaurController>();
    registerComponent<CrocodileController>();
    registerComponent<SnakeController>();
    registerComponent<DinoControllerScript>();
    registerComponent<OnAttactEffect>();
    registerComponent<ExploreBody>();
    // Inherits all its behaviour from ExploreBody but describes itself under a separate name, so
    // the base's registration does not cover it.
    registerComponent<ExploreBody2>();
    registerComponent<ActiveRagdoll>();
    registerComponent<AnimalDeath>();
    registerComponent<MMGorilaEffect>();
    registerComponent<StrikeableProps>();
}

}  // namespace jb::game
