#pragma once
// What a contact callback receives about the other side of a contact.

#include "engine/base/Math.h"

namespace jb {

class GameObject;
class Component;

struct Collision {
    /// The other object (the one that carries the other collider).
    GameObject* gameObject = nullptr;
    /// The other collider component and, when it has one, the other rigid body.
    Component* collider = nullptr;
    Component* rigidBody = nullptr;
    /// A contact point and normal (pointing from the other object towards this one), world space.
    Vec3 point{0};
    Vec3 normal{0};
    /// Velocity of this side relative to the other.
    Vec3 relativeVelocity{0};
};

}  // namespace jb
