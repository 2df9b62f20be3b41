/*
 * Copies the selected level's picture name onto the display object at start, or logs an error and
 * changes nothing.
 */
#include "game/world/ChangeMapImg.h"

#include "engine/base/Log.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Image.h"
#include "game/core/AppState.h"

namespace jb::game {

void ChangeMapImg::onStart() {
    const int level = appState(engine()).globalConstant.selectedlevel;
    // The level is a zero-based index: with 3 pictures, 0 to 2 pass and 3 is refused; an empty
    // list refuses every level.
    if (level < 0 || level >= static_cast<int>(MapImgList.size())) {
        log::error("ChangeMapImg: no map picture for level " + std::to_string(level) + " (" +
                   std::to_string(MapImgList.size()) + " configured)");
        return;
    }
    const std::string& picture = MapImgList[static_cast<std::size_t>(level)];
    GameObject* o = rend.get();
    // An Image wins if both components exist; a null rend falls through to the error.
    if (Image* img = o != nullptr ? o->getComponent<Image>() : nullptr) {
        img->sprite = picture;
    } else if (ShapeRenderer* shape = o != nullptr ? o->getComponent<ShapeRenderer>() : nullptr) {
        shape->texture = picture;
    } else {
        log::error("ChangeMapImg: rend carries no Image or renderer");
    }
}

}  // namespace jb::game
