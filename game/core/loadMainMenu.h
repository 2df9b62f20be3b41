#pragma once
// First-scene loader: once the scene starts, asks the loading-screen loader for "Vexa_Menu1".

#include "engine/scene/Engine.h"

namespace jb::game {

class loadMainMenu : public Behaviour {
public:
    void onStart() override;

    static void describe(TypeBuilder<loadMainMenu>& t) { t.name("loadMainMenu"); }
};

}  // namespace jb::game
