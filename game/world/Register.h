#pragma once
// The world actors' component types (waypoint movers, waypoints, soldiers, the rescue vehicle,
// the soldier's death body). The scene contract of each behaviour is at the top of its header.

namespace jb::game {

/// Makes NextAiPointAssign, MoveAiPointsScript, SwimingManScript, BoatAiScript, CarAiScript,
/// ArmyManScript, AmbulanceScript and Armymandeath loadable from scene files (idempotent).
void registerWorldComponents();

}  // namespace jb::game
