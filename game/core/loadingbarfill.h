#pragma once
// The loading bar leading into the gameplay scene: fills from 0.2 by 0.2 per second of game time
// and asks for "GamePlay" once full (again every frame until the scene changes).

#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"

namespace jb::game {

class loadingbarfill : public Behaviour {
public:
    /// The bar; its fill amount (0..1) is the progress.
    Ref<Image> loadingbar;

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<loadingbarfill>& t) {
        t.name("loadingbarfill").field("loadingbar", &loadingbarfill::loadingbar);
    }
};

}  // namespace jb::game
