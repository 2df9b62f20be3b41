#pragma once
// StrikeableProps: gives the breakable props of the level in play rigid bodies, for a creature
// whose strike pushes a prop's own body (the snake knocks a prop by its body; a prop without one
// is neither knocked nor sparks nor sounds).
//
// The dinosaur's contact and the fire attack need bodiless props: they add the body themselves,
// and a prop that already has one gets no push from them. So the levels keep their props
// bodiless, and this component sits on the snake's object: it comes alive only in the runs where
// the snake plays, and at its start (after the level controller has activated the creature and
// the level group) it gives every active object tagged `tag` that has no rigid body a dynamic one
// of `mass` and clears its static flag, so that physics may move it.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class StrikeableProps : public Behaviour {
public:
    /// Tag of the props given bodies.
    std::string tag = "EnvProps";
    /// Mass of each body, kilograms (> 0).
    float mass = 40;

    void onStart() override;
    /// Number of props given a body at start.
    int bodiesAdded() const { return added_; }

    static void describe(TypeBuilder<StrikeableProps>& t) {
        t.name("StrikeableProps")
            .field("tag", &StrikeableProps::tag)
            .field("mass", &StrikeableProps::mass);
    }

private:
    int added_ = 0;
};

}  // namespace jb::game
