#pragma once
// ChangeMapImg: shows the chosen level's map picture. Once when the scene starts it sets the
// picture of `rend` (a UI Image's sprite or a renderer's texture) to entry `selectedlevel` of
// MapImgList.

#include <string>
#include <vector>

#include "engine/scene/Engine.h"

namespace jb::game {

class ChangeMapImg : public Behaviour {
public:
    /// What shows the picture: an Image or a ShapeRenderer.
    Ref<Component> rend;
    /// Picture names, one per level.
    std::vector<std::string> MapImgList;

    void onStart() override;

    static void describe(TypeBuilder<ChangeMapImg>& t) {
        t.name("ChangeMapImg")
            .field("rend", &ChangeMapImg::rend)
            .field("MapImgList", &ChangeMapImg::MapImgList);
    }
};

}  // namespace jb::game
