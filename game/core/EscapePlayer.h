#pragma once
// EscapePlayer: on the escaping body of an escape level. When its trigger zone meets an object
// tagged "Destination" it calls the level controller's completion flow (again at each entry; the
// completion reward is still paid once per run). Other tags are ignored.

#include "engine/scene/Engine.h"
#include "game/core/GameManager.h"

namespace jb::game {

class EscapePlayer : public Behaviour {
public:
    /// The level controller, found at start as the object tagged "GameManager".
    Ref<GameManager> gm;

    void onStart() override;
    void onTriggerEnter(GameObject& other) override;

    static void describe(TypeBuilder<EscapePlayer>& t) { t.name("EscapePlayer"); }
};

}  // namespace jb::game
