/*
 * Registers this module's component types with the engine, one call per type.
 */
#include "game/world/Register.h"

#include "engine/scene/TypeInfo.h"
#include "game/world/AIPoliceChasing.h"
#include "game/world/AmbulanceScript.h"
#include "game/world/ArmyManScript.h"
#include "game/world/Armymandeath.h"
#include "game/world/BoatAiScript.h"
#include "game/world/CarAiScript.h"
#include "game/world/CarRotate.h"
#include "game/world/ChangeMapImg.h"
#include "game/world/Example.h"
#include "game/world/FPSDisplay.h"
#include "game/world/FlickeringLight.h"
#include "game/world/FollowsCreature.h"
#include "game/world/LevelBounds.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/MoveStreture.h"
#include "game/world/NextAiPointAssign.h"
#include "game/world/PickAreaButton.h"
#include "game/world/PoliceCarChasing.h"
#include "game/world/RotateArround.h"
#include "game/world/ScrollArrow.h"
#include "game/world/SwimingManScript.h"
#include "game/world/TheifCarScript.h"
#include "game/world/coinrotate.h"

namespace jb::game {

// The type is a template argument, so its full header has to be included above. A new component
// therefore needs two edits, an include and a line here; the include alone registers nothing.
void registerWorldComponents() {
    // Waypoints carry this type, and takeNextPoint looks for it on any object tagged as one.
    registerComponent<NextAiPointAssign>();
    registerComponent<MoveAiPointsScript>();
    registerComponent<SwimingManScript>();
    registerComponent<BoatAiScript>();
    registerComponent<CarAiScript>();
    registerComponent<ArmyManScript>();
    registerComponent<AmbulanceScript>();
    registerComponent<Armymandeath>();
    registerComponent<LevelBounds>();
    registerComponent<PickAreaButton>();
    registerComponent<TheifCarScript>();
    // Its description lists operations besides fields, among them the names it passes to invoke.
    registerComponent<PoliceCarChasing>();
    registerComponent<AIPoliceChasing>();
    // FollowsCreature looks for this component on its own object while running, so the two are
    // used as a pair.
    registerComponent<MoveStreture>();
    registerComponent<FollowsCreature>();
    registerComponent<CarRotate>();
    registerComponent<RotateArround>();
    registerComponent<coinrotate>();
    registerComponent<ScrollArrow>();
    registerComponent<Example>();
    // It describes a name but no fields, so its blink period is set in code.
    registerComponent<FlickeringLight>();
    registerComponent<ChangeMapImg>();
    registerComponent<FPSDisplay>();
}

}  // namespace jb::game
