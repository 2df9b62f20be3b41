#pragma once
// FollowsCreature: keeps its object's MoveStreture pointed at the creature of this level run, so
// a set-piece vehicle follows whichever creature the player chose (the scene can only name one
// of them).

#include "engine/scene/Engine.h"

namespace jb::game {

class FollowsCreature : public Behaviour {
public:
    void onFrame() override;

    static void describe(TypeBuilder<FollowsCreature>& t) { t.name("FollowsCreature"); }
};

}  // namespace jb::game
