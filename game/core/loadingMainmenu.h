#pragma once
// First-scene loader: once the scene starts, asks the loading-screen loader for "Vexa_Menu1".

#include "engine/scene/Engine.h"

namespace jb::game {

class loadingMainmenu : public Behaviour {
public:
    void onStart() override;

    static void describe(TypeBuilder<loadingMainmenu>& t) { t.name("loadingMainmenu"); }
};

}  // namespace jb::game
