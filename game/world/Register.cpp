#include "game/world/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/world/AmbulanceScript.h"
#include "game/world/ArmyManScript.h"
#include "game/world/Armymandeath.h"
#include "game/world/BoatAiScript.h"
#include "game/world/CarAiScript.h"
#include "game/world/LevelBounds.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/NextAiPointAssign.h"
#include "game/world/SwimingManScript.h"

namespace jb::game {

void registerWorldComponents() {
    registerComponent<NextAiPointAssign>();
    registerComponent<MoveAiPointsScript>();
    registerComponent<SwimingManScript>();
    registerComponent<BoatAiScript>();
    registerComponent<CarAiScript>();
    registerComponent<ArmyManScript>();
    registerComponent<AmbulanceScript>();
    registerComponent<Armymandeath>();
    registerComponent<LevelBounds>();
}

}  // namespace jb::game
