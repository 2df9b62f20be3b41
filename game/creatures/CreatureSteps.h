#pragma once
// Internal: small steps the creature controllers and attack effects share. Not part of the
// module's public API.

#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/base/Handle.h"
#include "engine/scene/GameObject.h"
#include "game/core/SetActive.h"

namespace jb {
class Animator;
class Engine;
}  // namespace jb

namespace jb::game::creature_detail {

/// Sets a boolean animation parameter when the animator is there.
void setAnim(const Ref<Animator>& anim, const char* param, bool value);
/// Stops t's waypoint mover (the Walker seam); logs an error naming `who` when t has none.
void stopWalker(GameObject& t, std::string_view who);
/// Sets "inpain" on t's animator; logs an error naming `who` when t has none.
void setInPain(GameObject& t, std::string_view who);
/// Removes t's first collider / rigid body, when it has one (at the end of the step).
void removeCollider(Engine& engine, GameObject& t);
void removeBody(Engine& engine, GameObject& t);
/// True when the layer-0 state of anim is `state`.
bool inState(const Ref<Animator>& anim, const char* state);
/// The virtual joystick's "Horizontal" and "Vertical" axes (0 without an input system).
void readJoystick(const Engine& engine, float& horizontal, float& vertical);
/// Moves self forward along its own z by vertical x speed and turns it about y by horizontal x
/// turnSpeed, both per second of dt.
void joystickStep(GameObject& self, float horizontal, float vertical, float speed, float turnSpeed,
                  float dt);
/// Logs "who: editor field F is not set" for each field whose flag is false.
void reportUnsetFields(std::string_view who,
                       std::initializer_list<std::pair<const char*, bool>> fields);

}  // namespace jb::game::creature_detail
