#pragma once
// Registers the creature behaviours for scene files: DinoSaurController, OnAttactEffect,
// ExploreBody, ExploreBody2, ActiveRagdoll, AnimalDeath, MMGorilaEffect. Idempotent.

namespace jb::game {

void registerCreatureComponents();

}  // namespace jb::game
