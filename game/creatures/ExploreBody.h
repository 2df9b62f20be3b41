#pragma once
// ExploreBody and ExploreBody2 (the same behaviour under two names): a one-shot explosion
// impulse 0.01 s after the object is created, on every loose body whose collider overlaps the
// sphere of `radius` around the object. The push falls linearly from `power` at the centre to 0
// at `radius`; its direction is taken from a point `upforce` units below the centre, so bodies
// are also thrown upward. Bodies of objects tagged "Player" are never pushed, and only a rigid
// body on the collider's own object is pushed.

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class ExploreBody : public Behaviour {
public:
    float radius = 20;
    float power = 20;
    float upforce = 10;

    static constexpr float kDelay = 0.01f;

    void onCreate() override;
    /// Applies the explosion once, at the object's current position.
    void addexplosion();

    static void describe(TypeBuilder<ExploreBody>& t);
};

class ExploreBody2 : public ExploreBody {
public:
    static void describe(TypeBuilder<ExploreBody2>& t);
};

}  // namespace jb::game
