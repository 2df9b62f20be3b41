#pragma once
// ChangeMapImg: shows the chosen level's map picture. Once when the scene starts it sets the
// picture on `rend` (the sprite of its UI Image, else the texture of its renderer) to entry
// `selectedlevel` of MapImgList.

#include <string>
#include <vector>

#include "engine/scene/Engine.h"

namespace jb::game {

class ChangeMapImg : public Behaviour {
public:
    /// The object that shows the picture: it carries an Image or a ShapeRenderer.
    Ref<GameObject> rend;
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
